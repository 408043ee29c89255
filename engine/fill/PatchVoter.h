#pragma once
// Patch voting: every pixel takes its value from the source patches of all
// targets that cover it, either averaged (uniformly, or weighted by match
// quality and confidence) or from the single cheapest patch. In: a PatchField and
// the image the sources are read from. Out: values written at the chosen
// pixels. Pixels no target covers are left untouched and reported as such.

#include "engine/fill/PatchField.h"

#include <opencv2/core.hpp>

#include <vector>

class PatchVoter {
public:
    enum class Mode { Uniform, Weighted, Best };

    // For every non-zero pixel of `where`, votes from `from` (CV_8UC3) into
    // `into` (CV_8UC3, may be `from` itself as long as `where` holds no known
    // pixel). Weighted votes fall off as exp(-cost * sharpness / (2 * median
    // cost)). Returns a CV_8UC1 map of the pixels that received a vote.
    static cv::Mat vote(const PatchField& field, Mode mode, const cv::Mat& where, const cv::Mat& from, cv::Mat& into,
                        float sharpness = 1.f);
    // Regions of like colour (see RimRegions) for bestSources to keep to.
    struct Regions {
        const cv::Mat& labels;           // CV_32S, the level's size
        std::vector<cv::Vec3f> colours;  // mean Lab per label
        float contrast;                  // regions this far apart (Lab) are different things
        double costRatio;                // how much more a patch that keeps to its region may cost
    };
    // For every non-zero pixel of `where`, the pixel its cheapest covering
    // patch copies (CV_32SC2; x < 0 where no target covers it): the map a Best
    // vote reads from. With regions, a patch whose pixel there lies in another
    // thing than its centre (a sliver of what lay beside its source) gives way
    // to the cheapest patch that keeps to its region, if that one costs at
    // most costRatio times as much; `plain`, if given, receives the choice
    // without regions as well.
    static cv::Mat bestSources(const PatchField& field, const cv::Mat& where, const Regions* regions = nullptr,
                               cv::Mat* plain = nullptr);
    // Copies from `from` the pixel a source map names into `into` wherever it
    // names one; returns a CV_8UC1 map of those pixels.
    static cv::Mat copySources(const cv::Mat& sourceMap, const cv::Mat& from, cv::Mat& into);
};
