#pragma once
// Serves the inpainting model names when no inpainting network is installed:
// takes "image" (ARGB) and "mask" (one channel; any non-zero value counts as
// selected) and returns "output", the image with the selection completed by
// the built-in fill model, at the input's size. Its errors (wrong buffers, a
// mask that leaves nothing to fill from) come back as the prediction's error.
//
// The buffers are the picture stretched to the network's square. Patches
// copied in stretched space are stretched too, and a thin selection on a
// long crop becomes a wide one; so when the source size is known the fill
// runs at the picture's own aspect (and at most its own pixel count and the
// buffer's), and the result is stretched back. Where the buffer enlarged the
// picture, the result is made for the caller shrinking it back by area
// averaging: so shrunk, the fill keeps the grain it was filled with.
//
// The selection is filled together with the kGrowPixels (at the size the
// fill works at) around it, where an object's anti-aliased edge lies; pixels
// further out are returned exactly as they came in. A selection of many
// separate pieces (a dust mask's specks) is filled as marked.

#include "platform/ml/PredictionModel.h"

#include <opencv2/core.hpp>

class BuiltinInpainter : public PredictionModel {
public:
    std::optional<DictionaryFeatureProvider> prediction(const FeatureProvider& input,
                                                        QString* error = nullptr) override;
    void setSourceSize(QSize size) override { m_sourceSize = size; }

    static constexpr int kGrowPixels = 3;

    // The size the fill works at for a buffer of `buffer` pixels stretched from `source`.
    static cv::Size workingSize(cv::Size buffer, QSize source);

private:
    QSize m_sourceSize;
};
