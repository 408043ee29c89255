#pragma once
// The pixel steps that put a network's output back into a photo, shared by
// the erase and HD: where a rectangle in points falls on the pixel grid, the
// output resampled onto that grid, the selection's soft coverage, and the
// blend. In: QImages (any scale; geometry in the image's own pixels unless
// said otherwise). Out: new QImages, or a null image when an input is null,
// empty or of a size that does not fit (nothing is written then).
//
// The coverage is what keeps pixels away from the selection exactly as they
// were: it is 255 on the selection and a few pixels around it (the grow, so
// that the object's anti-aliased rim goes too), falls linearly to 0 over the
// feather, and is 0 beyond, where the blend leaves the photo bit-identical.
// Grow and feather are measured in mask pixels (screen pixels), at least one
// image pixel each, so the soft edge looks the same on screen at any photo
// resolution.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

class PatchCompositor {
public:
    static constexpr double kGrowMaskPixels = 2.0;
    static constexpr double kFeatherMaskPixels = 3.0;

    // The smallest pixel rectangle holding `points` x `scale`, clipped to
    // `bounds` (empty when nothing is left).
    static QRect pixelRect(const QRectF& points, double scale, const QRect& bounds);

    // `source` stretched over `region` (pixels of the target image), sampled
    // over `target` (inside `region`): bicubic when enlarging, area averaging
    // when shrinking. Format_RGB32 of target's size.
    static QImage resampleOnto(const QImage& source, const QRect& region, const QRect& target);

    // The selection mask (white = selected, covering the whole photo at any
    // size of the photo's aspect) laid over a photo of `imageSize` pixels and
    // turned into soft coverage over `target`. Format_Grayscale8.
    static QImage featheredMask(const QImage& mask, const QSize& imageSize, const QRect& target);

    // A private copy of `image` in a 32-bit format the blend can write,
    // keeping its scale.
    static QImage writableCopy(const QImage& image);

    // Blends `patch` (target's size) into `image` at `target` through
    // `coverage` (target's size; null = the patch replaces the pixels).
    // `image` must be a 32-bit format (writableCopy). False when sizes or
    // formats do not fit; `image` is then unchanged.
    static bool blendInto(QImage& image, const QRect& target, const QImage& patch, const QImage& coverage);
};
