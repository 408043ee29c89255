/*
 * Loads the upscaling network, or the built-in enhancer when no network file is found, and runs it
 * on one input. predict() is the complete path: load, pass on the needed area, run, then check the
 * output buffer. Its model lives only for that call.
 */
#include "engine/models/realesrgangeneral512.h"

#include "engine/Log.h"
#include "engine/models/BuiltinEnhancer.h"
#include "platform/ml/ModelSearchPath.h"
#include "platform/ml/OnnxModel.h"

std::optional<realesrgangeneral512> realesrgangeneral512::load(QString* error)
{
    realesrgangeneral512 loaded;
    const QString path = ModelSearchPath::locate(QLatin1String(resourceName));
    if (path.isEmpty()) {
        qmLog(QStringLiteral("%1.onnx not found on the model search path; HD uses the built-in enhancer")
                  .arg(QLatin1String(resourceName)));
        loaded.model = std::make_unique<BuiltinEnhancer>();
    } else {
        // Only a file that was not found leads to the enhancer; one that fails to load ends here,
        // with the loader's reason in error.
        loaded.model = OnnxModel::load(path, error);
        if (!loaded.model)
            return std::nullopt;
    }
    return loaded;
}

std::optional<realesrgangeneral512Output> realesrgangeneral512::prediction(const realesrgangeneral512Input& input,
                                                                           QString* error) const
{
    // load() never returns an object without a model, so this catches one that was emptied or set
    // up some other way.
    if (!model) {
        if (error)
            *error = QStringLiteral("no model is loaded");
        return std::nullopt;
    }
    auto provider = model->prediction(input, error);
    if (!provider)
        return std::nullopt;
    return realesrgangeneral512Output(std::move(*provider));
}

std::optional<PixelBuffer> realesrgangeneral512::predict(const realesrgangeneral512Input& input, QString* error,
                                                         const PixelBuffer& neededArea)
{
    auto loaded = load(error);
    if (!loaded)
        return std::nullopt;
    // Has to precede prediction(), which takes no area itself. The built-in enhancer does not
    // override this call and enlarges the whole buffer regardless.
    loaded->model->setNeededArea(neededArea);
    const auto out = loaded->prediction(input, error);
    if (!out)
        return std::nullopt;
    auto value = out->activation_out();
    if (!value || value->isNull() || value->format() != PixelFormat::ARGB32) {
        if (error)
            *error = QStringLiteral("%1 gave no \"activation_out\" image").arg(QLatin1String(resourceName));
        return std::nullopt;
    }
    return value;
}
