#pragma once
// Value types shared by the edit session, the selection models and the
// region worker. An image value is a QImage whose devicePixelRatio() is its
// scale (pixels per point); its size in points is size() / devicePixelRatio().
// All engine geometry is in image points.

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>

enum class BrushMode : std::uint8_t { brush = 0, lasso = 1, rectangle = 2 };

enum class InpaintingMode : std::uint8_t { wholeImage = 0, cropROI = 1 };

// What the session hands the region worker for one erase.
struct RegionRequest {
    QImage mask;          // selection mask, overlay size at screen scale, white = erase
    QImage input;         // the current image (inputImage)
    QRectF cropRect;      // normalized to the overlay, 0..1
    QRectF mergeRect;     // normalized to the overlay, inside cropRect
    InpaintingMode mode = InpaintingMode::cropROI;
};

// What a worker run gives back. On failure `error` says what failed and the
// images are null; nothing may be written to the session then.
struct RegionResult {
    QImage composite;     // the whole new image, at the input's scale
    QImage patch;         // what was written under mergeRect
    QRectF mergeRect;     // where, in image points
    QImage patchMask;     // how much of each patch pixel came from the network
                          // (Grayscale8, the patch's pixel size); null = all of it
    QString error;

    bool ok() const { return error.isEmpty() && !composite.isNull(); }
    static RegionResult failure(const QString& why)
    {
        RegionResult r;
        r.error = why;
        return r;
    }
};
