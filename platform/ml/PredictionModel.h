#pragma once
// A loaded model that turns named input buffers into named output buffers:
// an ONNX network, or a built-in stand-in with the same features. A failed
// prediction gives nothing and says why in *error.

#include "platform/ml/DictionaryFeatureProvider.h"
#include "platform/ml/FeatureProvider.h"
#include "platform/ml/PixelBuffer.h"

#include <QSize>
#include <QString>

#include <optional>

class PredictionModel {
public:
    virtual ~PredictionModel() = default;
    virtual std::optional<DictionaryFeatureProvider> prediction(const FeatureProvider& input,
                                                                QString* error = nullptr) = 0;

    // Says that only the output above the non-zero pixels of `area` (one
    // 8-bit channel at the input's size) will be used by the next
    // predictions. A model that can work in tiles skips the tiles that miss
    // it and fills them with a plain resample of its input; others ignore
    // it. A null buffer means all of the output is needed.
    virtual void setNeededArea(const PixelBuffer& area) { (void)area; }

    // The size of the picture the next inputs were stretched from (a crop
    // or the whole photo). A model that works better at the picture's own
    // aspect may resample to it; others ignore it. Empty: not known.
    virtual void setSourceSize(QSize size) { (void)size; }
};
