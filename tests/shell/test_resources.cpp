/*
 * Checks that the listed texts, images, symbols and colours resolve through QMResources, and that
 * unknown names give a recognisable empty answer. The lookups report a miss by value (the key
 * itself, a null image, an empty optional, an invalid variant or an empty path), so each check
 * compares against that value. Installed translations are process-wide state, which the fixture
 * puts back to English after each test.
 */
#include "shell/QMResources.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Every text key and image name the screens look up.
const char* const kTextKeys[] = {
    "app_name", "about_title", "about_5star", "about_feedback", "setting_title", "navi_cancel",
    "album_list_title", "top_loading_text", "tool_brush", "tool_lasso", "tool_rec", "message",
    "imgprocessing", "iknow", "message_title", "ok", "hdmsg", "hddone", "nocrop", "saving", "imgsaved",
    "authview_photo", "authview_des", "authview_close", "authview_photo_done", "PermitAllSetting",
    "SelectPhotoPermit", "PhotoAuthStatusInfoBtn", "PhotoAuthStatusLimitedShort", "PhotoAuthStatusUn",
    "PermitCloseAndContinue", "PhotoAuthStatusLimited", "videointro1", "videointro2", "videointro3",
    "videointro4", "videointro5", "videointro6", "setting_notices",
};
// These lists are written by hand, and a name missing from them goes unchecked here.
const char* const kImageNames[] = {
    "navi_back", "navi_setting", "imagesave", "brush_normal", "brush_selected", "lasso_normal",
    "lasso_selected", "rectangle_normal", "rectangle_selected", "compare", "hdres", "undo", "redo",
    "authviewbg", "videomask", "setting_icon", "app_icon",
};
const char* const kSystemNames[] = {"info.circle", "hand.thumbsup", "questionmark.circle"};
const char* const kColorNames[] = {"mainText", "sliderbg", "bubbleText", "bubblebg", "imgplaceholder",
                                   "settingvcbg", "cellbgcolor", "premiumbg"};

class ResourcesTest : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT ends the test early, so the Chinese texts installed by one
    // test don't reach the next.
    void TearDown() override { QMResources::installTranslations(QLocale(QLocale::English)); }
};

TEST_F(ResourcesTest, EveryTextKeyHasEnglishAndChineseText)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    ASSERT_TRUE(QMResources::installTranslations(QLocale(QLocale::English, QLocale::UnitedStates)));
    for (const char* key : kTextKeys) {
        const QString text = QMResources::localizedString(key);
        // A missing entry comes back as its key, so text equal to the key counts as missing. For
        // that reason no translation may be spelled exactly like its key.
        EXPECT_NE(text, QLatin1String(key)) << key;
        // A Han character here would mean that a Chinese text had slipped into the English set.
        EXPECT_FALSE(text.contains(han)) << key;
    }
    ASSERT_TRUE(QMResources::installTranslations(QLocale(QLocale::Chinese, QLocale::China)));
    for (const char* key : kTextKeys) {
        // The key goes in as a QString here and as a char pointer above, so both ways of calling
        // are exercised.
        const QString text = QMResources::localizedString(QString::fromLatin1(key));
        EXPECT_NE(text, QLatin1String(key)) << key;
        // The app name may stay in Latin letters in Chinese too; it only has to differ from its
        // key.
        if (qstrcmp(key, "app_name") != 0) {
            EXPECT_TRUE(text.contains(han)) << key;
        }
    }
    // A key without entry comes back as itself, in any language.
    EXPECT_EQ(QMResources::localizedString("no_such_key"), QStringLiteral("no_such_key"));
}

TEST_F(ResourcesTest, EveryImageDrawsCrisplyAtScaleOneAndTwo)
{
    // Counts the pixels with any opacity at all, so faint antialiased edges count as ink too.
    auto inked = [](const QPixmap& pm) {
        const QImage img = pm.toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qAlpha(img.pixel(x, y)) > 0;
        return n;
    };
    for (const char* name : kImageNames) {
        EXPECT_FALSE(QMResources::image(name).isNull()) << name;
        const QPixmap one = QMResources::pixmap(name, QSizeF(28, 28), 1.0);
        // The size is in points: 28 at ratio 2 gives a bitmap of 56 pixels a side.
        const QPixmap two = QMResources::pixmap(name, QSizeF(28, 28), 2.0);
        ASSERT_EQ(one.size(), QSize(28, 28)) << name;
        ASSERT_EQ(two.size(), QSize(56, 56)) << name;
        EXPECT_EQ(two.devicePixelRatio(), 2.0) << name;
        // Drawn again at the finer scale, not stretched: more pixels carry ink.
        EXPECT_GT(inked(two), 2 * inked(one)) << name;
    }
    for (const char* name : kSystemNames)
        EXPECT_FALSE(QMResources::systemImage(name).isNull()) << name;
    EXPECT_TRUE(QMResources::image(QStringLiteral("no_such_image")).isNull());
    // A name that steps up out of its folder must resolve to nothing, not to a neighbouring
    // resource.
    EXPECT_TRUE(QMResources::image(QStringLiteral("../colors")).isNull());
    EXPECT_TRUE(QMResources::systemImage(QStringLiteral("no.such.symbol")).isNull());
}

TEST_F(ResourcesTest, NamedColoursInfoSettingsAndTheIntroVideo)
{
    for (const char* name : kColorNames)
        EXPECT_TRUE(QMResources::color(name).has_value()) << name;
    EXPECT_EQ(QMResources::color(QStringLiteral("mainText")), std::optional<QColor>(QColor(Qt::white)));  // dark variant
    EXPECT_FALSE(QMResources::color(QStringLiteral("no_such_colour")).has_value());

    // Only the start is fixed: "1.0" and "1.0.3" both pass, while a bare "1" fails.
    EXPECT_TRUE(QMResources::shortVersion().contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+"))));
    EXPECT_TRUE(QMResources::infoValue(QStringLiteral("feedbackAddress")).toString().contains(QLatin1Char('@')));
    // The id has to be all digits, since storeReviewUrl refuses one such as "12a".
    EXPECT_TRUE(QMResources::infoValue(QStringLiteral("appStoreId")).toString().contains(QRegularExpression(QStringLiteral("^\\d+$"))));
    EXPECT_FALSE(QMResources::infoValue(QStringLiteral("storeWebHost")).toString().isEmpty());
    // An invalid variant tells an absent setting from one that is present but empty.
    EXPECT_FALSE(QMResources::infoValue(QStringLiteral("no_such_setting")).isValid());

    const QString video = QMResources::pathForResource(QStringLiteral("intro_video"), QStringLiteral("mp4"));
    ASSERT_FALSE(video.isEmpty());
    QFile f(video);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An MP4 file opens with a four-byte box size followed by the box type, so the type sits in
    // bytes 4 to 7.
    EXPECT_EQ(f.read(12).mid(4, 4), QByteArray("ftyp"));  // an MP4 container
    EXPECT_EQ(QMResources::urlForResource(QStringLiteral("intro_video"), QStringLiteral("mp4")).scheme(), QStringLiteral("qrc"));
    // The extension is part of the lookup: the same base name with another extension finds nothing
    // and gives an empty path.
    EXPECT_TRUE(QMResources::pathForResource(QStringLiteral("intro_video"), QStringLiteral("mov")).isEmpty());
}

}  // namespace
