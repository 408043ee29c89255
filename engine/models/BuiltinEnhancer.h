#pragma once
// HD's classical stand-in when no super-resolution network is installed:
// "input" (ARGB) doubled in size with bicubic interpolation and then sharpened
// with a mild unsharp mask, returned as "activation_out" (ARGB, opaque).
// Fails only when the input buffer is missing or not ARGB.

#include "platform/ml/PredictionModel.h"

class BuiltinEnhancer : public PredictionModel {
public:
    static constexpr int kScale = 2;

    std::optional<DictionaryFeatureProvider> prediction(const FeatureProvider& input,
                                                        QString* error = nullptr) override;
};
