// The about screen: caption times, the layout at phone and tablet sizes,
// captions driven through the player's position signal, a missing or
// unplayable video, real playback offscreen and the end of playback when
// the screen goes.
#include "platform/ui/NavigationController.h"
#include "shell/QMAboutVC.h"
#include "shell/QMResources.h"
#include "shell/QMVideoView.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The looping the screen relies on needs the GStreamer back end; pick it
// before the first player exists, as the app does.
const bool kBackendChosen = [] {
    // Runs during static initialisation, ahead of the test bodies. A back end already named in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    return true;
}();

TEST(AboutCaptions, KeyForEachPlaybackTime)
{
    // A caption begins exactly on its boundary: 4.99 is still the first, 5 is the second. A
    // negative time falls through to the last key, the same one that 24 and 90 get.
    const std::pair<double, const char*> cases[] = {
        {-0.5, "videointro6"}, {0, "videointro1"},   {4.99, "videointro1"}, {5, "videointro2"},
        {9.99, "videointro2"}, {10, "videointro3"},  {12.9, "videointro3"}, {13, "videointro4"},
        {19.9, "videointro4"}, {20, "videointro5"},  {23.9, "videointro5"}, {24, "videointro6"},
        {90, "videointro6"},
    };
    for (const auto& [t, key] : cases)
        EXPECT_STREQ(QMAboutVC::captionKey(t), key) << t;
}

TEST(AboutLayout, PhoneAndTabletWidths)
{
    const auto phone = QMAboutVC::framesFor(390, 844, false);
    // Half of 390 is 195, and 40 less gives the video's 155; 155 * 2.17 is its height, 336.35. The
    // caption starts at the half and ends 15 short of the right edge, at 195 + 180 = 375.
    EXPECT_DOUBLE_EQ(phone.video.x(), 20);
    EXPECT_DOUBLE_EQ(phone.video.width(), 155);
    EXPECT_NEAR(phone.video.height(), 336.35, 1e-9);
    EXPECT_DOUBLE_EQ(phone.caption.x(), 195);
    EXPECT_DOUBLE_EQ(phone.caption.width(), 180);
    EXPECT_EQ(phone.caption.y(), phone.video.y());
    EXPECT_EQ(phone.caption.height(), phone.video.height());

    // A tablet on its side gets a narrow video, 1194 / 6 = 199. Upright it follows the phone rule,
    // 834 / 2 - 40 = 377, as does the wide size without the tablet flag, 1194 / 2 - 40 = 557. At
    // width 40 that rule would give -20, so the width stops at 0.
    EXPECT_DOUBLE_EQ(QMAboutVC::framesFor(1194, 834, true).video.width(), 199);
    EXPECT_DOUBLE_EQ(QMAboutVC::framesFor(834, 1194, true).video.width(), 377);
    EXPECT_DOUBLE_EQ(QMAboutVC::framesFor(1194, 834, false).video.width(), 557);
    EXPECT_DOUBLE_EQ(QMAboutVC::framesFor(40, 300, false).video.width(), 0);
}

class AboutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMResources::installTranslations(QLocale(QLocale::English));
        NavigationController::setTransitionDuration(0);
    }
    // The duration is static, shared by all navigation controllers, so 300 is put back for the
    // tests that follow.
    void TearDown() override { NavigationController::setTransitionDuration(300); }

    // The about screen on top of a phone-sized stack.
    QMAboutVC* showAbout(const QUrl& video)
    {
        // The plain root gives the about screen something to go back to. Assigning nav also
        // destroys the stack of an earlier call.
        nav = std::make_unique<NavigationController>(new ViewController);
        nav->resize(390, 844 + 44);
        nav->show();
        auto* about = new QMAboutVC(video);
        nav->pushViewController(about, false);
        // The geometry checks need the final width, so the screen is handed out after its view has
        // loaded and been laid out at 390.
        testsupport::waitUntil([&] { return about->isViewLoaded() && about->width() == 390; });
        return about;
    }

    QString text(const char* key) { return QMResources::localizedString(key); }

    // Holds the whole stack; a pointer from showAbout must not be used once this is reset or
    // replaced.
    std::unique_ptr<NavigationController> nav;
};

TEST_F(AboutTest, CaptionsFollowThePositionAndStartOverWithTheLoop)
{
    QMAboutVC* about = showAbout(QMResources::urlForResource("intro_video", "mp4"));
    ASSERT_NE(about->player, nullptr);
    // The last step drops from 24000 to 0, as a looping video does, and must bring the first
    // caption back.
    const std::pair<qint64, const char*> steps[] = {
        {0, "videointro1"},     {4900, "videointro1"},  {5000, "videointro2"}, {10000, "videointro3"},
        {13000, "videointro4"}, {20000, "videointro5"}, {24000, "videointro6"}, {0, "videointro1"},
    };
    for (const auto& [ms, key] : steps) {
        // Emitting the player's own signal takes the place of real playback, so the caption times
        // need neither a working back end nor any waiting.
        emit about->player->positionChanged(ms);
        EXPECT_EQ(about->videoIntroLabel->text(), text(key)) << ms;
    }
    // The caption sits in the right half, the video and its mask in the left.
    EXPECT_EQ(about->playerLayer->geometry(), QRect(20, 0, 155, 336));
    EXPECT_EQ(about->mask->geometry(), about->playerLayer->geometry());
    // Widget geometry is in whole pixels, so the layout's height of 336.35 is 336 here.
    EXPECT_EQ(about->videoIntroLabel->geometry(), QRect(195, 0, 180, 336));
    EXPECT_TRUE(about->videoBG->isVisible());
}

TEST_F(AboutTest, MissingVideoLeavesOnlyTitleBackButtonAndBackground)
{
    // With an empty URL no player or mask is made at all. A URL that is set but fails to play
    // still gets both, as the next test shows.
    QMAboutVC* about = showAbout(QUrl());
    EXPECT_EQ(about->player, nullptr);
    EXPECT_EQ(about->mask, nullptr);
    EXPECT_FALSE(about->videoBG->isVisible());
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), text("about_title"));
}

TEST_F(AboutTest, UnplayableVideoKeepsTheMaskOverAnEmptyAreaAndNoCaption)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath("intro_video.mp4");
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    // Two ways to fail: a path with no file behind it, and a file of 4096 equal bytes that is no
    // video.
    for (const QUrl& url : {QUrl::fromLocalFile(dir.filePath("absent.mp4")), QUrl::fromLocalFile(garbage)}) {
        SCOPED_TRACE(url.toString().toStdString());
        QMAboutVC* about = showAbout(url);
        ASSERT_NE(about->player, nullptr);
        // Failure can show as an error code or as the InvalidMedia status, so either one ends the
        // wait.
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                return about->player->error() != QMediaPlayer::NoError
                    || about->player->mediaStatus() == QMediaPlayer::InvalidMedia;
            },
            8000));
        // In a playing video 6000 ms would select the second caption; after a failed load the
        // label has to stay empty.
        emit about->player->positionChanged(6000);
        // The condition never holds, so this is a plain 300 ms pause that gives a late caption or
        // start of playback time to show up.
        testsupport::waitUntil([] { return false; }, 300);
        EXPECT_NE(about->player->playbackState(), QMediaPlayer::PlayingState);
        EXPECT_TRUE(about->mask->isVisible());
        EXPECT_FALSE(about->mask->pixmap().isNull());
        EXPECT_FALSE(about->playerLayer->hasFrame());
        EXPECT_TRUE(about->videoIntroLabel->text().isEmpty());
        nav.reset();
    }
}

TEST_F(AboutTest, TheIntroVideoPlaysLoopsAndStopsWhenTheScreenGoes)
{
    QMAboutVC* about = showAbout(QMResources::urlForResource("intro_video", "mp4"));
    // A QPointer turns null when its object is destroyed, which is how the end of the player is
    // seen after the screen is popped.
    QPointer<QMediaPlayer> player = about->player;
    ASSERT_FALSE(player.isNull());
    EXPECT_EQ(player->loops(), QMediaPlayer::Infinite);
    // An error ends the wait as well as playback does, so a machine that cannot play reaches the
    // skip below without using up the 10 seconds.
    testsupport::waitUntil(
        [&] { return player->playbackState() == QMediaPlayer::PlayingState || player->error() != QMediaPlayer::NoError; },
        10000);
    if (player->playbackState() != QMediaPlayer::PlayingState)
        GTEST_SKIP() << "No working media back end here: " << player->errorString().toStdString();

    ASSERT_TRUE(testsupport::waitUntil([&] { return about->playerLayer->hasFrame(); }, 5000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !about->videoIntroLabel->text().isEmpty(); }, 3000));
    EXPECT_EQ(about->videoIntroLabel->text(), text("videointro1"));
    // 5500 ms lies past the 5 second boundary, so the seek brings the second caption without
    // playing up to it.
    player->setPosition(5500);
    EXPECT_TRUE(testsupport::waitUntil([&] { return about->videoIntroLabel->text() == text("videointro2"); }, 5000));

    if (const QByteArray dir = qgetenv("QUILLMO_SCREENSHOT_DIR"); !dir.isEmpty())
        nav->grab().save(QString::fromLocal8Bit(dir) + "/about.png");

    about->leftButtonTapped();
    EXPECT_TRUE(testsupport::waitUntil([&] { return player.isNull(); }));
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

}  // namespace
