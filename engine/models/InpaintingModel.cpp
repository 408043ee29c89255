/*
 * Picks a model by name, runs it and checks the buffer that comes back. The wrapper template's
 * predict() takes these steps in that order, and a failure at one of them ends the run with an
 * empty result.
 */
#include "engine/models/InpaintingModel.h"

#include "engine/Log.h"
#include "engine/models/BuiltinInpainter.h"
#include "platform/ml/ModelSearchPath.h"
#include "platform/ml/OnnxModel.h"

std::unique_ptr<PredictionModel> InpaintingModel::loadNamed(const QString& name, QString* error)
{
    const QString path = ModelSearchPath::locate(name);
    if (path.isEmpty()) {
        qmLog(QStringLiteral("%1.onnx not found on the model search path; using the built-in fill model").arg(name));
        // The fallback counts as a successful load, so error is left untouched.
        return std::make_unique<BuiltinInpainter>();
    }
    return OnnxModel::load(path, error);
}

std::optional<DictionaryFeatureProvider> InpaintingModel::run(const FeatureProvider& input, QString* error) const
{
    if (!model) {
        if (error)
            *error = QStringLiteral("no model is loaded");
        return std::nullopt;
    }
    return model->prediction(input, error);
}

std::optional<PixelBuffer> InpaintingModel::require(const std::optional<PixelBuffer>& value, const QString& model,
                                                    const QString& feature, QString* error)
{
    // Absent, null and wrongly formatted buffers are refused alike, so a caller that gets a value
    // can read it as ARGB without checking again.
    if (value && !value->isNull() && value->format() == PixelFormat::ARGB32)
        return value;
    if (error)
        *error = QStringLiteral("%1 gave no \"%2\" image").arg(model, feature);
    return std::nullopt;
}
