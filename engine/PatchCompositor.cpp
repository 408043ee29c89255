#include "engine/PatchCompositor.h"

#include "engine/ImageMat.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

QImage as32Bit(const QImage& image)
{
    if (imagemat::cvType(image.format()) == CV_8UC4)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

}  // namespace

QRect PatchCompositor::pixelRect(const QRectF& points, double scale, const QRect& bounds)
{
    if (!(scale > 0) || !(points.width() > 0) || !(points.height() > 0))
        return {};
    const QRectF px(points.x() * scale, points.y() * scale, points.width() * scale, points.height() * scale);
    if (!std::isfinite(px.x()) || !std::isfinite(px.y()) || !std::isfinite(px.right()) || !std::isfinite(px.bottom()))
        return {};
    // Clip in floating point first: a huge rectangle must not overflow int.
    const QRectF clipped = px.intersected(QRectF(bounds));
    if (clipped.isEmpty())
        return {};
    return clipped.toAlignedRect().intersected(bounds);
}

QImage PatchCompositor::resampleOnto(const QImage& source, const QRect& region, const QRect& target)
{
    if (source.isNull() || region.isEmpty() || target.isEmpty() || !region.contains(target))
        return {};
    const QImage src32 = as32Bit(source);
    const cv::Mat src = imagemat::constView(src32);
    QImage out(target.size(), QImage::Format_RGB32);
    if (out.isNull() || src.empty())
        return {};
    cv::Mat dst = imagemat::view(out);

    const double sx = double(src.cols) / region.width();
    const double sy = double(src.rows) / region.height();
    if (sx <= 1.0 && sy <= 1.0) {
        // Enlarging: sample only the target's pixels, never the whole region,
        // which on a whole-image run is the full photo. Pixel centres map as
        // cv::resize maps them.
        const double dx = (target.x() - region.x() + 0.5) * sx - 0.5;
        const double dy = (target.y() - region.y() + 0.5) * sy - 0.5;
        const cv::Matx23d m(sx, 0, dx, 0, sy, dy);
        cv::warpAffine(src, dst, m, dst.size(), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    } else {
        // Shrinking: the region is then smaller than the network's output.
        cv::Mat whole;
        cv::resize(src, whole, cv::Size(region.width(), region.height()), 0, 0, cv::INTER_AREA);
        whole(cv::Rect(target.x() - region.x(), target.y() - region.y(), target.width(), target.height())).copyTo(dst);
    }
    // The network's output is opaque; keep it so whatever the sampling did.
    cv::Mat alpha(dst.size(), CV_8UC1, cv::Scalar(255));
    const int toAlpha[] = {0, 3};
    cv::mixChannels(&alpha, 1, &dst, 1, toAlpha, 1);
    return out;
}

QImage PatchCompositor::featheredMask(const QImage& mask, const QSize& imageSize, const QRect& target)
{
    const QRect bounds(QPoint(0, 0), imageSize);
    if (mask.isNull() || target.isEmpty() || !bounds.contains(target))
        return {};
    // One channel is enough: the mask is black and white.
    const QImage maskView = mask.format() == QImage::Format_Grayscale8 ? mask : as32Bit(mask);
    const cv::Mat src = imagemat::constView(maskView);
    if (src.empty())
        return {};

    const double fx = double(src.cols) / imageSize.width();   // mask pixels per image pixel
    const double fy = double(src.rows) / imageSize.height();
    const double perMaskPixel = std::max(1.0, 1.0 / std::min(fx, fy));
    const double grow = kGrowMaskPixels * perMaskPixel;
    const double feather = kFeatherMaskPixels * perMaskPixel;

    // The selection just outside the target still reaches into it.
    const int margin = int(std::ceil(grow + feather)) + 1;
    const QRect ext = target.adjusted(-margin, -margin, margin, margin).intersected(bounds);

    cv::Mat laid;
    if (fx <= 1.0 && fy <= 1.0) {
        const cv::Matx23d m(fx, 0, (ext.x() + 0.5) * fx - 0.5, 0, fy, (ext.y() + 0.5) * fy - 0.5);
        cv::warpAffine(src, laid, m, cv::Size(ext.width(), ext.height()), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_CONSTANT, cv::Scalar::all(0));
    } else {
        // A mask finer than the photo is averaged down, so that a thin stroke
        // still leaves a trace instead of falling between samples.
        const QRect roi = QRectF(ext.x() * fx, ext.y() * fy, ext.width() * fx, ext.height() * fy)
                              .toAlignedRect()
                              .intersected(QRect(0, 0, src.cols, src.rows));
        if (roi.isEmpty())
            return {};
        cv::resize(src(cv::Rect(roi.x(), roi.y(), roi.width(), roi.height())), laid,
                   cv::Size(ext.width(), ext.height()), 0, 0, cv::INTER_AREA);
    }
    cv::Mat green = laid;
    if (laid.channels() == 4)
        cv::extractChannel(laid, green, 1);

    // Distance of every pixel to the nearest selected one (any trace of white
    // counts: a half-covered rim pixel belongs to the object).
    cv::Mat unselected = green == 0;
    cv::Mat dist;
    cv::distanceTransform(unselected, dist, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    cv::Mat coverage;
    dist.convertTo(coverage, CV_8U, -255.0 / feather, (grow + feather) * 255.0 / feather);

    QImage out(target.size(), QImage::Format_Grayscale8);
    if (out.isNull())
        return {};
    cv::Mat outView = imagemat::view(out);
    coverage(cv::Rect(target.x() - ext.x(), target.y() - ext.y(), target.width(), target.height())).copyTo(outView);
    return out;
}

QImage PatchCompositor::writableCopy(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage copy = imagemat::cvType(image.format()) == CV_8UC4 ? image.copy() : as32Bit(image);
    copy.setDevicePixelRatio(image.devicePixelRatio());
    return copy;
}

bool PatchCompositor::blendInto(QImage& image, const QRect& target, const QImage& patch, const QImage& coverage)
{
    if (imagemat::cvType(image.format()) != CV_8UC4 || patch.isNull() || patch.size() != target.size() ||
        !image.rect().contains(target) || (!coverage.isNull() && coverage.size() != target.size()))
        return false;
    const QImage patch32 = as32Bit(patch);
    cv::Mat dst = imagemat::view(image)(cv::Rect(target.x(), target.y(), target.width(), target.height()));
    const cv::Mat src = imagemat::constView(patch32);
    if (coverage.isNull()) {
        src.copyTo(dst);
        return true;
    }
    const QImage cov8 = coverage.format() == QImage::Format_Grayscale8
        ? coverage : coverage.convertToFormat(QImage::Format_Grayscale8);
    const cv::Mat a = imagemat::constView(cov8);
    // In 8-bit integers, row by row and without temporaries: coverage 0
    // gives the photo's own value back exactly, 255 the patch's.
    cv::parallel_for_(cv::Range(0, dst.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            uchar* d = dst.ptr<uchar>(y);
            const uchar* p = src.ptr<uchar>(y);
            const uchar* w = a.ptr<uchar>(y);
            for (int x = 0; x < dst.cols; ++x) {
                const unsigned k = w[x];
                if (k == 0)
                    continue;
                for (int c = 0; c < 4; ++c)
                    d[4 * x + c] = uchar((p[4 * x + c] * k + d[4 * x + c] * (255 - k) + 127) / 255);
            }
        }
    });
    return true;
}
