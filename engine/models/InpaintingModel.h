#pragma once
// Base of the two inpainting wrappers (EraseModel, EM_512_16). Holds the
// loaded model: the named ONNX network when the search path has one, else the
// built-in fill model (and a log line saying so). A network that is present
// but broken is an error, never silently replaced.

#include "platform/ml/PredictionModel.h"

#include <memory>
#include <optional>

class InpaintingModel {
public:
    std::unique_ptr<PredictionModel> model;

protected:
    static std::unique_ptr<PredictionModel> loadNamed(const QString& name, QString* error);
    std::optional<DictionaryFeatureProvider> run(const FeatureProvider& input, QString* error) const;
    static std::optional<PixelBuffer> require(const std::optional<PixelBuffer>& value, const QString& model,
                                              const QString& feature, QString* error);
};
