#pragma once
// Serves the inpainting model names when no inpainting network is installed:
// takes "image" (ARGB) and "mask" (one channel; any non-zero value counts as
// selected) and returns "output", the image with the selection completed by
// the built-in fill model, at the input's size. Its errors (wrong buffers, a
// mask that leaves nothing to fill from) come back as the prediction's error.

#include "platform/ml/PredictionModel.h"

class BuiltinInpainter : public PredictionModel {
public:
    std::optional<DictionaryFeatureProvider> prediction(const FeatureProvider& input,
                                                        QString* error = nullptr) override;
};
