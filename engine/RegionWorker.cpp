/*
 * Runs one erase: picks what the network sees, calls it, and puts its output back into a copy of
 * the photo. operator() wraps run and turns exceptions into a failed result. In run, the
 * normalized rectangles become points, the network gets either cut views or the whole image, and
 * PatchCompositor resamples and blends its output through a feathered mask. The pixel area the
 * network saw is carried along in `seen`, which ties its output back to the photo.
 */
#include "engine/RegionWorker.h"

#include "engine/Log.h"
#include "engine/PatchCompositor.h"
#include "platform/system/MemoryProbe.h"

#include <QElapsedTimer>

#include <opencv2/core.hpp>

#include <exception>
#include <new>

namespace {

bool isEmpty(const QRectF& r)
{
    // Written as negated comparisons so that a NaN width or height counts as empty too.
    return !(r.width() > 0) || !(r.height() > 0);
}

double widthInPoints(const QImage& image)
{
    return image.width() / image.devicePixelRatio();
}

double heightInPoints(const QImage& image)
{
    return image.height() / image.devicePixelRatio();
}

}  // namespace

InpaintingMode RegionWorker::chooseMode(quint64 availableBytes)
{
    return availableBytes >= kWholeImageMemory ? InpaintingMode::wholeImage : InpaintingMode::cropROI;
}

quint64 RegionWorker::availableMemory()
{
    return MemoryProbe().availableBytes();
}

InpaintingMode RegionWorker::chooseModeNow()
{
    return chooseMode(availableMemory());
}

QRectF RegionWorker::denormalized(const QRectF& n, double width, double height)
{
    return QRectF(n.x() * width, n.y() * height, n.width() * width, n.height() * height);
}

QImage RegionWorker::cropImage(const QImage& image, const QRectF& rect, QRect* pixels)
{
    if (image.isNull())
        return {};
    // k = bitmap pixels per point, which is the image's scale.
    const double k = image.width() / widthInPoints(image);
    const QRect px = PatchCompositor::pixelRect(rect, k, image.rect());
    if (px.isEmpty())
        return {};
    QImage cut = image.copy(px);
    if (cut.isNull())
        return {};
    cut.setDevicePixelRatio(k);
    if (pixels)
        *pixels = px;
    return cut;
}

QImage RegionWorker::cropView(const QImage& image, const QRectF& rect, QRect* pixels)
{
    // Below 8 bits per pixel a cut may begin in the middle of a byte, which a pointer cannot
    // express, so those formats are copied instead.
    if (image.isNull() || image.depth() < 8)
        return cropImage(image, rect, pixels);
    const double k = image.width() / widthInPoints(image);
    const QRect px = PatchCompositor::pixelRect(rect, k, image.rect());
    if (px.isEmpty())
        return {};
    // Start of the cut's first pixel: with 4 bytes per pixel and 4000 bytes per line, a cut at
    // (10, 5) begins at byte 5 * 4000 + 10 * 4 = 20040.
    const uchar* first = image.constBits() + qsizetype(px.y()) * image.bytesPerLine() +
        qsizetype(px.x()) * (image.depth() / 8);
    // Borrows the image's memory and keeps its line stride, so the image must stay alive and
    // unmodified for as long as the view is used.
    QImage view(first, px.width(), px.height(), image.bytesPerLine(), image.format());
    if (view.isNull())
        return {};
    // Indexed formats store only palette positions, so the view needs the image's table to give
    // the same colours.
    view.setColorTable(image.colorTable());
    view.setDevicePixelRatio(k);
    if (pixels)
        *pixels = px;
    return view;
}

RegionWorker::RegionWorker(Network network, MemoryReader memory)
    : m_network(std::move(network)), m_memory(std::move(memory))
{
}

RegionResult RegionWorker::operator()(const RegionRequest& request) const
{
    // The session's pool thread must never see an exception: a huge photo
    // that cannot be copied ends the run with a reason instead.
    try {
        return run(request);
    } catch (const cv::Exception& e) {
        qmLog(QStringLiteral("Erase failed: ") + QString::fromStdString(e.msg));
    } catch (const std::bad_alloc&) {
        qmLog(QStringLiteral("Erase failed: out of memory"));
    } catch (const std::exception& e) {
        qmLog(QStringLiteral("Erase failed: ") + QString::fromLocal8Bit(e.what()));
    }
    return RegionResult::failure(kCompositeFailed);
}

RegionResult RegionWorker::run(const RegionRequest& request) const
{
    const QImage& image = request.input;
    const QImage& mask = request.mask;
    if (image.isNull())
        return RegionResult::failure(kNoImage);
    if (mask.isNull())
        return RegionResult::failure(kNoMask);
    if (!m_network)
        return RegionResult::failure(kNetworkFailed);

    const double s = image.devicePixelRatio();
    const double w = widthInPoints(image);
    const double h = heightInPoints(image);
    const QRectF c = denormalized(request.cropRect, w, h);
    const QRectF r = denormalized(request.mergeRect, w, h);
    // The mask has its own size in points, so the same normalized crop is scaled separately: x =
    // 0.25 is point 100 on a 400-point-wide mask and point 300 on a 1200-point-wide photo.
    const QRectF cm = denormalized(request.cropRect, widthInPoints(mask), heightInPoints(mask));

    QElapsedTimer timer;
    timer.start();

    // `seen` is the part of I (in pixels) that the network's output stands for.
    QRect seen;
    ModelRunner::Result output;
    if (request.mode == InpaintingMode::cropROI) {
        if (isEmpty(cm) || isEmpty(c))
            return RegionResult::failure(kEmptySelection);
        // The same cuts as cropImage, as views: the network only reads them,
        // and a crop of a large photo is megabytes not worth copying.
        const QImage maskPatch = cropView(mask, cm);
        // `seen` receives the crop after rounding out to whole pixels and clipping to the photo,
        // which is the area the output must be stretched over.
        const QImage imagePatch = cropView(image, c, &seen);
        if (maskPatch.isNull() || imagePatch.isNull())
            return RegionResult::failure(kOutsidePhoto);
        output = m_network(InpaintingMode::cropROI, imagePatch, maskPatch);
        // P, the merge rectangle relative to the crop, has R's size.
        if (output.ok() && isEmpty(r.translated(-c.topLeft())))
            return RegionResult::failure(kEmptySelection);
    } else {
        seen = image.rect();
        output = m_network(InpaintingMode::wholeImage, image, mask);
        if (output.ok() && isEmpty(r))
            return RegionResult::failure(kEmptySelection);
    }
    if (!output.ok()) {
        qmLog(QStringLiteral("Inpainting failed: ") + output.error);
        return RegionResult::failure(kNetworkFailed + QLatin1Char(' ') + output.error);
    }
    if (m_memory)
        qmLog(QStringLiteral("Available memory after inpainting: %1 bytes").arg(m_memory()));

    // Clipped to `seen` rather than to the photo, because resampleOnto returns a null image when
    // its target reaches outside the region.
    const QRect target = PatchCompositor::pixelRect(r, s, seen);
    if (target.isEmpty())
        return RegionResult::failure(kOutsidePhoto);

    RegionResult result;
    {
        const QImage fill = PatchCompositor::resampleOnto(output.image, seen, target);
        output = {};  // the network's buffer is not needed past this point
        // Takes the full mask, not the cut: featheredMask maps it against the whole image size and
        // also looks at the selection just outside the target.
        result.patchMask = PatchCompositor::featheredMask(mask, image.size(), target);
        result.composite = PatchCompositor::writableCopy(image);
        // Tested in this order, the blend runs only when its three inputs exist, and a failure
        // returns before a half-filled result can get out.
        if (fill.isNull() || result.patchMask.isNull() || result.composite.isNull() ||
            !PatchCompositor::blendInto(result.composite, target, fill, result.patchMask))
            return RegionResult::failure(kCompositeFailed);
    }
    // Cut from the blended composite, so its soft edge already holds the mix of photo and network
    // output.
    result.patch = result.composite.copy(target);
    result.patch.setDevicePixelRatio(s);
    result.mergeRect = r;
    qmLog(QStringLiteral("Erase took %1 ms").arg(timer.elapsed()));
    return result;
}
