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

// The wrapper classes themselves: Self names its resource (resourceName),
// Input and Output are its feature classes. load() finds the model, prediction()
// runs it on an input, predict() does both afresh, as every run does, and gives
// the "output" buffer (sourceSize: the size of the picture the input was
// stretched from, if known), or nothing and a reason.
template <typename Self, typename Input, typename Output>
class InpaintingNetwork : public InpaintingModel {
public:
    static std::optional<Self> load(QString* error = nullptr)
    {
        Self loaded;
        loaded.model = loadNamed(QLatin1String(Self::resourceName), error);
        if (!loaded.model)
            return std::nullopt;
        return loaded;
    }

    std::optional<Output> prediction(const Input& input, QString* error = nullptr) const
    {
        auto provider = run(input, error);
        if (!provider)
            return std::nullopt;
        return Output(std::move(*provider));
    }

    static std::optional<PixelBuffer> predict(const Input& input, QString* error = nullptr, QSize sourceSize = QSize())
    {
        auto loaded = load(error);
        if (!loaded)
            return std::nullopt;
        loaded->model->setSourceSize(sourceSize);
        const auto out = loaded->prediction(input, error);
        if (!out)
            return std::nullopt;
        return require(out->output(), QLatin1String(Self::resourceName), QStringLiteral("output"), error);
    }
};
