/*
 * Runs the inpainting and upscaling networks behind one result type. Each public call wraps its
 * work in guarded(), which turns exceptions into a failed result; inside, the images become a
 * network input, predict() loads and runs the model, and fromBuffer() converts the output.
 * Upscaling also derives from the coverage which part of the output is worth computing.
 */
#include "engine/models/ModelRunner.h"

#include "engine/models/EM_512_16.h"
#include "engine/models/EraseModel.h"
#include "engine/models/realesrgangeneral512.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <exception>
#include <new>

namespace {

ModelRunner::Result failure(const QString& model, const QString& why)
{
    return {QImage(), QStringLiteral("%1: %2").arg(model, why)};
}

// A missing buffer is reported with why, the reason predict() left; a failed conversion gets a
// reason of its own, since why is empty by then. Success carries an empty error, which ok()
// requires.
ModelRunner::Result fromBuffer(const std::optional<PixelBuffer>& buffer, const QString& model, const QString& why)
{
    if (!buffer)
        return failure(model, why);
    QImage image = buffer->toImage();
    if (image.isNull())
        return failure(model, QStringLiteral("the output could not be converted (out of memory?)"));
    return {image, QString()};
}

template <typename Model, typename Input>
ModelRunner::Result inpaintWith(const QImage& image, const QImage& mask)
{
    const QString name = QLatin1String(Model::resourceName);
    QString why;
    const auto input = Input::make(image, mask, &why);
    if (!input)
        return failure(name, why);
    // fromBuffer() takes why by reference, so it sees the text predict() writes even if the
    // arguments are evaluated in another order.
    return fromBuffer(Model::predict(*input, &why, image.size()), name, why);
}

template <typename Body>
ModelRunner::Result guarded(const char* model, Body body)
{
    // Allocation failures of huge images or OpenCV errors outside the network
    // itself end the run with a reason rather than taking the process down.
    try {
        // The OpenCV and allocation exceptions both derive from std::exception, so their handlers
        // must stay ahead of the general one to be reached.
        return body();
    } catch (const cv::Exception& e) {
        return failure(QLatin1String(model), QString::fromStdString(e.msg));
    } catch (const std::bad_alloc&) {
        return failure(QLatin1String(model), QStringLiteral("out of memory"));
    } catch (const std::exception& e) {
        return failure(QLatin1String(model), QString::fromUtf8(e.what()));
    }
}

}  // namespace

ModelRunner::Result ModelRunner::inpaint(InpaintingMode mode, const QImage& image, const QImage& mask)
{
    if (mode == InpaintingMode::cropROI)
        return guarded(EM_512_16::resourceName, [&] { return inpaintWith<EM_512_16, EM_512_16Input>(image, mask); });
    return guarded(EraseModel::resourceName, [&] { return inpaintWith<EraseModel, EraseModelInput>(image, mask); });
}

ModelRunner::Result ModelRunner::upscale(const QImage& patch, const QImage& coverage)
{
    // The coverage is processed inside the guarded body too, so an OpenCV error there also ends as
    // a failed result.
    return guarded(realesrgangeneral512::resourceName, [&] {
        const QString name = QLatin1String(realesrgangeneral512::resourceName);
        QString why;
        const auto input = realesrgangeneral512Input::make(patch, &why);
        if (!input)
            return failure(name, why);
        return fromBuffer(realesrgangeneral512::predict(*input, &why, neededArea(coverage)), name, why);
    });
}

PixelBuffer ModelRunner::neededArea(const QImage& coverage)
{
    if (coverage.isNull())
        return {};
    const int n = realesrgangeneral512::inputSize;
    const QImage gray = coverage.convertToFormat(QImage::Format_Grayscale8);
    if (gray.isNull())
        return {};
    // The view shares gray's pixels, so gray must outlive it. QImage may pad its rows, hence the
    // explicit step. The const_cast is only for cv::Mat's constructor; the dilation writes to a
    // separate matrix.
    const cv::Mat view(gray.height(), gray.width(), CV_8UC1, const_cast<uchar*>(gray.constBits()),
                       static_cast<size_t>(gray.bytesPerLine()));
    // Nearest sampling could step over a thin covered line; take the maximum
    // of each cell instead (dilate by the cell size, then sample).
    const int cellX = std::max(1, (gray.width() + n - 1) / n), cellY = std::max(1, (gray.height() + n - 1) / n);
    cv::Mat grown, area;
    // The cell size is rounded up: with n at 512, a coverage 2000 pixels wide gives (2000 + 511) /
    // 512 = 4. At 512 or fewer the cell is 1 and that axis is unchanged.
    cv::dilate(view, grown, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(cellX, cellY)));
    cv::resize(grown, area, cv::Size(n, n), 0, 0, cv::INTER_NEAREST);
    // The output is resampled back to the patch's size, so each kept pixel
    // reads a neighbourhood of about n / patch side network pixels.
    const int reach = std::min(64, (n + std::min(gray.width(), gray.height()) - 1)
                                       / std::max(1, std::min(gray.width(), gray.height())) + 2);
    // The shorter side has the larger stretch, so its reach serves both axes. For 300 x 200 it is
    // (512 + 199) / 200 + 2 = 5, a kernel of 11; the cap of 64 bounds the kernel for tiny patches.
    cv::dilate(area, area, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 2 * reach + 1)));
    return PixelBuffer(area, PixelFormat::OneComponent8);
}
