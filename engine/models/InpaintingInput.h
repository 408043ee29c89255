#pragma once
// The input of an inpainting network: the "image" buffer (32-bit ARGB) and
// the "mask" buffer (one 8-bit channel, 255 = fill), both stretched to the
// network's square input size. featureValueForName() answers those two names
// only. build() fails with a reason when either image is empty.

#include "platform/ml/FeatureProvider.h"

#include <QImage>

class InpaintingInput : public FeatureProvider {
public:
    PixelBuffer image;
    PixelBuffer mask;

    QSet<QString> featureNames() const override;
    std::optional<PixelBuffer> featureValueForName(const QString& name) const override;

protected:
    InpaintingInput() = default;
    static bool build(const QImage& image, const QImage& mask, int size, InpaintingInput* out, QString* error);
};
