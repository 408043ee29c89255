#pragma once
// The 512 x 512 inpainting network, used on a crop. load() finds
// "EM_512_16" on the model search path (the built-in fill model serves when there
// is no EM_512_16.onnx); prediction() runs it on an input. predict() does both
// afresh, as every run does, and gives the "output" buffer, or nothing and a
// reason.

#include "engine/models/EM_512_16Input.h"
#include "engine/models/EM_512_16Output.h"
#include "engine/models/InpaintingModel.h"

class EM_512_16 : public InpaintingModel {
public:
    static constexpr int inputSize = EM_512_16Input::inputSize;
    static constexpr const char* resourceName = "EM_512_16";

    static std::optional<EM_512_16> load(QString* error = nullptr)
    {
        EM_512_16 loaded;
        loaded.model = loadNamed(QLatin1String(resourceName), error);
        if (!loaded.model)
            return std::nullopt;
        return loaded;
    }

    std::optional<EM_512_16Output> prediction(const EM_512_16Input& input, QString* error = nullptr) const
    {
        auto provider = run(input, error);
        if (!provider)
            return std::nullopt;
        return EM_512_16Output(std::move(*provider));
    }

    // sourceSize: the size of the picture the input was stretched from, if known.
    static std::optional<PixelBuffer> predict(const EM_512_16Input& input, QString* error = nullptr,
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
