#pragma once
// The 768 x 768 inpainting network, used on the whole image. load() finds
// "EraseModel" on the model search path (the built-in fill model serves when there
// is no EraseModel.onnx); prediction() runs it on an input. predict() does both
// afresh, as every run does, and gives the "output" buffer, or nothing and a
// reason.

#include "engine/models/EraseModelInput.h"
#include "engine/models/EraseModelOutput.h"
#include "engine/models/InpaintingModel.h"

class EraseModel : public InpaintingModel {
public:
    static constexpr int inputSize = EraseModelInput::inputSize;
    static constexpr const char* resourceName = "EraseModel";

    static std::optional<EraseModel> load(QString* error = nullptr)
    {
        EraseModel loaded;
        loaded.model = loadNamed(QLatin1String(resourceName), error);
        if (!loaded.model)
            return std::nullopt;
        return loaded;
    }

    std::optional<EraseModelOutput> prediction(const EraseModelInput& input, QString* error = nullptr) const
    {
        auto provider = run(input, error);
        if (!provider)
            return std::nullopt;
        return EraseModelOutput(std::move(*provider));
    }

    // sourceSize: the size of the picture the input was stretched from, if known.
    static std::optional<PixelBuffer> predict(const EraseModelInput& input, QString* error = nullptr,
                                              QSize sourceSize = QSize())
    {
        auto loaded = load(error);
        if (!loaded)
            return std::nullopt;
        loaded->model->setSourceSize(sourceSize);
        const auto out = loaded->prediction(input, error);
        if (!out)
            return std::nullopt;
        return require(out->output(), QLatin1String(resourceName), QStringLiteral("output"), error);
    }
};
