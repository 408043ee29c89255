#pragma once
// A loaded model that turns named input buffers into named output buffers:
// an ONNX network, or a built-in stand-in with the same features. A failed
// prediction gives nothing and says why in *error.

#include "platform/ml/DictionaryFeatureProvider.h"
#include "platform/ml/FeatureProvider.h"

#include <QString>

#include <optional>

class PredictionModel {
public:
    virtual ~PredictionModel() = default;
    virtual std::optional<DictionaryFeatureProvider> prediction(const FeatureProvider& input,
                                                                QString* error = nullptr) = 0;
};
