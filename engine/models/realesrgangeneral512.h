#pragma once
// The x2 super-resolution network behind HD (512 x 512 in). load() finds
// "realesrgangeneral512" on the model search path; without a
// realesrgangeneral512.onnx the built-in classical enhancer serves and a log
// line says so. A network that is present but broken is an error. predict()
// loads afresh, runs, and gives the "activation_out" buffer, or nothing and a
// reason; with a needed area (512 x 512, one channel) the network may skip
// the output outside it.

#include "engine/models/realesrgangeneral512Input.h"
#include "engine/models/realesrgangeneral512Output.h"
#include "platform/ml/PredictionModel.h"

#include <memory>

class realesrgangeneral512 {
public:
    static constexpr int inputSize = realesrgangeneral512Input::inputSize;
    static constexpr const char* resourceName = "realesrgangeneral512";

    std::unique_ptr<PredictionModel> model;

    static std::optional<realesrgangeneral512> load(QString* error = nullptr);
    std::optional<realesrgangeneral512Output> prediction(const realesrgangeneral512Input& input,
                                                         QString* error = nullptr) const;
    static std::optional<PixelBuffer> predict(const realesrgangeneral512Input& input, QString* error = nullptr,
                                              const PixelBuffer& neededArea = PixelBuffer());
};
