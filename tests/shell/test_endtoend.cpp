// The real app, started as the program starts it, offscreen, on a temporary
// library of generated photos with no model files (the built-in fill
// serves): access is granted through the request view, a photo opened from
// the grid is erased with a brush stroke and saved as a new photo while
// every original keeps its bytes; then settings and about open, the intro
// video plays and its caption moves on, and everything closes again.
#include "edit/DrawingView.h"
#include "edit/QMEditVC.h"
#include "edit/QMImageView.h"
#include "engine/EditSession.h"
#include "engine/QMUtiValues.h"
#include "library/QMAuthReqView.h"
#include "library/QMMainVC.h"
#include "library/QMPhotoGridView.h"
#include "platform/ml/ModelSearchPath.h"
#include "platform/photos/FolderPhotoLibrary.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/DarkAppearance.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/AppDelegate.h"
#include "shell/QMAboutVC.h"
#include "shell/QMResources.h"
#include "shell/QMSettingCell.h"
#include "shell/QMSettingVC.h"
#include "shell/SceneDelegate.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMap>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using testsupport::waitUntil;

namespace {

// The looping intro video needs the GStreamer back end; the program picks
// it before any player exists, and so does this test.
const bool kBackendChosen = [] {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    return true;
}();

constexpr int kPhotoW = 240;
constexpr int kPhotoH = 180;
// Fills, saves and media start-up get room on a busy machine.
constexpr int kSlowMs = 20000;
const QString kEdited = QStringLiteral("edit-me.png");

QByteArray sha256(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

void mouse(QWidget* widget, QEvent::Type type, QPointF pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), changed, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A pointer drag with a drawing pass after every step, as a real one gives.
void stroke(QWidget* overlay, const QList<QPointF>& points)
{
    mouse(overlay, QEvent::MouseButtonPress, points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        mouse(overlay, QEvent::MouseMove, points.at(i));
        overlay->repaint();
    }
    mouse(overlay, QEvent::MouseButtonRelease, points.last());
}

// Pumps deferred deletes too, so a popped or dismissed screen really goes.
template <typename T>
bool gone(const QPointer<T>& object)
{
    return waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return object.isNull();
    });
}

void clickItem(QWidget* item)
{
    auto* button = qobject_cast<QToolButton*>(item);
    ASSERT_NE(button, nullptr) << "the navigation item is not a button";
    QTest::mouseClick(button, Qt::LeftButton);
}

class EndToEnd : public ::testing::Test {
protected:
    // A library folder with one lossless photo (so the edit screen's image is
    // known to the bit) and two JPEGs, access never decided, no model files,
    // and the user defaults in a private file.
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        const QDir tmp(m_tmp.path());
        ASSERT_TRUE(tmp.mkpath("Pictures") && tmp.mkpath("models"));
        m_root = tmp.filePath("Pictures");
        m_photo = testsupport::patternImage(kPhotoW, kPhotoH).convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(m_photo.save(QDir(m_root).filePath(kEdited), "PNG"));
        QImage other(kPhotoW, kPhotoH, QImage::Format_RGB32);
        other.fill(QColor(40, 120, 200));
        ASSERT_TRUE(other.save(QDir(m_root).filePath("sky.jpg"), "JPEG"));
        other.fill(QColor(200, 160, 40));
        ASSERT_TRUE(other.save(QDir(m_root).filePath("sand.jpg"), "JPEG"));
        for (const QString& name : QDir(m_root).entryList(QDir::Files))
            m_originals.insert(name, sha256(QDir(m_root).filePath(name)));

        ModelSearchPath::setDirectories({tmp.filePath("models")});
        QMUtiValues::shared().isProcessingImg = false;
        m_defaults = std::make_unique<UserDefaults>(tmp.filePath("defaults.ini"));

        photos::FolderPhotoLibrary::Config config;
        config.root = m_root;
        config.settingsPath = tmp.filePath("access.ini");
        config.watch = false;
        config.prompt = [this](const QString&) {
            ++m_prompts;
            return photos::PhotoAccessPrompt::Choice::AllowAll;
        };
        m_library = std::make_shared<photos::FolderPhotoLibrary>(config);
        photos::PhotoLibrary::setShared(m_library);
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                box->close();
        if (m_scene && m_scene->hasStartedClearing())
            m_scene->clearingTask().waitForFinished();
        m_scene.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        photos::PhotoLibrary::setShared(nullptr);
        m_library->waitForIdle();
        ModelSearchPath::setDirectories({});
        QMUtiValues::shared().isProcessingImg = false;
    }

    // The program's start-up order, then access granted from the request
    // view, and the grid filled.
    void startAndGrantAccess()
    {
        DarkAppearance::apply();
        ASSERT_TRUE(QMResources::installTranslations(QLocale(QLocale::English)));
        AppDelegate app;
        ASSERT_TRUE(app.didFinishLaunching(QMCommandLine::Result{}, m_defaults.get()));
        m_scene.reset(app.makeSceneDelegate());
        ASSERT_NE(m_scene->willConnect(QGuiApplication::primaryScreen()), nullptr) << "no window was built";
        m_nav = m_scene->rootNavigation();
        ASSERT_NE(m_nav, nullptr);
        m_grid = qobject_cast<QMMainVC*>(m_nav->topViewController());
        ASSERT_NE(m_grid, nullptr) << "the window's root screen is not the photo grid";
        m_grid->setUserDefaults(m_defaults.get());

        ASSERT_TRUE(waitUntil([&] { return m_grid->authView() && m_grid->authView()->isVisible(); }))
            << "access was never decided, yet no request view is shown";
        EXPECT_EQ(m_prompts, 0) << "asked before the user acted";
        QPointer<QObject> request(m_grid->authView());
        QTest::mouseClick(m_grid->authView()->photoAuthBtn(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return rows() == int(m_originals.size()); }, kSlowMs))
            << "the grid shows " << rows() << " of " << m_originals.size() << " photos";
        EXPECT_EQ(m_prompts, 1);
        EXPECT_TRUE(gone(request)) << "the request view stayed after access was granted";
    }

    int rows() const { return m_grid->models() ? int(m_grid->models()->size()) : 0; }

    int rowOf(const QString& id) const
    {
        for (int i = 0; i < rows(); ++i)
            if (m_grid->models()->at(i)->asset->localIdentifier == id)
                return i;
        return -1;
    }

    QStringList libraryFiles() const { return QDir(m_root).entryList(QDir::Files); }

    QTemporaryDir m_tmp;
    QString m_root;
    QImage m_photo;
    QMap<QString, QByteArray> m_originals;
    std::unique_ptr<UserDefaults> m_defaults;
    std::shared_ptr<photos::FolderPhotoLibrary> m_library;
    int m_prompts = 0;
    std::unique_ptr<SceneDelegate> m_scene;
    NavigationController* m_nav = nullptr;
    QMMainVC* m_grid = nullptr;
};

TEST_F(EndToEnd, OpenFromTheGridEraseAndSaveAsANewPhoto)
{
    ASSERT_NO_FATAL_FAILURE(startAndGrantAccess());

    // A click on the photo's cell pushes the edit screen for it.
    const int row = rowOf(kEdited);
    ASSERT_GE(row, 0) << kEdited.toStdString() << " is not in the grid";
    QMPhotoGridView* grid = m_grid->collectionView();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return m_nav->viewControllers().size() == 2; })) << "no screen was pushed";
    QPointer<QMEditVC> edit = qobject_cast<QMEditVC*>(m_nav->topViewController());
    ASSERT_TRUE(edit) << "the pushed screen is not the edit screen";
    ASSERT_TRUE(waitUntil([&] { return edit->session() && edit->session()->imagesSoFar().size() == 1; }, kSlowMs))
        << "the photo never opened in the edit screen";
    ASSERT_TRUE(waitUntil([&] { return edit->previewImageView()->isDisplayCurrent(); }, kSlowMs));
    ASSERT_EQ(edit->originImageView()->image().convertToFormat(QImage::Format_RGB32), m_photo)
        << "the edit screen does not show the photo that was clicked";

    // A brush stroke across the middle of the photo erases it.
    DrawingView* brush = edit->drawingView();
    ASSERT_TRUE(brush->isVisible()) << "the brush is not the starting tool";
    const QPointF c = QRectF(brush->rect()).center();
    stroke(brush, {c - QPointF(40, 0), c - QPointF(10, 5), c + QPointF(30, 5)});
    ASSERT_TRUE(waitUntil(
        [&] { return edit->session()->imagesSoFar().size() == 2 && !QMUtiValues::shared().isProcessingImg; }, kSlowMs))
        << "the erase did not finish; history has " << edit->session()->imagesSoFar().size() << " entries";

    // Exact outside the merge rectangle, changed inside it.
    const std::optional<QRectF> merge = edit->session()->toMergeRect();
    ASSERT_TRUE(merge) << "no merge rectangle after an erase";
    const QRect inside = merge->toAlignedRect();
    const QImage erased = edit->displayedImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(erased.size(), m_photo.size());
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < kPhotoH; ++y)
        for (int x = 0; x < kPhotoW; ++x)
            if (erased.pixel(x, y) != m_photo.pixel(x, y))
                ++(inside.contains(x, y) ? changedInside : changedOutside);
    EXPECT_EQ(changedOutside, 0) << "pixels changed outside the merge rectangle";
    EXPECT_GT(changedInside, 0) << "nothing was erased";

    // Save: one new photo, the originals byte for byte as they were.
    const QStringList before = libraryFiles();
    bool finished = false;
    bool saved = false;
    QObject::connect(edit, &QMEditVC::saveFinished, edit, [&](bool ok) {
        finished = true;
        saved = ok;
    });
    clickItem(edit->saveButton());
    ASSERT_TRUE(waitUntil([&] { return finished; }, kSlowMs)) << "the save never finished";
    EXPECT_TRUE(saved) << "the library refused the save";
    QStringList added = libraryFiles();
    for (const QString& name : before)
        added.removeAll(name);
    ASSERT_EQ(added.size(), 1) << "expected one new file, got: " << added.join(", ").toStdString();
    const QImage written(QDir(m_root).filePath(added.first()));
    EXPECT_EQ(written.size(), m_photo.size()) << "the new file is not the edited photo";
    for (auto it = m_originals.cbegin(); it != m_originals.cend(); ++it)
        EXPECT_EQ(sha256(QDir(m_root).filePath(it.key())), it.value()) << it.key().toStdString() << " was modified";

    // Back on the grid: the new photo is there, and the first save asks once for a rating.
    clickItem(edit->backButton());
    EXPECT_TRUE(gone(edit)) << "the edit screen outlived going back";
    EXPECT_EQ(m_nav->viewControllers().size(), 1);
    EXPECT_TRUE(waitUntil([&] { return rows() == int(m_originals.size()) + 1; }, kSlowMs))
        << "the grid shows " << rows() << " photos after the save";
    QMessageBox* review = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        review = m_scene->window()->findChild<QMessageBox*>(QStringLiteral("reviewPrompt"));
        return review && review->isVisible();
    })) << "no rating request after the first save";
    QTest::mouseClick(review->findChild<QPushButton*>(QStringLiteral("reviewLater")), Qt::LeftButton);
    EXPECT_TRUE(m_defaults->boolForKey(QMMainVC::kReviewPopShowedKey));
}

TEST_F(EndToEnd, SettingsAndAboutOpenPlayAndClose)
{
    ASSERT_NO_FATAL_FAILURE(startAndGrantAccess());

    QTest::mouseClick(m_grid->settingBtn(), Qt::LeftButton);
    NavigationController* sheet = m_nav->presentedController();
    ASSERT_NE(sheet, nullptr) << "the settings button presented nothing";
    QPointer<QMSettingVC> settings = qobject_cast<QMSettingVC*>(sheet->topViewController());
    ASSERT_TRUE(settings) << "the presented screen is not settings";
    ASSERT_TRUE(waitUntil([&] { return settings->isViewLoaded() && !settings->cells().isEmpty() && !sheet->isTransitioning(); }));

    // The first row is about.
    QTest::mouseClick(settings->cells().first(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet->viewControllers().size() == 2; })) << "the about row pushed nothing";
    QPointer<QMAboutVC> about = qobject_cast<QMAboutVC*>(sheet->topViewController());
    ASSERT_TRUE(about) << "the pushed screen is not about";
    ASSERT_TRUE(waitUntil([&] { return about->isViewLoaded(); }));
    QPointer<QMediaPlayer> player = about->player;
    ASSERT_TRUE(player) << "the about screen has no player for the bundled video";
    waitUntil([&] { return player->playbackState() == QMediaPlayer::PlayingState || player->error() != QMediaPlayer::NoError; },
              kSlowMs);
    const bool played = player->playbackState() == QMediaPlayer::PlayingState;
    const std::string noPlayback = "No working media back end here: " + player->errorString().toStdString();
    if (played) {
        const QString first = QMResources::localizedString("videointro1");
        EXPECT_TRUE(waitUntil([&] { return about->videoIntroLabel->text() == first; }, kSlowMs))
            << "caption while playing: " << about->videoIntroLabel->text().toStdString();
        // Past the first caption's five seconds the next one shows.
        player->setPosition(5500);
        const QString second = QMResources::localizedString("videointro2");
        EXPECT_TRUE(waitUntil([&] { return about->videoIntroLabel->text() == second; }, kSlowMs))
            << "the caption did not move on: " << about->videoIntroLabel->text().toStdString();
    }

    // Its back button returns to settings and ends the playback; cancel
    // closes the sheet and leaves the grid alone on the window.
    clickItem(about->navigationItem()->leftItem());
    EXPECT_TRUE(gone(about)) << "the about screen outlived going back";
    EXPECT_TRUE(player.isNull()) << "the player outlived the about screen";
    ASSERT_EQ(sheet->viewControllers().size(), 1);
    clickItem(settings->navigationItem()->leftItem());
    EXPECT_TRUE(gone(settings)) << "settings outlived its cancel button";
    EXPECT_EQ(m_nav->presentedController(), nullptr);
    EXPECT_EQ(m_nav->viewControllers().size(), 1);
    EXPECT_EQ(m_nav->topViewController(), m_grid);

    if (!played)
        GTEST_SKIP() << noPlayback;
}

}  // namespace
