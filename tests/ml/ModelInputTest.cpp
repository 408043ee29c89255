// The input builders: buffer sizes and formats, byte order, stretching, and
// the feature-name contract of the input classes.
#include "engine/models/EM_512_16Input.h"
#include "engine/models/EraseModelInput.h"
#include "engine/models/realesrgangeneral512Input.h"
#include "ml/MlTestSupport.h"
#include "support/TestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Passes small pictures through each input class's make() and inspects the buffers and feature
// lookups that come out. The two inpainting inputs take a picture and a mask, and the super
// resolution input takes a single patch. This helper paints the masks; an empty rectangle gives
// one with nothing selected. One template holds both inpainting classes to the same rules at their
// different sizes. A result is tested before it is dereferenced, since make() gives a false value
// on refusal.
QImage selection(int w, int h, QRect white)
{
    // The selection mask as the overlays make it: opaque black, white = erase.
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the whole mask is filled before the white part is
    // painted.
    mask.fill(Qt::black);
    QPainter p(&mask);
    p.fillRect(white, Qt::white);
    return mask;
}

// Input needs a static make(image, mask), image and mask buffers, and featureNames().
template <typename Input>
void expectInpaintingBuffers(int size)
{
    const QImage image = testsupport::patternImage(300, 200);
    const auto input = Input::make(image, selection(300, 200, QRect(0, 0, 150, 200)));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->image.width(), size);
    EXPECT_EQ(input->image.height(), size);
    EXPECT_EQ(input->image.format(), PixelFormat::ARGB32);
    EXPECT_EQ(input->image.mat().type(), CV_8UC4);
    EXPECT_EQ(input->mask.width(), size);
    EXPECT_EQ(input->mask.height(), size);
    EXPECT_EQ(input->mask.format(), PixelFormat::OneComponent8);
    EXPECT_EQ(input->mask.mat().type(), CV_8UC1);
    // Stretched, not letterboxed: the left half of the image is the left half of the buffer.
    const cv::Mat& m = input->mask.mat();
    // Two columns on either side of the edge are left out, as resampling may blend them. At size
    // 512 the edge is at column 256, so 0 to 253 must be white and 258 to 511 black. Full height
    // is checked too: letterboxing a 300 x 200 picture would leave bands above and below.
    EXPECT_EQ(cv::countNonZero(m(cv::Rect(0, 0, size / 2 - 2, size)) != 255), 0);
    EXPECT_EQ(cv::countNonZero(m(cv::Rect(size / 2 + 2, 0, size / 2 - 2, size))), 0);
    EXPECT_EQ(input->featureNames(), QSet<QString>({"image", "mask"}));
}

}  // namespace

TEST(ModelInput, CropAndWholeImageBuffersHaveTheNetworkSizeAndFormats)
{
    expectInpaintingBuffers<EM_512_16Input>(512);
    expectInpaintingBuffers<EraseModelInput>(768);
}

TEST(ModelInput, ImageBufferBytesAreAlphaRedGreenBlueWhateverTheImageFormat)
{
    // These formats differ in channel order, pixel size and whether they store alpha, so copying
    // bytes straight across could not pass for all of them.
    const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32,
                                      QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_RGBA8888};
    for (const auto format : formats) {
        SCOPED_TRACE(format);
        const QImage image = testsupport::solidImage(300, 200, QColor(200, 100, 50)).convertToFormat(format);
        const auto input = EM_512_16Input::make(image, selection(300, 200, QRect()));
        ASSERT_TRUE(input);
        // The scalar is in buffer order: alpha 255, then red, green, blue. A solid colour survives
        // stretching unchanged, which is why the difference can be required to be exactly 0.
        const cv::Mat expected(512, 512, CV_8UC4, cv::Scalar(255, 200, 100, 50));
        EXPECT_EQ(mltest::maxDiff(input->image.mat(), expected), 0);
        EXPECT_EQ(cv::countNonZero(input->mask.mat()), 0);
    }
    // Translucent pixels keep their own colour (not premultiplied) and alpha.
    const auto translucent = EraseModelInput::make(
        testsupport::solidImage(30, 20, QColor(200, 100, 50, 128)), selection(30, 20, QRect()));
    ASSERT_TRUE(translucent);
    const cv::Vec4b px = translucent->image.mat().at<cv::Vec4b>(400, 400);
    EXPECT_EQ(px[0], 128);
    // Premultiplied red would be about 100 here (200 * 128 / 255), far outside the tolerance,
    // which only leaves room for rounding.
    EXPECT_NEAR(px[1], 200, 2);
    EXPECT_NEAR(px[2], 100, 2);
    EXPECT_NEAR(px[3], 50, 2);
}

TEST(ModelInput, SuperResolutionInputIsTheOpaquePatchOverBlack)
{
    QImage patch(100, 60, QImage::Format_ARGB32);
    // Fully transparent, yet still red underneath: if alpha were simply dropped, this half would
    // come out red instead of black.
    patch.fill(QColor(255, 0, 0, 0));
    QPainter(&patch).fillRect(QRect(50, 0, 50, 60), QColor(255, 0, 0, 128));
    const auto input = realesrgangeneral512Input::make(patch);
    ASSERT_TRUE(input);
    const cv::Mat& argb = input->input.mat();
    ASSERT_EQ(argb.size(), cv::Size(512, 512));
    EXPECT_EQ(argb.at<cv::Vec4b>(100, 10), cv::Vec4b(255, 0, 0, 0));  // transparent -> black
    // Column 500 of 512 maps to about column 97 of the 100-pixel patch, in the half-transparent
    // part. Red over black gives 255 * 128 / 255 = 128.
    const cv::Vec4b half = argb.at<cv::Vec4b>(100, 500);
    EXPECT_EQ(half[0], 255);
    EXPECT_NEAR(half[1], 128, 1);
    EXPECT_EQ(input->featureNames(), QSet<QString>({"input"}));
}

TEST(ModelInput, OtherFeatureNamesGiveNothing)
{
    const QImage image = testsupport::patternImage(30, 20);
    const auto crop = EM_512_16Input::make(image, image);
    const auto whole = EraseModelInput::make(image, image);
    const auto sr = realesrgangeneral512Input::make(image);
    ASSERT_TRUE(crop && whole && sr);
    // Near misses in case and trailing space are included because the match must be exact. "input"
    // is valid only for the super resolution class.
    for (const char* name : {"output", "activation_out", "", "Image", "mask ", "input"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(crop->featureValueForName(name));
        EXPECT_FALSE(whole->featureValueForName(name));
    }
    for (const char* name : {"image", "mask", "activation_out", "Input"})
        EXPECT_FALSE(sr->featureValueForName(name)) << name;
    // Without these two lookups, a class that answered no name at all would pass the loops above.
    EXPECT_TRUE(crop->featureValueForName("mask"));
    EXPECT_TRUE(sr->featureValueForName("input"));
}

TEST(ModelInput, EmptyImagesAreRefusedWithAReason)
{
    const QImage image = testsupport::patternImage(30, 20);
    QString error;
    EXPECT_FALSE(EM_512_16Input::make(QImage(), image, &error));
    EXPECT_TRUE(error.contains("image")) << error.toStdString();
    // Cleared between calls so that an earlier message cannot pass for the reason of the next
    // refusal.
    error.clear();
    EXPECT_FALSE(EraseModelInput::make(image, QImage(), &error));
    EXPECT_TRUE(error.contains("mask")) << error.toStdString();
    error.clear();
    EXPECT_FALSE(realesrgangeneral512Input::make(QImage(), &error));
    EXPECT_FALSE(error.isEmpty());
}
