#pragma once
// The nearest-neighbour field of one pyramid level: for every patch that
// overlaps the hole (a "target"), the centre of the fully known patch that
// resembles it most, found by PatchMatch (propagation and random search) with a
// penalty on far-away sources. In: a FillLevel with at least one valid source.
// Out: per-target source centres and costs. Work is split into fixed stripes
// with their own seeds, so results do not depend on the number of threads.

#include "engine/fill/FillLevel.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

class PatchField {
public:
    // textureWeight: the cost of a difference in local gradient energy
    // (FillLevel::texture), not counted for targets the level marks
    // untextured; textureSurplus: the weight of a source's detail beyond the
    // target's, relative to a shortfall of it (1 = alike).
    PatchField(const FillLevel& level, float distancePenalty, float textureWeight = 0.f, float reusePenalty = 0.f,
               float textureSurplus = 1.f);

    // Sources given per pixel (CV_32SC2, x < 0 = none) where valid, random elsewhere.
    void initFromMap(const cv::Mat& sourceMap, std::uint64_t seed);
    // Carries the field of the next coarser level up to this one.
    void initFromCoarser(const PatchField& coarse, std::uint64_t seed);
    // Re-evaluates every cost after the level's image changed.
    void recomputeCosts();
    // Sweeps of propagation and random search; global adds one uniformly drawn
    // source per target and sweep, worth it where the image is small.
    void search(int sweeps, std::uint64_t seed, bool global);

    const FillLevel& level() const { return m_level; }
    const std::vector<cv::Point>& targets() const { return m_targets; }
    const std::vector<cv::Point>& sources() const { return m_nnf; }
    const std::vector<int>& costs() const { return m_cost; }
    // Summed squared difference of target i and its source in lab (the level's
    // size and type), without penalties.
    int colourDistance(size_t i, const cv::Mat& lab) const;
    // Index of the target centred at p, or -1.
    int indexAt(cv::Point p) const
    {
        return (p.x < 0 || p.y < 0 || p.x >= m_index.cols || p.y >= m_index.rows) ? -1 : m_index.at<int>(p);
    }

private:
    // live: the searching stripe's own changes to the copy count since the
    // count was last taken (see search), or null.
    int penalty(cv::Point target, cv::Point source, const cv::Mat* live = nullptr) const;
    // How many copies of the patch at each source centre the field holds now
    // (a coherent copy of a region counts one per pixel of it).
    void updateUse();
    bool isValidSource(cv::Point s) const;
    cv::Point randomSource(cv::RNG& rng) const;

    const FillLevel& m_level;
    float m_penaltyPerPixel;
    float m_textureWeight;
    float m_textureSurplus;
    float m_reuseWeight;
    cv::Mat m_use;                  // CV_32F, empty until the field is first searched
    std::vector<cv::Mat> m_liveUse;  // per stripe, CV_32F; all zero between searches
    std::vector<cv::Point> m_targets;  // raster order
    std::vector<cv::Point> m_nnf;
    std::vector<int> m_cost;
    std::vector<int> m_stripeBegin;  // target index where each stripe starts; last = size
    cv::Mat m_index;                 // CV_32S
};
