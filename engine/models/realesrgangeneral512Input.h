#pragma once
// The input of realesrgangeneral512: one "input" buffer, 512 x 512 32-bit
// ARGB, made from the patch stretched over it and laid over black, so that
// transparent pixels come out black and the alpha byte is always 255.
// featureValueForName() answers "input" only; make() fails on an empty image.

#include "platform/ml/FeatureProvider.h"

#include <QImage>

class realesrgangeneral512Input : public FeatureProvider {
public:
    static constexpr int inputSize = 512;

    PixelBuffer input;

    static std::optional<realesrgangeneral512Input> make(const QImage& patch, QString* error = nullptr);

    QSet<QString> featureNames() const override;
    std::optional<PixelBuffer> featureValueForName(const QString& name) const override;
};
