// The wrapper family and the facade the region worker and HD call: which
// model serves (installed network, built-in stand-in, or an error when a
// present network is broken), output sizes, and the search path.
#include "engine/fill/BuiltinFillModel.h"
#include "engine/models/BuiltinInpainter.h"
#include "engine/models/EM_512_16.h"
#include "engine/models/EraseModel.h"
#include "engine/models/ModelRunner.h"
#include "engine/models/realesrgangeneral512.h"
#include "ml/MlTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QStandardPaths>

#include <opencv2/imgproc.hpp>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

QImage selection(int w, int h, QRect white)
{
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::black);
    QPainter(&mask).fillRect(white, Qt::white);
    return mask;
}

// The built-in inpainter's "output" for `input` (A, R, G, B), told the
// picture's size when `source` is given; empty, and a failure, when it refused.
cv::Mat builtinOutput(const EM_512_16Input& input, QSize source = QSize())
{
    BuiltinInpainter model;
    if (source.isValid())
        model.setSourceSize(source);
    QString error;
    const auto out = model.prediction(input, &error);
    if (!out) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    return out->featureValueForName("output")->mat();
}

// The colour channels of an ARGB buffer: alpha is 255 in every output and
// would flatter a figure taken over all four.
cv::Mat rgbOf(const cv::Mat& argb)
{
    cv::Mat rgb(argb.size(), CV_8UC3);
    const int fromTo[] = {1, 0, 2, 1, 3, 2};
    cv::mixChannels(&argb, 1, &rgb, 1, fromTo, 3);
    return rgb;
}

struct Logged {
    ModelRunner::Result result;
    std::string log;
};

template <typename Run>
Logged logged(Run run)
{
    testing::internal::CaptureStdout();
    Logged out{run(), {}};
    out.log = testing::internal::GetCapturedStdout();
    return out;
}

}  // namespace

class ModelRunnerTest : public mltest::ModelFolder {};

TEST_F(ModelRunnerTest, InstalledInpaintingNetworksServeBothModes)
{
    install("identity_inpaint", "EM_512_16");
    install("identity_inpaint", "EraseModel");
    const QImage image = testsupport::patternImage(300, 200);
    const QImage mask = selection(300, 200, QRect(60, 40, 90, 80));
    const struct {
        InpaintingMode mode;
        int size;
    } cases[] = {{InpaintingMode::cropROI, 512}, {InpaintingMode::wholeImage, 768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const auto run = logged([&] { return ModelRunner::inpaint(c.mode, image, mask); });
        ASSERT_TRUE(run.result.ok()) << run.result.error.toStdString();
        EXPECT_EQ(run.result.image.size(), QSize(c.size, c.size));
        EXPECT_EQ(run.result.image.format(), QImage::Format_RGB32);
        EXPECT_EQ(run.log.find("built-in"), std::string::npos);
        // The identity network hands back the stretched image where nothing is selected.
        const cv::Mat want = PixelBuffer::fromImage(image, c.size, c.size, PixelFormat::ARGB32).mat();
        const cv::Mat got = mltest::argbOf(run.result.image);
        const cv::Rect corner(0, 0, c.size / 5, c.size / 5);
        EXPECT_EQ(mltest::maxDiff(got(corner), want(corner)), 0);
        EXPECT_EQ(got.at<cv::Vec4b>(c.size * 100 / 200, c.size * 105 / 300), cv::Vec4b(255, 0, 0, 0));
    }
}

TEST_F(ModelRunnerTest, WithoutAnInpaintingNetworkTheBuiltinFillServes)
{
    // A red photo with a blue object, the object selected.
    QImage image = testsupport::solidImage(300, 200, QColor(220, 30, 30));
    QPainter(&image).fillRect(QRect(120, 80, 40, 30), QColor(20, 20, 230));
    const QImage mask = selection(300, 200, QRect(110, 70, 60, 50));
    const auto run = logged([&] { return ModelRunner::inpaint(InpaintingMode::cropROI, image, mask); });
    ASSERT_TRUE(run.result.ok()) << run.result.error.toStdString();
    EXPECT_NE(run.log.find("EM_512_16.onnx not found"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("built-in fill model"), std::string::npos) << run.log;
    ASSERT_EQ(run.result.image.size(), QSize(512, 512));

    const auto input = EM_512_16Input::make(image, mask);
    ASSERT_TRUE(input);
    cv::Mat unselected;
    cv::threshold(input->mask.mat(), unselected, 0, 255, cv::THRESH_BINARY_INV);
    cv::Mat got = mltest::argbOf(run.result.image), diff;
    cv::absdiff(got, input->image.mat(), diff);
    cv::Mat changed;  // the largest channel difference of each pixel
    cv::reduce(diff.reshape(1, static_cast<int>(diff.total())), changed, 1, cv::REDUCE_MAX);
    changed = changed.reshape(1, diff.rows);
    EXPECT_EQ(cv::countNonZero(changed & unselected), 0) << "only selected pixels may change";
    const cv::Vec4b centre = got.at<cv::Vec4b>(95 * 512 / 200, 140 * 512 / 300);
    EXPECT_NEAR(centre[1], 220, 12);  // the blue object is gone
    EXPECT_NEAR(centre[3], 30, 12);
}

TEST(BuiltinInpainter, WorksAtThePicturesOwnAspectWithinThePixelBudget)
{
    const cv::Size buffer(512, 512);
    const struct {
        QSize source;
        cv::Size expected;
    } cases[] = {
        {QSize(), buffer},                             // unknown: as given
        {QSize(512, 512), buffer},                     // nothing to undo
        {QSize(511, 512), buffer},                     // within a pixel: resampling would only blur
        {QSize(300, 100), cv::Size(300, 100)},         // a small crop: its own pixels
        {QSize(4000, 1000), cv::Size(1024, 256)},      // a large one: the buffer's pixel count
        {QSize(4000, 10), cv::Size(4000, 16)},         // never thinner than a patch needs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.width());
        const cv::Size got = BuiltinInpainter::workingSize(buffer, c.source);
        EXPECT_NEAR(got.width, c.expected.width, 1);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

TEST(BuiltinInpainter, AStretchedPictureIsFilledAtItsOwnAspectAndTheRestKeptExact)
{
    // A periodic texture 256 x 64 stretched to the 512 x 512 buffer (2x
    // across, 8x down), told its size: the fill runs at 256 x 64 and comes
    // back stretched; the known pixels come back untouched.
    QImage picture(256, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            picture.setPixel(x, y, qRgb(128 + int(100 * std::sin(2 * M_PI * x / 12)),
                                        128 + int(100 * std::sin(2 * M_PI * y / 12)),
                                        128 + int(60 * std::sin(2 * M_PI * (x + y) / 12))));
    QImage mask(256, 64, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter(&mask).fillRect(QRect(110, 20, 30, 24), Qt::white);
    const auto input = EM_512_16Input::make(picture, mask);
    ASSERT_TRUE(input);
    cv::Mat hole;
    cv::threshold(input->mask.mat(), hole, 0, 255, cv::THRESH_BINARY);

    const cv::Mat got = builtinOutput(*input, picture.size());
    ASSERT_FALSE(got.empty());
    cv::Mat diff;
    cv::absdiff(got, input->image.mat(), diff);
    cv::Mat changed;  // the largest channel difference of each pixel
    cv::reduce(diff.reshape(1, static_cast<int>(diff.total())), changed, 1, cv::REDUCE_MAX);
    changed = changed.reshape(1, diff.rows);
    // The fill covers the selection and a few of the picture's pixels around
    // it (the object's soft edge); everything further out comes back exact.
    cv::Mat near;
    cv::resize(hole, near, cv::Size(picture.width(), picture.height()), 0, 0, cv::INTER_AREA);
    const int reach = BuiltinInpainter::kGrowPixels + 1;
    cv::dilate(near != 0, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1)));
    cv::resize(near, near, hole.size(), 0, 0, cv::INTER_LINEAR);
    EXPECT_EQ(cv::countNonZero(changed & (near == 0)), 0) << "pixels away from the selection changed";
    EXPECT_GT(cv::countNonZero(changed & ~hole), 0) << "the selection's edge was not filled";

    // The hole against the picture stretched the same way (no hole).
    QImage none(picture.size(), QImage::Format_Grayscale8);
    none.fill(0);
    const cv::Mat truth = EM_512_16Input::make(picture, none)->image.mat();
    const cv::Mat gotRgb = rgbOf(got), truthRgb = rgbOf(truth);
    // The texture continues (a smooth fill scores about 11 dB here); the
    // round trip through the picture's size costs a little against a fill in place.
    EXPECT_GE(testsupport::holePsnr(gotRgb, truthRgb, hole), 26.0);
}

// A small picture enlarged into the buffer: the caller shrinks the output back
// to the picture by area averaging. Enlarged and shrunk plainly, a fill of
// grass or gravel comes back softer than the photo around it, a smooth band
// where a stroke was; the grain in the stroke must match the grain beside it.
TEST(BuiltinInpainter, AnEnlargedPicturesFillKeepsItsGrainWhenShrunkBack)
{
    QImage picture(200, 150, QImage::Format_RGB32);
    cv::RNG rng(9);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int v = std::clamp(110 + int(rng.gaussian(30)), 0, 255);
            picture.setPixel(x, y, qRgb(v / 2, v, v * 2 / 3));
        }
    QImage mask(picture.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter(&mask).fillRect(QRect(20, 70, 160, 10), Qt::white);
    const auto input = EM_512_16Input::make(picture, mask);
    ASSERT_TRUE(input);
    const cv::Mat got = builtinOutput(*input, picture.size());
    ASSERT_FALSE(got.empty());
    cv::Mat back;
    cv::resize(rgbOf(got), back, cv::Size(picture.width(), picture.height()), 0, 0, cv::INTER_AREA);
    cv::Mat photo(back.size(), CV_8UC3);
    for (int y = 0; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x) {
            const QRgb c = picture.pixel(x, y);
            photo.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)));
        }
    // How far each pixel's green lies from its row neighbours'.
    auto grain = [](const cv::Mat& m, int y0, int y1) {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 30; x < 170; ++x) {
                sum += std::abs(2 * m.at<cv::Vec3b>(y, x)[1] - m.at<cv::Vec3b>(y, x - 1)[1] - m.at<cv::Vec3b>(y, x + 1)[1]);
                ++n;
            }
        return sum / n;
    };
    EXPECT_GE(grain(back, 72, 78), 0.9 * grain(photo, 50, 66)) << "the stroke came back smoother than the photo";
}

TEST(BuiltinInpainter, FillsAsTheFillModelDoesOnThePicturesOwnColours)
{
    // The fill weighs colours in Lab, so it must see red as red: the buffer's
    // channels handed over in the wrong order give a different fill.
    QImage picture(512, 512, QImage::Format_RGB32);
    cv::RNG rng(5);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            picture.setPixel(x, y, qRgb(std::min(255, 40 + x / 3 + rng.uniform(0, 60)), 90 + rng.uniform(0, 30),
                                        std::min(255, 200 - y / 4 + rng.uniform(0, 50))));
    QImage mask(512, 512, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter(&mask).fillRect(QRect(200, 180, 90, 70), Qt::white);
    const auto input = EM_512_16Input::make(picture, mask);
    ASSERT_TRUE(input);

    const cv::Mat got = builtinOutput(*input);
    ASSERT_FALSE(got.empty());

    cv::Mat bgr(got.size(), CV_8UC3), gotBgr(got.size(), CV_8UC3), hole;
    const int argbToBgr[] = {3, 0, 2, 1, 1, 2};
    cv::mixChannels(&input->image.mat(), 1, &bgr, 1, argbToBgr, 3);
    cv::mixChannels(&got, 1, &gotBgr, 1, argbToBgr, 3);
    cv::threshold(input->mask.mat(), hole, 0, 255, cv::THRESH_BINARY);
    const int r = BuiltinInpainter::kGrowPixels;
    cv::dilate(hole, hole, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1)));
    const cv::Mat expected = BuiltinFillModel::complete(bgr, hole);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(cv::norm(gotBgr, expected, cv::NORM_INF), 0.0);
}

TEST(BuiltinInpainter, AnObjectsSoftEdgeLeftOutsideTheSelectionIsNotCarriedIntoTheFill)
{
    // A dark disc on a light grainy wall, drawn with a soft edge; the
    // selection covers the disc but not the outer part of its edge, as a
    // hand-drawn selection does. That grey ring must not come back as a dark
    // ghost of the disc inside the fill.
    cv::Mat bgr(512, 512, CV_8UC3);
    cv::RNG rng(9);
    rng.fill(bgr, cv::RNG::UNIFORM, cv::Scalar::all(190), cv::Scalar::all(215));
    cv::Mat disc(bgr.size(), CV_32F, cv::Scalar(0));
    cv::circle(disc, cv::Point(256, 256), 60, cv::Scalar(1), cv::FILLED);
    cv::GaussianBlur(disc, disc, cv::Size(), 1.5);
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x) {
            const float k = disc.at<float>(y, x);
            cv::Vec3b& p = bgr.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c)
                p[c] = cv::saturate_cast<uchar>(p[c] * (1 - k) + 30 * k);
        }
    QImage picture(512, 512, QImage::Format_RGB32);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
            picture.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    QImage mask(512, 512, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(256, 256), 59, 59);
    }
    const auto input = EM_512_16Input::make(picture, mask);
    ASSERT_TRUE(input);

    const cv::Mat got = builtinOutput(*input);
    ASSERT_FALSE(got.empty());
    int dark = 0, n = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            if (std::hypot(x - 256, y - 256) > 59)
                continue;
            ++n;
            dark += got.at<cv::Vec4b>(y, x)[2] < 170;
        }
    ASSERT_GT(n, 10000);
    EXPECT_LT(dark, n / 100) << dark << " of " << n << " pixels inside are dark";
}

TEST(BuiltinInpainter, ADustMasksSpecksAreFilledAsMarked)
{
    // 2,000 specks of a pixel or two on a grainy ramp, as a dust mask marks
    // them. Each is filled on its own, from the grain right around it; grown
    // like an object's selection, every speck came back as a disc of copied
    // grain several times its size.
    cv::Mat bgr(512, 512, CV_8UC3);
    cv::RNG rng(11);
    rng.fill(bgr, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(24));
    QImage picture(512, 512, QImage::Format_RGB32), mask(512, 512, QImage::Format_Grayscale8);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const cv::Vec3b g = bgr.at<cv::Vec3b>(y, x);
            picture.setPixel(x, y, qRgb(60 + x / 4 + g[2], 80 + y / 4 + g[1], 120 + g[0]));
        }
    mask.fill(0);
    cv::Mat marked(512, 512, CV_8UC1, cv::Scalar(0));
    for (int i = 0; i < 2000; ++i) {
        const cv::Point at(rng.uniform(0, 511), rng.uniform(0, 511));
        marked(cv::Rect(at, cv::Size(rng.uniform(1, 3), rng.uniform(1, 3))) & cv::Rect(0, 0, 512, 512)).setTo(255);
    }
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            mask.setPixel(x, y, marked.at<uchar>(y, x));
    const auto input = EM_512_16Input::make(picture, mask);
    ASSERT_TRUE(input);
    const cv::Mat got = builtinOutput(*input);
    ASSERT_FALSE(got.empty());

    cv::Mat diff, changed;
    cv::absdiff(got, input->image.mat(), diff);
    cv::reduce(diff.reshape(1, static_cast<int>(diff.total())), changed, 1, cv::REDUCE_MAX);
    changed = changed.reshape(1, diff.rows) != 0;
    EXPECT_EQ(cv::countNonZero(changed & (marked == 0)), 0) << "pixels beside the specks changed";
    EXPECT_GT(cv::countNonZero(changed & marked), cv::countNonZero(marked) / 2) << "the specks were not filled";
    // The grain spans 24 levels: a speck filled from right around it stays
    // within it.
    EXPECT_GE(testsupport::holePsnr(rgbOf(got), rgbOf(input->image.mat()), marked), 27.0);
}

TEST(BuiltinInpainter, FineDetailSurvivesTheWayThroughTheBuffer)
{
    // A fine texture (stripes 3 pixels apart down the picture) enlarged into
    // the 512 x 512 buffer. The fill works at the picture's own size: the
    // buffer sampled back on the picture's grid keeps the texture's contrast,
    // where averaging it down washed out what the fill then copied into the hole.
    QImage picture(256, 160, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(128 + int(90 * std::sin(2 * M_PI * x / 5)),
                                        128 + int(90 * std::sin(2 * M_PI * y / 3)), 128));
    QImage mask(picture.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter(&mask).fillRect(QRect(110, 60, 30, 30), Qt::white);
    const auto input = EM_512_16Input::make(picture, mask);
    ASSERT_TRUE(input);
    const cv::Mat argb = builtinOutput(*input, picture.size());
    ASSERT_FALSE(argb.empty());

    // Back at the picture's size, the hole's texture against the picture's own.
    cv::Mat back;
    cv::resize(argb, back, cv::Size(picture.width(), picture.height()), 0, 0, cv::INTER_AREA);
    // The stripes' strength: the spread of the green channel over the middle
    // of the hole, against the picture's own.
    cv::Mat green, originalGreen;
    cv::extractChannel(back, green, 2);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()), rgb.bytesPerLine());
    cv::extractChannel(view, originalGreen, 1);
    const cv::Rect middle(116, 66, 18, 18);
    cv::Scalar mean, filledSpread, originalSpread;
    cv::meanStdDev(green(middle), mean, filledSpread);
    cv::meanStdDev(originalGreen(middle), mean, originalSpread);
    const double filled = filledSpread[0], original = originalSpread[0];
    // Averaged down, the hole kept under 60% of the stripes' spread.
    EXPECT_GE(filled, 0.7 * original) << "the texture in the hole lost its contrast";
}

TEST_F(ModelRunnerTest, AllBlackMaskStillRuns)
{
    const QImage image = testsupport::patternImage(300, 200);
    const auto run = logged([&] { return ModelRunner::inpaint(InpaintingMode::wholeImage, image, selection(300, 200, {})); });
    ASSERT_TRUE(run.result.ok()) << run.result.error.toStdString();
    EXPECT_EQ(mltest::maxDiff(mltest::argbOf(run.result.image),
                              PixelBuffer::fromImage(image, 768, 768, PixelFormat::ARGB32).mat()), 0);
}

TEST_F(ModelRunnerTest, InstalledSuperResolutionNetworkServesHd)
{
    install("nearest_x2", "realesrgangeneral512");
    const QImage patch = testsupport::patternImage(100, 60);
    const auto run = logged([&] { return ModelRunner::upscale(patch); });
    ASSERT_TRUE(run.result.ok()) << run.result.error.toStdString();
    EXPECT_EQ(run.log.find("built-in"), std::string::npos);
    ASSERT_EQ(run.result.image.size(), QSize(1024, 1024));
    cv::Mat want;
    cv::resize(PixelBuffer::fromImage(patch, 512, 512, PixelFormat::ARGB32).mat(), want, cv::Size(1024, 1024), 0, 0,
               cv::INTER_NEAREST);
    EXPECT_EQ(mltest::maxDiff(mltest::argbOf(run.result.image), want), 0);
}

TEST_F(ModelRunnerTest, WithoutASuperResolutionNetworkTheBuiltinEnhancerServes)
{
    const QImage patch = testsupport::patternImage(100, 60);
    const auto run = logged([&] { return ModelRunner::upscale(patch); });
    ASSERT_TRUE(run.result.ok()) << run.result.error.toStdString();
    EXPECT_NE(run.log.find("realesrgangeneral512.onnx not found"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("built-in enhancer"), std::string::npos) << run.log;
    ASSERT_EQ(run.result.image.size(), QSize(1024, 1024));
    // Close to a bicubic doubling (it only sharpens), and opaque.
    cv::Mat cubic;
    cv::resize(PixelBuffer::fromImage(patch, 512, 512, PixelFormat::ARGB32).mat(), cubic, cv::Size(1024, 1024), 0, 0,
               cv::INTER_CUBIC);
    const cv::Mat got = mltest::argbOf(run.result.image);
    EXPECT_LT(cv::norm(got, cubic, cv::NORM_L1) / static_cast<double>(got.total() * 3), 6.0);
}

TEST(ModelRunnerNeededArea, CoversEveryUsedPixelWithTheResamplingReach)
{
    EXPECT_TRUE(ModelRunner::neededArea(QImage()).isNull());

    // A one-pixel line across a wide patch falls between nearest samples of
    // a plain resize; it must still be needed, and nothing far from it.
    QImage line(2000, 1000, QImage::Format_Grayscale8);
    line.fill(0);
    for (int x = 0; x < 2000; ++x)
        line.scanLine(501)[x] = 40;
    const PixelBuffer area = ModelRunner::neededArea(line);
    ASSERT_EQ(area.width(), 512);
    ASSERT_EQ(area.height(), 512);
    const cv::Mat a = area.mat();
    EXPECT_EQ(cv::countNonZero(a.row(256)), 512);
    EXPECT_GT(a.at<uchar>(256 + 2, 10), 0);  // within the reach of the resampling
    EXPECT_EQ(cv::countNonZero(a(cv::Rect(0, 0, 512, 200))), 0);
    EXPECT_EQ(cv::countNonZero(a(cv::Rect(0, 320, 512, 192))), 0);

    QImage none(300, 200, QImage::Format_Grayscale8);
    none.fill(0);
    EXPECT_EQ(cv::countNonZero(ModelRunner::neededArea(none).mat()), 0);
}

TEST_F(ModelRunnerTest, ABrokenInstalledNetworkIsAnErrorNotAFallback)
{
    write("EM_512_16.onnx", QByteArray(500, '\x01'));
    write("EM_512_16.json", read(mltest::testModel("identity_inpaint.json")));
    install("wrong_tensors", "realesrgangeneral512");
    const QImage image = testsupport::patternImage(40, 30);

    const auto inpaint = logged([&] { return ModelRunner::inpaint(InpaintingMode::cropROI, image, image); });
    EXPECT_FALSE(inpaint.result.ok());
    EXPECT_TRUE(inpaint.result.image.isNull());
    EXPECT_TRUE(inpaint.result.error.startsWith("EM_512_16: ")) << inpaint.result.error.toStdString();
    EXPECT_TRUE(inpaint.result.error.contains("could not be loaded")) << inpaint.result.error.toStdString();

    const auto hd = logged([&] { return ModelRunner::upscale(image); });
    EXPECT_FALSE(hd.result.ok());
    EXPECT_TRUE(hd.result.error.contains("no input tensor")) << hd.result.error.toStdString();
    EXPECT_EQ(inpaint.log.find("built-in"), std::string::npos);
    EXPECT_EQ(hd.log.find("built-in"), std::string::npos);
}

TEST_F(ModelRunnerTest, EmptyImagesGiveErrors)
{
    const QImage image = testsupport::patternImage(40, 30);
    const ModelRunner::Result runs[] = {
        logged([&] { return ModelRunner::inpaint(InpaintingMode::cropROI, QImage(), image); }).result,
        logged([&] { return ModelRunner::inpaint(InpaintingMode::wholeImage, image, QImage()); }).result,
        logged([&] { return ModelRunner::upscale(QImage()); }).result,
    };
    for (const auto& r : runs) {
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.isEmpty());
    }
}

TEST_F(ModelRunnerTest, WrapperOutputsAnswerOnlyTheirFeatures)
{
    install("identity_inpaint", "EraseModel");
    QString error;
    const auto model = EraseModel::load(&error);
    ASSERT_TRUE(model) << error.toStdString();
    const auto input = EraseModelInput::make(testsupport::patternImage(30, 20), selection(30, 20, {}));
    ASSERT_TRUE(input);
    const auto out = model->prediction(*input, &error);
    ASSERT_TRUE(out) << error.toStdString();
    EXPECT_EQ(out->featureNames(), QSet<QString>({"output"}));
    EXPECT_TRUE(out->output());
    EXPECT_FALSE(out->featureValueForName("activation_out"));
    EXPECT_FALSE(out->featureValueForName("image"));
}

TEST(ModelSearchPathTest, EnvironmentFoldersComeFirstThenUserInstallAndBuild)
{
    QTemporaryDir a, b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    const QByteArray saved = qgetenv("QUILLMO_MODELS");
    qputenv("QUILLMO_MODELS", (a.path() + QDir::listSeparator() + b.path()).toUtf8());
    ModelSearchPath::setDirectories({});
    const QStringList dirs = ModelSearchPath::directories();
    const QStringList expected{a.path(), b.path(),
                               QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quillmo/models",
                               QUILLMO_INSTALL_MODEL_DIR, QUILLMO_BUILD_MODEL_DIR};
    EXPECT_EQ(dirs, expected);

    QFile(b.filePath("net.onnx")).open(QIODevice::WriteOnly);
    EXPECT_EQ(ModelSearchPath::locate("net"), b.filePath("net.onnx"));
    QFile(a.filePath("net.onnx")).open(QIODevice::WriteOnly);
    EXPECT_EQ(ModelSearchPath::locate("net"), a.filePath("net.onnx"));
    EXPECT_EQ(ModelSearchPath::locate("absent"), QString());
    QDir(a.path()).mkdir("sub");
    QFile(a.filePath("sub/x.onnx")).open(QIODevice::WriteOnly);
    EXPECT_EQ(ModelSearchPath::locate("sub/x"), QString());  // names never reach outside the folders
    EXPECT_EQ(ModelSearchPath::locate("../x"), QString());

    if (saved.isNull())
        qunsetenv("QUILLMO_MODELS");
    else
        qputenv("QUILLMO_MODELS", saved);
}

TEST(RealSuperResolution, UpscalesCloseToBicubicWithTheRightColours)
{
    const QString dir = QStringLiteral(QUILLMO_BUILD_MODEL_DIR);
    if (!QFile::exists(dir + "/realesrgangeneral512.onnx"))
        GTEST_SKIP() << "tools/fetch-models.sh has not installed the network into " << dir.toStdString();
    ModelSearchPath::setDirectories({dir});
    // A smooth colour field: a good network stays near bicubic on it, and a
    // channel or range mistake would not.
    QImage patch(128, 128, QImage::Format_RGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            patch.setPixel(x, y, qRgb(40 + x, 200 - y, 60 + (x + y) / 3));
    const auto run = ModelRunner::upscale(patch);
    ModelSearchPath::setDirectories({});
    ASSERT_TRUE(run.ok()) << run.error.toStdString();
    ASSERT_EQ(run.image.size(), QSize(1024, 1024));
    cv::Mat cubic;
    cv::resize(PixelBuffer::fromImage(patch, 512, 512, PixelFormat::ARGB32).mat(), cubic, cv::Size(1024, 1024), 0, 0,
               cv::INTER_CUBIC);
    const cv::Mat got = mltest::argbOf(run.image);
    const cv::Rect inner(16, 16, 992, 992);
    EXPECT_LT(cv::norm(got(inner), cubic(inner), cv::NORM_L1) / (inner.area() * 3.0), 3.0);
}
