#pragma once
// The one call per network family that the region worker and HD use.
//
//   ModelRunner::Result ModelRunner::inpaint(InpaintingMode mode, const QImage& image, const QImage& mask);
//     mode cropROI runs EM_512_16 (512 x 512), wholeImage runs EraseModel
//     (768 x 768). image: the crop or whole image, any size and format; mask:
//     the selection mask for the same area, any size, white (255) = erase.
//     Both are stretched to the network's square size (aspect not kept).
//     Result::image is the network's output as Format_RGB32 at the size the
//     network produced (512 x 512 or 768 x 768 here); resample it yourself.
//
//   ModelRunner::Result ModelRunner::upscale(const QImage& patch, const QImage& coverage = {});
//     runs realesrgangeneral512 on the patch stretched to 512 x 512 (laid
//     over black if it has alpha). Result::image is the network's output as
//     Format_RGB32 (1024 x 1024 for the x2 networks here). coverage (8-bit,
//     any size with the patch's aspect, non-zero = used) says which part of
//     the output the caller will keep; the network may then skip the rest,
//     which comes out as a plain resample of the patch. Null: all of it.
//
// Each call loads its model afresh and frees it before returning. When no
// .onnx is installed the built-in fill model or built-in enhancer serves (a
// log line says so). On any failure (empty image or mask, missing or broken
// model, failed prediction, out of memory) Result::image is null and
// Result::error says what failed; nothing throws. Callable from any thread;
// calls are independent of each other.

#include "engine/EraseTypes.h"
#include "platform/ml/PixelBuffer.h"

#include <QImage>
#include <QString>

class ModelRunner {
public:
    struct Result {
        QImage image;
        QString error;
        bool ok() const { return error.isEmpty() && !image.isNull(); }
    };

    static Result inpaint(InpaintingMode mode, const QImage& image, const QImage& mask);
    static Result upscale(const QImage& patch, const QImage& coverage = QImage());

    // coverage as the network-sized area of upscale's output that is used
    // (grown by the reach of the resampling back); null for a null coverage.
    static PixelBuffer neededArea(const QImage& coverage);
};
