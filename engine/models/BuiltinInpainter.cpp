#include "engine/models/BuiltinInpainter.h"

#include "engine/fill/BuiltinFillModel.h"

#include "platform/ml/PixelBuffer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The selection widened by kGrowPixels: an object's anti-aliased edge and the
// halo a compressed photo leaves around it lie just outside what was marked.
// Read as the hole's rim they were carried into the fill as a ghost of the
// object; the compositor takes the pixels next to the selection from the
// output anyway (its grow), so they are filled like the rest.
cv::Mat grown(const cv::Mat& hole)
{
    const int r = BuiltinInpainter::kGrowPixels;
    cv::Mat out;
    cv::dilate(hole, out, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1)));
    return out;
}

// A selection of more separate pieces than this (a dust mask's specks) is
// filled as marked. Specks have no soft edge to take along, and grown by
// kGrowPixels each, 6,000 specks marking 2% of a photo became 43% of the
// picture the fill works at: every speck came back as a disc of copied
// texture, the copies poorer for the context the grown neighbours took away.
constexpr int kMostGrownPieces = 64;

// Fills `hole` grown; a selection that leaves too little to copy from once
// grown, or one of many pieces, is filled as it is. `hole` becomes what was
// filled.
cv::Mat fillGrown(const cv::Mat& bgr, cv::Mat& hole, std::string* why)
{
    cv::Mat labels;
    if (cv::connectedComponents(hole, labels, 8, CV_32S) - 1 > kMostGrownPieces)
        return BuiltinFillModel::complete(bgr, hole, why);
    const cv::Mat wide = grown(hole);
    cv::Mat filled = BuiltinFillModel::complete(bgr, wide, why);
    if (!filled.empty()) {
        hole = wide;
        return filled;
    }
    return BuiltinFillModel::complete(bgr, hole, why);
}

// The image whose `forward` is `target` (8-bit, 3 channels), at `size`,
// by back-projection: `backward` of the target, then corrected each round by
// `backward` of what `forward` of the estimate still misses. Each round
// halves that, about.
using Resampling = void (*)(const cv::Mat& src, cv::Size size, cv::Mat& dst);
cv::Mat backProjected(const cv::Mat& target8, cv::Size size, Resampling forward, Resampling backward)
{
    constexpr int kRounds = 3;
    cv::Mat target, estimate, there, error;
    target8.convertTo(target, CV_32FC3);
    backward(target, size, estimate);
    for (int round = 0; round < kRounds; ++round) {
        forward(estimate, target.size(), there);
        backward(target - there, size, error);
        estimate += error;
    }
    cv::Mat out;
    estimate.convertTo(out, CV_8UC3);
    return out;
}

void cubic(const cv::Mat& src, cv::Size size, cv::Mat& dst)
{
    cv::resize(src, dst, size, 0, 0, cv::INTER_CUBIC);
}

void areaAveraged(const cv::Mat& src, cv::Size size, cv::Mat& dst)
{
    cv::resize(src, dst, size, 0, 0, cv::INTER_AREA);
}

// The picture a buffer was enlarged from (by PixelBuffer::resample). Sampling
// back alone softens the picture once more, and the fill would copy from the
// softened one: its grain (grass, gravel) came back fainter than the photo's
// around it.
cv::Mat shrunkBack(const cv::Mat& buffer, cv::Size size)
{
    return backProjected(buffer, size, PixelBuffer::resample, cubic);
}

// The fill enlarged to the buffer so that shrinking it again by area
// averaging, as the caller puts it back into the picture, gives the fill
// itself: enlarged and shrunk plainly, it came back softer than the photo.
cv::Mat enlargedFor(const cv::Mat& fill, cv::Size size)
{
    return backProjected(fill, size, areaAveraged, PixelBuffer::resample);
}

}  // namespace

std::optional<DictionaryFeatureProvider> BuiltinInpainter::prediction(const FeatureProvider& input, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<DictionaryFeatureProvider> {
        if (error)
            *error = QStringLiteral("built-in fill model: %1").arg(why);
        return std::nullopt;
    };
    const auto image = input.featureValueForName(QStringLiteral("image"));
    const auto mask = input.featureValueForName(QStringLiteral("mask"));
    if (!image || image->isNull() || image->format() != PixelFormat::ARGB32)
        return fail(QStringLiteral("no ARGB \"image\" input"));
    if (!mask || mask->isNull() || mask->format() != PixelFormat::OneComponent8)
        return fail(QStringLiteral("no one-channel \"mask\" input"));
    if (mask->width() != image->width() || mask->height() != image->height())
        return fail(QStringLiteral("image and mask differ in size"));

    // The fill reasons in Lab and wants OpenCV's own channel order.
    cv::Mat bgr(image->mat().size(), CV_8UC3);
    const int toBgr[] = {3, 0, 2, 1, 1, 2};
    cv::mixChannels(&image->mat(), 1, &bgr, 1, toBgr, 3);
    // A resampled mask has soft edges; every touched pixel is filled.
    cv::Mat binary;
    cv::threshold(mask->mat(), binary, 0, 255, cv::THRESH_BINARY);

    std::string why;
    cv::Mat filled;
    const cv::Size work = workingSize(bgr.size(), m_sourceSize);
    if (work == bgr.size()) {
        filled = fillGrown(bgr, binary, &why);
    } else {
        cv::Mat smallBgr, smallMask, smallFilled;
        // A buffer that enlarged the picture is taken back to the picture's
        // own grid (averaging would soften it once more before the fill
        // copies from it), and the fill enlarged so that the caller's area
        // averaging returns it as it was filled.
        const bool enlarged =
            m_sourceSize == QSize(work.width, work.height) && work.width <= bgr.cols && work.height <= bgr.rows;
        if (enlarged)
            smallBgr = shrunkBack(bgr, work);
        else
            PixelBuffer::resample(bgr, work, smallBgr);
        cv::resize(binary, smallMask, work, 0, 0, cv::INTER_AREA);
        cv::threshold(smallMask, smallMask, 0, 255, cv::THRESH_BINARY);
        smallFilled = fillGrown(smallBgr, smallMask, &why);
        if (!smallFilled.empty()) {
            cv::Mat back, changed;
            if (enlarged)
                back = enlargedFor(smallFilled, bgr.size());
            else
                PixelBuffer::resample(smallFilled, bgr.size(), back);  // as the buffers were made
            cv::resize(smallMask, changed, bgr.size(), 0, 0, cv::INTER_LINEAR);
            filled = bgr.clone();
            back.copyTo(filled, (changed != 0) | binary);
        }
    }
    if (filled.empty())
        return fail(QString::fromStdString(why));
    if (filled.type() != CV_8UC3 || filled.size() != bgr.size())
        return fail(QStringLiteral("unexpected output"));

    cv::Mat argb(filled.size(), CV_8UC4, cv::Scalar::all(255));
    const int toArgb[] = {0, 3, 1, 2, 2, 1};
    cv::mixChannels(&filled, 1, &argb, 1, toArgb, 3);
    DictionaryFeatureProvider result;
    result.setValue(QStringLiteral("output"), PixelBuffer(argb, PixelFormat::ARGB32));
    return result;
}

cv::Size BuiltinInpainter::workingSize(cv::Size buffer, QSize source)
{
    if (source.isEmpty() || buffer.empty())
        return buffer;
    // The picture's aspect, at no more pixels than it has or the buffer holds.
    const double area = std::min(double(source.width()) * source.height(), double(buffer.area()));
    const double aspect = double(source.width()) / source.height();
    const int w = std::max(16, int(std::lround(std::sqrt(area * aspect))));
    const int h = std::max(16, int(std::lround(std::sqrt(area / aspect))));
    // Within a pixel of the buffer, resampling would only blur.
    if (std::abs(w - buffer.width) <= 1 && std::abs(h - buffer.height) <= 1)
        return buffer;
    return cv::Size(w, h);
}
