// The ONNX runner on the committed tiny networks: tensor layout and card
// mapping in both directions, and a clear error for every way a model or
// its input can be wrong.
#include "ml/MlTestSupport.h"
#include "platform/ml/OnnxModel.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

// The matrix starts black and only the rectangle turns white, so an empty cv::Rect() gives a mask
// that marks nothing. Width comes first here, while cv::Mat takes rows first.
PixelBuffer maskBuffer(int w, int h, cv::Rect white)
{
    cv::Mat m(h, w, CV_8UC1, cv::Scalar(0));
    // Indexing with a rectangle gives a view on the same pixels, so setTo writes into m itself.
    // The rectangle must lie inside the w x h area, or OpenCV throws.
    m(white).setTo(255);
    return PixelBuffer(m, PixelFormat::OneComponent8);
}

// The keys must equal the "feature" names in the model's card, since the runner looks up its
// inputs by them.
DictionaryFeatureProvider inpaintInput(const PixelBuffer& image, const PixelBuffer& mask)
{
    DictionaryFeatureProvider in;
    in.setValue("image", image);
    in.setValue("mask", mask);
    return in;
}

}  // namespace

TEST(OnnxModel, InpaintingNetworkSeesTheImageAndMaskTheCardDescribes)
{
    QString error;
    auto model = OnnxModel::load(mltest::testModel("identity_inpaint.onnx"), &error);
    ASSERT_TRUE(model) << error.toStdString();
    const PixelBuffer image(mltest::argbOf(testsupport::patternImage(64, 48)), PixelFormat::ARGB32);
    const cv::Rect hole(10, 5, 20, 30);
    const auto out = model->prediction(inpaintInput(image, maskBuffer(64, 48, hole)), &error);
    ASSERT_TRUE(out) << error.toStdString();
    // The whole set is compared, so a surplus output would fail as well as a missing one.
    EXPECT_EQ(out->featureNames(), QSet<QString>({"output"}));
    const auto result = out->featureValueForName("output");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->format(), PixelFormat::ARGB32);
    // The network computes relu(image - mask): exact outside the hole
    // (the 0..1 round trip loses nothing), black and opaque inside it.
    cv::Mat expected = image.mat().clone();
    // Bytes lie in the order A, R, G, B, so this scalar is alpha 255 with all colours zero. The
    // hole covers columns 10 to 29 and rows 5 to 34.
    expected(hole).setTo(cv::Scalar(255, 0, 0, 0));
    EXPECT_EQ(mltest::maxDiff(result->mat(), expected), 0);
}

TEST(OnnxModel, ChannelOrderAndScaleFollowTheCard)
{
    // nearest_x2 swaps its first and last channels and its card declares BGR
    // in, RGB out: colours survive only if both conversions honour the card.
    QString error;
    auto model = OnnxModel::load(mltest::testModel("nearest_x2.onnx"), &error);
    ASSERT_TRUE(model) << error.toStdString();
    // This network takes 512 x 512 only; WrongInputsGiveErrors feeds it 256 x 256 and expects a
    // refusal.
    const PixelBuffer image(mltest::argbOf(testsupport::patternImage(512, 512)), PixelFormat::ARGB32);
    DictionaryFeatureProvider in;
    in.setValue("input", image);
    const auto out = model->prediction(in, &error);
    ASSERT_TRUE(out) << error.toStdString();
    const auto result = out->featureValueForName("activation_out");
    ASSERT_TRUE(result);
    cv::Mat expected;
    // Doubling with nearest neighbour copies each pixel into a 2 x 2 block without mixing values,
    // which is why the comparison can demand a difference of zero.
    cv::resize(image.mat(), expected, cv::Size(1024, 1024), 0, 0, cv::INTER_NEAREST);
    EXPECT_EQ(mltest::maxDiff(result->mat(), expected), 0);
    EXPECT_FALSE(out->featureValueForName("output"));
}

TEST(OnnxModel, TilesWithTheirMarginGiveTheWholeRunsResult)
{
    // smooth_x2 reads 2 px around each pixel; 70 x 45 in tiles of 16 has
    // short tiles on the right and bottom edges and interior seams everywhere.
    QString error;
    auto model = OnnxModel::load(mltest::testModel("smooth_x2.onnx"), &error);
    ASSERT_TRUE(model) << error.toStdString();
    DictionaryFeatureProvider in;
    in.setValue("input", PixelBuffer(mltest::argbOf(testsupport::patternImage(70, 45)), PixelFormat::ARGB32));
    // The tile size stays set in the model between calls, so each run sets its own; 0 means one
    // run over the whole image. ASSERT macros need a void function, so a failed prediction is
    // noted with EXPECT and gives an empty matrix, which the size check further down stops on.
    auto run = [&](int tile) {
        model->setTileSize(tile);
        const auto out = model->prediction(in, &error);
        EXPECT_TRUE(out) << error.toStdString();
        return out ? out->featureValueForName("activation_out")->mat() : cv::Mat();
    };
    const cv::Mat whole = run(0);
    EXPECT_EQ(model->tilesRun(), 0);
    const cv::Mat tiled = run(16);
    // 70 / 16 rounds up to 5 columns, the last 6 px wide, and 45 / 16 rounds up to 3 rows, the
    // last 13 px high.
    EXPECT_EQ(model->tilesRun(), 5 * 3);
    ASSERT_EQ(tiled.size(), cv::Size(140, 90));
    EXPECT_LE(mltest::maxDiff(tiled, whole), 1);
    // A margin too small would show at the seams: the blur is far from identity.
    EXPECT_GT(mltest::maxDiff(whole(cv::Rect(0, 0, 140, 90)), [&] {
        cv::Mat up;
        cv::resize(in.featureValueForName("input")->mat(), up, cv::Size(140, 90), 0, 0, cv::INTER_NEAREST);
        return up;
    }()), 10);
}

TEST(OnnxModel, TilesOutsideTheNeededAreaAreResampledNotRun)
{
    QString error;
    auto model = OnnxModel::load(mltest::testModel("smooth_x2.onnx"), &error);
    ASSERT_TRUE(model) << error.toStdString();
    const PixelBuffer image(mltest::argbOf(testsupport::patternImage(64, 64)), PixelFormat::ARGB32);
    DictionaryFeatureProvider in;
    in.setValue("input", image);
    // The reference run comes before any needed area is set, because that setting, like the tile
    // size, persists in the model.
    model->setTileSize(0);
    const auto whole = model->prediction(in, &error);
    ASSERT_TRUE(whole) << error.toStdString();

    // One needed pixel in the tile at (16, 16): only that tile runs.
    model->setTileSize(16);
    // 20 / 16 and 30 / 16 both give 1, hence the tile at (16, 16), one of 4 x 4. Row 30 also lies
    // within the 2 px that the tile starting at row 32 reads around itself, so a count of one
    // shows that a needed pixel in a neighbour's margin does not make the neighbour run.
    model->setNeededArea(maskBuffer(64, 64, cv::Rect(20, 30, 1, 1)));
    const auto part = model->prediction(in, &error);
    ASSERT_TRUE(part) << error.toStdString();
    EXPECT_EQ(model->tilesRun(), 1);
    EXPECT_EQ(model->tilesSkipped(), 15);
    const cv::Mat got = part->featureValueForName("activation_out")->mat();
    const cv::Mat full = whole->featureValueForName("activation_out")->mat();
    // The tile at (16, 16) of side 16, doubled by the network's scale.
    const cv::Rect ran(32, 32, 32, 32);
    EXPECT_LE(mltest::maxDiff(got(ran), full(ran)), 1);
    cv::Mat resampled;
    // The expected patch is enlarged from the tile's own 16 x 16 pixels, with nothing taken from
    // its neighbours, and has to match exactly.
    cv::resize(image.mat()(cv::Rect(0, 0, 16, 16)), resampled, cv::Size(32, 32), 0, 0, cv::INTER_LINEAR);
    EXPECT_EQ(mltest::maxDiff(got(cv::Rect(0, 0, 32, 32)), resampled), 0);

    // The needed area must have the size of the input image. A 32 x 32 mask for a 64 x 64 image is
    // refused, not stretched.
    model->setNeededArea(maskBuffer(32, 32, cv::Rect(0, 0, 1, 1)));
    EXPECT_FALSE(model->prediction(in, &error));
    EXPECT_TRUE(error.contains("needed area")) << error.toStdString();
}

TEST(OnnxModel, InstalledSuperResolutionNetworkGivesTheSameResultInTiles)
{
    const QString path = QStringLiteral(QUILLMO_BUILD_MODEL_DIR "/realesrgangeneral512.onnx");
    if (!QFile::exists(path))
        GTEST_SKIP() << "tools/fetch-models.sh has not installed the network";
    QString error;
    auto model = OnnxModel::load(path, &error);
    ASSERT_TRUE(model) << error.toStdString();
    // A negative margin means the card gives none, and without it there is no tiled run to
    // compare.
    if (model->card().tileMargin < 0)
        GTEST_SKIP() << "the installed card predates tiles; tools/fetch-models.sh renews it";
    DictionaryFeatureProvider in;
    in.setValue("input", PixelBuffer(mltest::argbOf(testsupport::patternImage(512, 512)), PixelFormat::ARGB32));
    model->setTileSize(0);
    const auto whole = model->prediction(in, &error);
    ASSERT_TRUE(whole) << error.toStdString();
    model->setTileSize(OnnxModel::kDefaultTileSize);
    const auto tiled = model->prediction(in, &error);
    ASSERT_TRUE(tiled) << error.toStdString();
    // Guards the comparison below: with a single tile it would only set one whole run against
    // another.
    EXPECT_GT(model->tilesRun(), 1);
    EXPECT_LE(mltest::maxDiff(tiled->featureValueForName("activation_out")->mat(),
                              whole->featureValueForName("activation_out")->mat()),
              1);
}

TEST(OnnxModel, WrongInputsGiveErrors)
{
    QString error;
    auto sr = OnnxModel::load(mltest::testModel("nearest_x2.onnx"), &error);
    auto inpaint = OnnxModel::load(mltest::testModel("identity_inpaint.onnx"), &error);
    ASSERT_TRUE(sr && inpaint);

    DictionaryFeatureProvider small;
    // The format is right and only the size is wrong, so the message has to name the side the
    // network wants.
    small.setValue("input", PixelBuffer(cv::Mat(256, 256, CV_8UC4, cv::Scalar::all(9)), PixelFormat::ARGB32));
    EXPECT_FALSE(sr->prediction(small, &error));
    EXPECT_TRUE(error.contains("512")) << error.toStdString();

    DictionaryFeatureProvider noMask;
    noMask.setValue("image", PixelBuffer(cv::Mat(8, 8, CV_8UC4, cv::Scalar::all(9)), PixelFormat::ARGB32));
    EXPECT_FALSE(inpaint->prediction(noMask, &error));
    EXPECT_TRUE(error.contains("\"mask\" is missing")) << error.toStdString();

    // One channel is right for the mask, so it is the image that makes this call fail.
    const PixelBuffer grey(cv::Mat(8, 8, CV_8UC1, cv::Scalar(3)), PixelFormat::OneComponent8);
    EXPECT_FALSE(inpaint->prediction(inpaintInput(grey, grey), &error));
    EXPECT_TRUE(error.contains("one-channel")) << error.toStdString();
}

// TEST and TEST_F may not share a suite name in GoogleTest, so the tests that need a folder get a
// fixture name of their own.
class OnnxModelFiles : public mltest::ModelFolder {};

TEST_F(OnnxModelFiles, BrokenModelsGiveErrorsNotCrashes)
{
    const QByteArray onnx = read(mltest::testModel("identity_inpaint.onnx"));
    const QByteArray card = read(mltest::testModel("identity_inpaint.json"));
    ASSERT_FALSE(onnx.isEmpty());
    // A valid card goes beside each damaged network, so the failure can only come from the network
    // file. For nocard.onnx it is the other way round: the network is whole and no card is
    // written.
    write("corrupt.onnx", QByteArray(300, '\x5a'));
    write("corrupt.json", card);
    write("truncated.onnx", onnx.left(onnx.size() / 2));
    write("truncated.json", card);
    write("nocard.onnx", onnx);
    install("wrong_tensors", "wrong");
    write("badcard.onnx", onnx);
    write("badcard.json", "{\"inputs\": 3}");
    // A folder with a model's name exists on disk but is no file, and must be reported as not
    // found.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.onnx"));

    // The cap is the size limit handed to load. truncated.onnx appears twice: under the normal cap
    // it fails to parse, under 64 bytes it reports the limit, so the size is checked before
    // parsing.
    const struct {
        const char* file;
        const char* says;
        qint64 cap;
    } cases[] = {
        {"absent.onnx", "not found", OnnxModel::kMaxModelBytes},
        {"folder.onnx", "not found", OnnxModel::kMaxModelBytes},
        {"corrupt.onnx", "could not be loaded", OnnxModel::kMaxModelBytes},
        {"truncated.onnx", "could not be loaded", OnnxModel::kMaxModelBytes},
        {"nocard.onnx", "model card", OnnxModel::kMaxModelBytes},
        {"badcard.onnx", "\"inputs\"", OnnxModel::kMaxModelBytes},
        {"wrong.onnx", "no input tensor \"img_in\"", OnnxModel::kMaxModelBytes},
        {"truncated.onnx", "over the limit", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Declared inside the loop so that a message left by the previous case cannot satisfy this
        // one.
        QString error;
        EXPECT_FALSE(OnnxModel::load(path(c.file), &error, c.cap));
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
    }
}

TEST_F(OnnxModelFiles, OutputOfAnUnexpectedShapeIsAnError)
{
    // The card promises a one-channel output; the network gives three.
    write("oneplane.onnx", read(mltest::testModel("identity_inpaint.onnx")));
    // The tensor names match the network, so loading succeeds and the mismatch shows only once a
    // prediction yields real output. For an 8 x 8 image that is batch 1, 3 channels, height 8,
    // width 8.
    write("oneplane.json", R"({"inputs": [
        {"feature": "image", "tensor": "img_in", "channels": "RGB", "range": [0, 1]},
        {"feature": "mask", "tensor": "mask_in", "channels": "L", "range": [0, 1]}],
        "outputs": [{"feature": "output", "tensor": "result", "channels": "L", "range": [0, 1]}]})");
    QString error;
    auto model = OnnxModel::load(path("oneplane.onnx"), &error);
    ASSERT_TRUE(model) << error.toStdString();
    const PixelBuffer image(cv::Mat(8, 8, CV_8UC4, cv::Scalar::all(9)), PixelFormat::ARGB32);
    EXPECT_FALSE(model->prediction(inpaintInput(image, maskBuffer(8, 8, cv::Rect())), &error));
    EXPECT_TRUE(error.contains("shape [1, 3, 8, 8]")) << error.toStdString();
}
