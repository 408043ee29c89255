#pragma once
// The body of one erase run. In: a RegionRequest (the current image I, the
// selection mask M covering exactly the photo at any size of its aspect, the
// normalized crop and merge rectangles A and B, the mode). Out: a
// RegionResult with the composite (I's size and scale), the patch written
// under the merge rectangle R (image points) and the coverage it was written
// with.
//
// cropROI sends the crop rectangle C of I and Cm of M to the small network;
// wholeImage sends all of I and M to the large one. The network's output is
// stretched back over what it saw and blended into a copy of I under R
// through the selection's feathered coverage (PatchCompositor), so pixels of
// R away from the selection keep their exact values.
//
// Fails (RegionResult::failure, nothing else produced) on an empty crop
// rectangle in cropROI, an empty merge rectangle in either mode, a missing
// image or mask, rectangles that fall outside the photo, and network errors
// (logged). Keeps no state between runs; callable from any thread.

#include "engine/EraseTypes.h"
#include "engine/models/ModelRunner.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <functional>

class RegionWorker {
public:
    using Network = std::function<ModelRunner::Result(InpaintingMode, const QImage& image, const QImage& mask)>;
    using MemoryReader = std::function<quint64()>;

    // At least this many bytes of available memory run the large network on
    // the whole image.
    static constexpr quint64 kWholeImageMemory = 3'500'000'000ULL;

    static InpaintingMode chooseMode(quint64 availableBytes);
    // The mode for this process now (MemoryProbe); the session's mode chooser.
    static InpaintingMode chooseModeNow();
    static quint64 availableMemory();

    // The pixels of `rect` (in the image's points): the rectangle times the
    // image's scale, rounded outward and clipped to the bitmap. The cut keeps
    // the scale. Null when the image is null or nothing is left.
    static QImage cropImage(const QImage& image, const QRectF& rect, QRect* pixels = nullptr);

    // A normalized rectangle times a size in points.
    static QRectF denormalized(const QRectF& normalized, double width, double height);

    // `network` defaults to the installed models (ModelRunner::inpaint);
    // `memory` (none: not logged) is read once per run for the log line.
    explicit RegionWorker(Network network = &ModelRunner::inpaint, MemoryReader memory = &availableMemory);

    RegionResult operator()(const RegionRequest& request) const;

    static inline const QString kEmptySelection = QStringLiteral("The selection is empty.");
    static inline const QString kOutsidePhoto = QStringLiteral("The selection lies outside the photo.");
    static inline const QString kNoImage = QStringLiteral("There is no image to erase on.");
    static inline const QString kNoMask = QStringLiteral("There is no selection mask.");
    static inline const QString kNetworkFailed = QStringLiteral("The inpainting model failed.");
    static inline const QString kCompositeFailed = QStringLiteral("The result could not be composed (out of memory?).");

private:
    RegionResult run(const RegionRequest& request) const;
    // cropImage's pixels without the copy: a read-only image on `image`'s
    // memory, valid while `image` lives unchanged.
    static QImage cropView(const QImage& image, const QRectF& rect, QRect* pixels = nullptr);

    Network m_network;
    MemoryReader m_memory;
};
