/*
 * Turns a picture and its selection into two buffers of one square size and hands them out by
 * feature name, which is how a model reads its input.
 */
#include "engine/models/InpaintingInput.h"

QSet<QString> InpaintingInput::featureNames() const
{
    return {QStringLiteral("image"), QStringLiteral("mask")};
}

std::optional<PixelBuffer> InpaintingInput::featureValueForName(const QString& name) const
{
    if (name == QLatin1String("image"))
        return image;
    if (name == QLatin1String("mask"))
        return mask;
    return std::nullopt;
}

bool InpaintingInput::build(const QImage& source, const QImage& selection, int size, InpaintingInput* out,
                            QString* error)
{
    QString why;
    PixelBuffer img = PixelBuffer::fromImage(source, size, size, PixelFormat::ARGB32, &why);
    if (img.isNull()) {
        if (error)
            *error = QStringLiteral("image buffer: %1").arg(why);
        return false;
    }
    // Same size as the image buffer whatever the selection measures; the built-in fill model
    // refuses a pair that differs.
    PixelBuffer msk = PixelBuffer::fromImage(selection, size, size, PixelFormat::OneComponent8, &why);
    if (msk.isNull()) {
        if (error)
            *error = QStringLiteral("mask buffer: %1").arg(why);
        return false;
    }
    // Assigned only after both conversions succeeded, so a failure leaves out as it was.
    out->image = img;
    out->mask = msk;
    return true;
}
