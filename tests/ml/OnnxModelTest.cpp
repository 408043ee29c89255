// The ONNX runner on the committed tiny networks: tensor layout and card
// mapping in both directions, and a clear error for every way a model or
// its input can be wrong.
#include "ml/MlTestSupport.h"
#include "platform/ml/OnnxModel.h"
#include "support/TestSupport.h"

#include <QDir>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

PixelBuffer maskBuffer(int w, int h, cv::Rect white)
{
    cv::Mat m(h, w, CV_8UC1, cv::Scalar(0));
    m(white).setTo(255);
    return PixelBuffer(m, PixelFormat::OneComponent8);
}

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
    EXPECT_EQ(out->featureNames(), QSet<QString>({"output"}));
    const auto result = out->featureValueForName("output");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->format(), PixelFormat::ARGB32);
    // The network computes relu(image - mask): exact outside the hole
    // (the 0..1 round trip loses nothing), black and opaque inside it.
    cv::Mat expected = image.mat().clone();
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
    const PixelBuffer image(mltest::argbOf(testsupport::patternImage(512, 512)), PixelFormat::ARGB32);
    DictionaryFeatureProvider in;
    in.setValue("input", image);
    const auto out = model->prediction(in, &error);
    ASSERT_TRUE(out) << error.toStdString();
    const auto result = out->featureValueForName("activation_out");
    ASSERT_TRUE(result);
    cv::Mat expected;
    cv::resize(image.mat(), expected, cv::Size(1024, 1024), 0, 0, cv::INTER_NEAREST);
    EXPECT_EQ(mltest::maxDiff(result->mat(), expected), 0);
    EXPECT_FALSE(out->featureValueForName("output"));
}

TEST(OnnxModel, WrongInputsGiveErrors)
{
    QString error;
    auto sr = OnnxModel::load(mltest::testModel("nearest_x2.onnx"), &error);
    auto inpaint = OnnxModel::load(mltest::testModel("identity_inpaint.onnx"), &error);
    ASSERT_TRUE(sr && inpaint);

    DictionaryFeatureProvider small;
    small.setValue("input", PixelBuffer(cv::Mat(256, 256, CV_8UC4, cv::Scalar::all(9)), PixelFormat::ARGB32));
    EXPECT_FALSE(sr->prediction(small, &error));
    EXPECT_TRUE(error.contains("512")) << error.toStdString();

    DictionaryFeatureProvider noMask;
    noMask.setValue("image", PixelBuffer(cv::Mat(8, 8, CV_8UC4, cv::Scalar::all(9)), PixelFormat::ARGB32));
    EXPECT_FALSE(inpaint->prediction(noMask, &error));
    EXPECT_TRUE(error.contains("\"mask\" is missing")) << error.toStdString();

    const PixelBuffer grey(cv::Mat(8, 8, CV_8UC1, cv::Scalar(3)), PixelFormat::OneComponent8);
    EXPECT_FALSE(inpaint->prediction(inpaintInput(grey, grey), &error));
    EXPECT_TRUE(error.contains("one-channel")) << error.toStdString();
}

class OnnxModelFiles : public mltest::ModelFolder {};

TEST_F(OnnxModelFiles, BrokenModelsGiveErrorsNotCrashes)
{
    const QByteArray onnx = read(mltest::testModel("identity_inpaint.onnx"));
    const QByteArray card = read(mltest::testModel("identity_inpaint.json"));
    ASSERT_FALSE(onnx.isEmpty());
    write("corrupt.onnx", QByteArray(300, '\x5a'));
    write("corrupt.json", card);
    write("truncated.onnx", onnx.left(onnx.size() / 2));
    write("truncated.json", card);
    write("nocard.onnx", onnx);
    install("wrong_tensors", "wrong");
    write("badcard.onnx", onnx);
    write("badcard.json", "{\"inputs\": 3}");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.onnx"));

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
        QString error;
        EXPECT_FALSE(OnnxModel::load(path(c.file), &error, c.cap));
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
    }
}

TEST_F(OnnxModelFiles, OutputOfAnUnexpectedShapeIsAnError)
{
    // The card promises a one-channel output; the network gives three.
    write("oneplane.onnx", read(mltest::testModel("identity_inpaint.onnx")));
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
