#include "support/TestSupport.h"

#include "engine/PatchCompositor.h"
#include "engine/RegionWorker.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace {

// A stand-in network that records what it was given and answers with a
// flat colour (or, when asked, with the image it was shown) at the network's
// own square size.
struct FakeNetwork {
    struct Call {
        InpaintingMode mode;
        QSize image, mask;
    };
    std::mutex mutex;
    QList<Call> calls;
    bool echo = false;
    QString error;

    static constexpr QRgb kFill = 0xff20c040;

    ModelRunner::Result operator()(InpaintingMode mode, const QImage& image, const QImage& mask)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.append({mode, image.size(), mask.size()});
        if (!error.isEmpty())
            return {QImage(), error};
        const int side = mode == InpaintingMode::cropROI ? 512 : 768;
        if (echo)
            return {image.convertToFormat(QImage::Format_RGB32).scaled(side, side, Qt::IgnoreAspectRatio,
                                                                       Qt::SmoothTransformation), {}};
        QImage out(side, side, QImage::Format_RGB32);
        out.fill(kFill);
        return {out, {}};
    }
};

RegionWorker workerWith(const std::shared_ptr<FakeNetwork>& net)
{
    return RegionWorker([net](InpaintingMode m, const QImage& i, const QImage& k) { return (*net)(m, i, k); });
}

// Opaque black with a white rectangle (the selection), at the given scale.
QImage maskWith(QSize pixels, QRect white, double scale = 1.0)
{
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::black);
    QPainter(&mask).fillRect(white, Qt::white);
    mask.setDevicePixelRatio(scale);
    return mask;
}

// A smooth image: resampling it there and back changes it by little, so a
// patch that lands in the wrong place shows.
QImage smoothImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) * 127 / (w + h)));
    return img;
}

// Pixels of `a` and `b` that differ, outside `keepOut`.
int differencesOutside(const QImage& a, const QImage& b, const QRect& keepOut)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!keepOut.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

const QRectF kA(0.25, 0.25, 0.5, 0.5);
const QRectF kB(0.3, 0.3, 0.4, 0.4);
// Inside B's (300, 240, 400, 320) with room for the feathered rim.
const QRect kSelection(360, 300, 280, 200);

class WorkedExample : public ::testing::TestWithParam<InpaintingMode> {};

// The worked example: 1000 x 800 at scale 1, C = (250, 200, 500, 400),
// R = (300, 240, 400, 320). Exact compare outside the selection's rim,
// exact network colour on the selection.
TEST_P(WorkedExample, WritesTheNetworkOnlyOverTheSelectionInsideR)
{
    const InpaintingMode mode = GetParam();
    auto net = std::make_shared<FakeNetwork>();
    const QImage input = testsupport::patternImage(1000, 800);
    const RegionRequest request{maskWith({1000, 800}, kSelection), input, kA, kB, mode};

    const RegionResult result = workerWith(net)(request);

    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(net->calls.size(), 1);
    EXPECT_EQ(net->calls[0].mode, mode);
    const QSize seen = mode == InpaintingMode::cropROI ? QSize(500, 400) : QSize(1000, 800);
    EXPECT_EQ(net->calls[0].image, seen);
    EXPECT_EQ(net->calls[0].mask, seen);

    EXPECT_EQ(result.composite.size(), input.size());
    EXPECT_EQ(result.composite.devicePixelRatio(), 1.0);
    EXPECT_EQ(result.mergeRect, QRectF(300, 240, 400, 320));
    const QRect r(300, 240, 400, 320);

    // Outside R nothing changes; inside R only the selection and its rim
    // (grow 2 + feather 3 pixels at this mask resolution) may.
    EXPECT_EQ(differencesOutside(result.composite, input, r), 0);
    const int rim = int(std::ceil(PatchCompositor::kGrowMaskPixels + PatchCompositor::kFeatherMaskPixels)) + 1;
    EXPECT_EQ(differencesOutside(result.composite, input, kSelection.adjusted(-rim, -rim, rim, rim)), 0);
    for (QPoint p : {kSelection.topLeft(), kSelection.center(), kSelection.bottomRight()})
        EXPECT_EQ(result.composite.pixel(p), FakeNetwork::kFill) << p.x() << "," << p.y();

    // The patch is what was written under R, with its coverage.
    EXPECT_EQ(result.patch.size(), r.size());
    EXPECT_EQ(result.patch.devicePixelRatio(), 1.0);
    EXPECT_EQ(result.patch, result.composite.copy(r));
    ASSERT_EQ(result.patchMask.size(), r.size());
    EXPECT_EQ(qGray(result.patchMask.pixel(kSelection.center() - r.topLeft())), 255);
    EXPECT_EQ(qGray(result.patchMask.pixel(0, 0)), 0);
}

// Where the network's output lands: a network that answers with what it saw
// must leave R close to the photo, in both modes.
TEST_P(WorkedExample, PutsTheOutputBackWhereItWasTaken)
{
    auto net = std::make_shared<FakeNetwork>();
    net->echo = true;
    const QImage input = smoothImage(1000, 800);
    const RegionRequest request{maskWith({1000, 800}, kSelection), input, kA, kB, GetParam()};

    const RegionResult result = workerWith(net)(request);

    ASSERT_TRUE(result.ok());
    // Tolerance: 3 levels per channel on average over the selection (two
    // resamplings of a smooth gradient); an offset of even 10 pixels is ~10x that.
    double sum = 0;
    for (int y = kSelection.top(); y <= kSelection.bottom(); ++y)
        for (int x = kSelection.left(); x <= kSelection.right(); ++x) {
            const QRgb a = result.composite.pixel(x, y), b = input.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    EXPECT_LT(sum / (3.0 * kSelection.width() * kSelection.height()), 3.0);
}

INSTANTIATE_TEST_SUITE_P(BothModes, WorkedExample,
                         ::testing::Values(InpaintingMode::cropROI, InpaintingMode::wholeImage));

// A photo at scale 2 and a mask of another size (the overlay at scale 1):
// geometry in points, composite at the photo's own scale.
TEST(RegionWorker, WorksInPointsAndKeepsThePhotosScale)
{
    auto net = std::make_shared<FakeNetwork>();
    QImage input = testsupport::patternImage(500, 400, 2.0);  // 250 x 200 points
    const RegionRequest request{maskWith({250, 200}, QRect(90, 70, 70, 50)), input, kA, kB, InpaintingMode::cropROI};

    const RegionResult result = workerWith(net)(request);

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(net->calls[0].image, QSize(250, 200));  // C = (62.5, 50, 125, 100) points
    EXPECT_EQ(net->calls[0].mask, QSize(126, 100));  // 62.5 .. 187.5, rounded outward
    EXPECT_EQ(result.composite.size(), QSize(500, 400));
    EXPECT_EQ(result.composite.devicePixelRatio(), 2.0);
    EXPECT_EQ(result.mergeRect, QRectF(75, 60, 100, 80));
    EXPECT_EQ(result.patch.size(), QSize(200, 160));
    EXPECT_EQ(result.patch.devicePixelRatio(), 2.0);
    EXPECT_EQ(differencesOutside(result.composite, input, QRect(150, 120, 200, 160)), 0);
    EXPECT_EQ(result.composite.pixel(250, 190), FakeNetwork::kFill);
}

TEST(RegionWorker, EmptyRectanglesEndTheRunWithoutAResult)
{
    struct Case {
        const char* name;
        QRectF a, b;
        InpaintingMode mode;
        bool ok;
        int networkCalls;
    };
    const Case cases[] = {
        {"B zero width, crop", kA, {0.3, 0.3, 0, 0.4}, InpaintingMode::cropROI, false, 1},
        {"B zero width, whole", kA, {0.3, 0.3, 0, 0.4}, InpaintingMode::wholeImage, false, 1},
        {"A zero height, crop", {0.25, 0.25, 0.5, 0}, kB, InpaintingMode::cropROI, false, 0},
        {"A zero height, whole (A unused)", {0.25, 0.25, 0.5, 0}, kB, InpaintingMode::wholeImage, true, 1},
        {"B outside the photo", kA, {1.5, 1.5, 0.2, 0.2}, InpaintingMode::wholeImage, false, 1},
    };
    const QImage input = testsupport::patternImage(200, 160);
    const QImage mask = maskWith({200, 160}, QRect(70, 60, 60, 40));
    for (const Case& c : cases) {
        auto net = std::make_shared<FakeNetwork>();
        const RegionResult result = workerWith(net)(RegionRequest{mask, input, c.a, c.b, c.mode});
        EXPECT_EQ(result.ok(), c.ok) << c.name;
        EXPECT_EQ(net->calls.size(), c.networkCalls) << c.name;
        if (!c.ok) {
            EXPECT_FALSE(result.error.isEmpty()) << c.name;
            EXPECT_TRUE(result.composite.isNull() && result.patch.isNull()) << c.name;
        }
    }
}

TEST(RegionWorker, NetworkErrorsAndMissingInputsFailWithAReason)
{
    auto net = std::make_shared<FakeNetwork>();
    net->error = QStringLiteral("EM_512_16: model file is corrupt");
    const QImage input = testsupport::patternImage(200, 160);
    const QImage mask = maskWith({200, 160}, QRect(70, 60, 60, 40));

    const RegionResult broken = workerWith(net)(RegionRequest{mask, input, kA, kB, InpaintingMode::cropROI});
    EXPECT_FALSE(broken.ok());
    EXPECT_TRUE(broken.error.contains(net->error)) << broken.error.toStdString();

    net->error.clear();
    EXPECT_FALSE(workerWith(net)(RegionRequest{mask, QImage(), kA, kB, InpaintingMode::cropROI}).ok());
    EXPECT_FALSE(workerWith(net)(RegionRequest{QImage(), input, kA, kB, InpaintingMode::cropROI}).ok());
}

// The installed models (the built-in fill when none is installed) end to end.
TEST(RegionWorker, RealModelLeavesEverythingAwayFromTheSelectionExact)
{
    const QImage input = testsupport::patternImage(320, 240);
    const QRect hole(140, 100, 40, 30);
    const QImage mask = maskWith({320, 240}, hole);
    for (InpaintingMode mode : {InpaintingMode::cropROI, InpaintingMode::wholeImage}) {
        const RegionResult result = RegionWorker()(RegionRequest{mask, input, kA, kB, mode});
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(differencesOutside(result.composite, input, hole.adjusted(-6, -6, 6, 6)), 0);
        EXPECT_NE(result.composite.copy(hole), input.copy(hole));
    }
}

TEST(RegionWorker, ModeComesFromTheMemoryThreshold)
{
    EXPECT_EQ(RegionWorker::chooseMode(3'500'000'000ULL), InpaintingMode::wholeImage);
    EXPECT_EQ(RegionWorker::chooseMode(3'499'999'999ULL), InpaintingMode::cropROI);
    EXPECT_EQ(RegionWorker::chooseMode(0), InpaintingMode::cropROI);
}

TEST(RegionWorker, CropImageRoundsOutwardAndClips)
{
    struct Case {
        QRectF points;
        QRect pixels;  // empty = no result
    };
    const Case cases[] = {
        {{10, 5, 20, 10}, {20, 10, 40, 20}},
        {{10.3, 5.2, 4.1, 3.0}, {20, 10, 9, 7}},     // 20.6..28.8 x 10.4..16.4, outward
        {{45, 35, 10, 10}, {90, 70, 10, 10}},        // clipped at the right and bottom
        {{-5, -5, 10, 10}, {0, 0, 10, 10}},          // and at the left and top
        {{60, 10, 5, 5}, {}},                        // wholly outside
        {{10, 10, 0, 5}, {}},
    };
    const QImage image = testsupport::patternImage(100, 80, 2.0);  // 50 x 40 points
    for (const Case& c : cases) {
        QRect px;
        const QImage cut = RegionWorker::cropImage(image, c.points, &px);
        if (c.pixels.isEmpty()) {
            EXPECT_TRUE(cut.isNull());
            continue;
        }
        ASSERT_FALSE(cut.isNull());
        EXPECT_EQ(px, c.pixels);
        EXPECT_EQ(cut.devicePixelRatio(), 2.0);
        EXPECT_EQ(cut, image.copy(c.pixels));
    }
    EXPECT_TRUE(RegionWorker::cropImage(QImage(), {0, 0, 1, 1}).isNull());
}

}  // namespace
