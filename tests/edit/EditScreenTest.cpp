// The edit screen end to end, offscreen, driven with mouse and key events:
// each tool's gesture ends in an erase confined to the merge rectangle, the
// history controls follow undo, redo, compare and HD, a tool tap while busy
// is refused with the alert, and saving adds a photo to a temporary library
// without touching the original. The built-in fill serves (no .onnx found).
#include "EditTestHelpers.h"
#include "support/TestSupport.h"

#include "edit/DrawingView.h"
#include "edit/QMDrawingLassoView.h"
#include "edit/QMDrawingRectangleView.h"
#include "edit/QMEditVC.h"
#include "edit/QMImageView.h"
#include "edit/QMScanningView.h"
#include "edit/QMScrollView.h"
#include "edit/QMToolbarView.h"
#include "edit/TopTitleView.h"
#include "engine/EditSession.h"
#include "engine/HDUpscaler.h"
#include "platform/ml/ModelSearchPath.h"
#include "platform/photos/FolderPhotoLibrary.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/StatusOverlay.h"
#include "shell/QMResources.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace edittest;
using testsupport::waitUntil;

namespace {

// Apart from the rule test, which calls static functions, these tests put one photo in a temporary
// folder, open a QMEditVC on it and send it synthetic keys and mouse events. Erasing, HD and
// saving finish later, so the tests poll with waitUntil until the session's history count and the
// process-wide isProcessingImg flag say the work is over. The count is the yardstick: 1 after
// opening, 2 after one erase, one more for each HD run. The fixture holds the library, the
// defaults and the screen, and a library has to be built before a screen is opened on it.
constexpr int kPhotoW = 240;
constexpr int kPhotoH = 180;

// An unreadable file gives an empty array, which can't equal a real digest, since SHA-256 yields
// 32 bytes even for an empty file.
QByteArray sha256(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Scans the top-level widgets because the screen gives no handle to its alerts. Hidden boxes are
// passed over, as a closed box can outlive its click. Null means no box is showing.
QMessageBox* visibleMessageBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Looks again after each click, so a box that opens in answer to another is closed too. The loop
// ends because a click on a standard button hides its box.
void closeMessageBoxes()
{
    while (QMessageBox* box = visibleMessageBox())
        box->buttons().first()->click();
}

// A temporary library with one photo (a lossless PNG, so the screen's image
// is known exactly), an empty model folder and a private defaults file.
struct EditScreenFixture : testing::Test {
    // A failed assertion here makes gtest skip the test body, though TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // SetUp runs before each test, but the static initialiser installs the translations once
        // per process and later tests reuse its result.
        static const bool translated = QMResources::installTranslations(QLocale(QLocale::English));
        ASSERT_TRUE(translated);
        QDir(tmp.path()).mkpath(QStringLiteral("Pictures"));
        QDir(tmp.path()).mkpath(QStringLiteral("models"));
        ModelSearchPath::setDirectories({tmp.filePath(QStringLiteral("models"))});
        // The flag belongs to the process, so a test that gave up while work was running could
        // otherwise leave the next one locked out.
        QMUtiValues::shared().isProcessingImg = false;
        // RGB32 is the format the results are converted to later, so pixel values can be compared
        // directly.
        photo = testsupport::patternImage(kPhotoW, kPhotoH).convertToFormat(QImage::Format_RGB32);
        photoPath = tmp.filePath(QStringLiteral("Pictures/photo.png"));
        ASSERT_TRUE(photo.save(photoPath, "PNG"));
        photoSum = sha256(photoPath);
        // Starts out empty, so the save count reads 0 and the HD explanation has not been shown
        // yet.
        defaults = std::make_unique<UserDefaults>(tmp.filePath(QStringLiteral("defaults.ini")));
    }

    // The order matters: alerts go first while the screen they may act on still exists, then the
    // screen, and last the process-wide settings are put back for the next test.
    void TearDown() override
    {
        closeMessageBoxes();
        // The screen was given a raw pointer to the defaults, which the fixture frees after
        // TearDown, so it has to go now. Deleting null is harmless when a test opened no screen.
        delete vc;
        vc = nullptr;
        ModelSearchPath::setDirectories({});
        QMUtiValues::shared().isProcessingImg = false;
    }

    // Builds a library on the Pictures folder whose access decision is already on record. The
    // decision goes into the settings file first, and the library is then pointed at that file.
    std::shared_ptr<photos::FolderPhotoLibrary> openLibrary(int decision)
    {
        const QString settings = tmp.filePath(QStringLiteral("library.ini"));
        {
            // The inner scope and sync() put the value on disk before the library is created on
            // the same file.
            QSettings s(settings, QSettings::IniFormat);
            s.setValue(QStringLiteral("photos/authorization"), decision);
            s.sync();
        }
        photos::FolderPhotoLibrary::Config c;
        c.root = tmp.filePath(QStringLiteral("Pictures"));
        c.settingsPath = settings;
        c.watch = false;
        // Answers at once without a dialog and grants nothing, so access in these tests comes from
        // the stored decision.
        c.prompt = [](const QString&) { return photos::PhotoAccessPrompt::Choice::Undecided; };
        return std::make_shared<photos::FolderPhotoLibrary>(c);
    }

    // The screen on the library's only photo, shown and opened.
    void openScreen(QMEditVC* screen, std::shared_ptr<photos::FolderPhotoLibrary> library)
    {
        // Stored before any assertion can fail, so that TearDown deletes the screen in every case.
        vc = screen;
        vc->setLibrary(library);
        vc->setUserDefaults(defaults.get());
        vc->resize(400, 700);
        vc->show();
        // Opening is asynchronous: first the photo has to enter the history as its one entry, then
        // the preview has to catch up with it.
        ASSERT_TRUE(waitUntil([&] { return vc->session()->imagesSoFar().size() == 1; }));
        ASSERT_TRUE(waitUntil([&] { return vc->previewImageView()->isDisplayCurrent(); }));
    }

    // Reaches the photo through the user library album and hands it over as an asset, whereas the
    // save tests pass a file path to the constructor.
    void openAsset()
    {
        library = openLibrary(3);
        const auto albums = library->fetchAssetCollections(photos::CollectionType::SmartAlbum,
                                                           photos::subtype::SmartAlbumUserLibrary);
        ASSERT_FALSE(albums.isEmpty());
        const photos::PhotoFetchResult result = library->fetchAssets(albums.first(), std::nullopt);
        // SetUp wrote a single file into the folder, so a different count means the library lists
        // something it should not.
        ASSERT_EQ(result.count(), 1);
        auto* screen = new QMEditVC;
        screen->asset = result.at(0);
        openScreen(screen, library);
    }

    // Needs both conditions: the exact history count shows that the result was stored, and the
    // cleared flag shows that the screen accepts input again.
    bool idleWith(int entries) const
    {
        return vc->session()->imagesSoFar().size() == entries && !QMUtiValues::shared().isProcessingImg;
    }

    // A drag with a drawing pass after every step, as a real pointer gives.
    static void paintedDrag(QWidget* overlay, const QList<QPointF>& points)
    {
        mouse(overlay, QEvent::MouseButtonPress, points.first());
        for (qsizetype i = 1; i < points.size(); ++i) {
            mouse(overlay, QEvent::MouseMove, points.at(i));
            // repaint() draws at once, where update() would wait for the event loop. The rectangle
            // overlay works out its box in the drawing pass, so without this the release would
            // have no box to report.
            overlay->repaint();
        }
        mouse(overlay, QEvent::MouseButtonRelease, points.last());
    }

    // Declared first and therefore destroyed last, after the members that use files in the folder.
    QTemporaryDir tmp;
    QImage photo;
    QString photoPath;
    // Digest of the photo as first written, the baseline that shows a save left it alone.
    QByteArray photoSum;
    std::unique_ptr<UserDefaults> defaults;
    std::shared_ptr<photos::FolderPhotoLibrary> library;
    QMEditVC* vc = nullptr;
};

// One tool: the key that selects it and the mode that finds its overlay. The name becomes the
// suffix of the test's name.
struct ToolCase {
    const char* name;
    Qt::Key key;
    BrushMode mode;
};

// WithParamInterface is used because the fixture already derives from testing::Test, which
// TestWithParam would bring in a second time.
class EraseWithEachTool : public EditScreenFixture, public testing::WithParamInterface<ToolCase> {};

}  // namespace

TEST(EditScreenRules, TargetLengthAndOverlayFrame)
{
    // Orientation counts: Phone14,5 gets 4000 upright and 4200 on its side. An identifier without
    // a model number gives the same length as none at all, 3400 for a phone and 4000 for a pad.
    struct Case {
        std::optional<QString> id;
        bool pad;
        int w, h, length;
    } cases[] = {
        {QStringLiteral("Phone14,5"), false, 3024, 4032, 4000},
        {QStringLiteral("Phone14,5"), false, 4032, 3024, 4200},
        {QStringLiteral("Phone10,3"), false, 3024, 4032, 3000},
        {QStringLiteral("Phone"), false, 3024, 4032, 3400},
        {QStringLiteral("Tablet8,1"), true, 3000, 4000, 3400},
        {QStringLiteral("Tablet"), true, 4000, 3000, 4000},
        {std::nullopt, false, 4000, 3000, 3400},  // this platform: no identifier
        {std::nullopt, true, 3000, 4000, 4000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMEditVC::targetLength(c.id, c.pad, c.w, c.h), c.length) << c.id.value_or("none").toStdString();

    // The image is fitted whole and centred. The smaller of 390/4000 and 600/3000 is 0.0975, so
    // the height is 3000 * 0.0975 = 292.5.
    const QRectF wide = QMEditVC::overlayFrame(QRectF(0, 0, 390, 600), QSizeF(4000, 3000));
    EXPECT_DOUBLE_EQ(wide.width(), 390);
    EXPECT_DOUBLE_EQ(wide.height(), 292.5);
    EXPECT_DOUBLE_EQ(wide.center().y(), 300);
    // Here the height limits: 300/600 = 0.5 gives 150 x 300. The centre lies at 10 + 400/2 = 210,
    // so the area's own offset has to be kept.
    const QRectF tall = QMEditVC::overlayFrame(QRectF(10, 0, 400, 300), QSizeF(300, 600));
    EXPECT_DOUBLE_EQ(tall.height(), 300);
    EXPECT_DOUBLE_EQ(tall.width(), 150);
    EXPECT_DOUBLE_EQ(tall.center().x(), 210);
}

TEST_P(EraseWithEachTool, GestureErasesOnlyInsideTheMergeRectangle)
{
    openAsset();
    // The unedited image is exactly the photo (PNG, no resampling asked).
    ASSERT_EQ(vc->originImageView()->image().convertToFormat(QImage::Format_RGB32), photo);
    // With a single history entry there is nothing to undo and nothing to compare.
    EXPECT_FALSE(vc->topView()->leftButton()->isEnabled());
    EXPECT_FALSE(vc->toolbarView()->compareBtn()->isVisibleTo(vc));

    QTest::keyClick(vc, GetParam().key);
    QMBaseDrawingView* overlay = vc->overlay(GetParam().mode);
    ASSERT_TRUE(overlay->isVisible());
    // Gestures are placed around the overlay's centre, so they land on the photo whatever size the
    // overlay was fitted to.
    const QPointF c = QRectF(overlay->rect()).center();
    QList<QPointF> gesture;
    switch (GetParam().mode) {
    case BrushMode::brush:
        gesture = {c - QPointF(40, 0), c - QPointF(10, 5), c + QPointF(30, 5)};
        break;
    case BrushMode::lasso:
        // The four corners of an 80 x 60 box in order; the release at the last one closes the
        // loop.
        gesture = {c - QPointF(40, 30), c + QPointF(40, -30), c + QPointF(40, 30), c + QPointF(-40, 30)};
        break;
    case BrushMode::rectangle:
        gesture = {c - QPointF(40, 30), c, c + QPointF(40, 30)};
        break;
    }
    paintedDrag(overlay, gesture);
    // A fast fill may already be done by now, so either the pulse or the finished state passes.
    EXPECT_TRUE(overlay->isPulsing() || idleWith(2));
    ASSERT_TRUE(waitUntil([&] { return idleWith(2); }, 20000));

    EXPECT_FALSE(overlay->isPulsing());
    EXPECT_TRUE(vc->topView()->leftButton()->isEnabled());
    EXPECT_FALSE(vc->topView()->rightButton()->isEnabled());
    EXPECT_TRUE(vc->toolbarView()->compareBtn()->isVisibleTo(vc));
    EXPECT_TRUE(vc->toolbarView()->hdBtn()->isVisibleTo(vc));

    // Bit-identical outside the merge rectangle (image points = pixels here),
    // changed inside it.
    const std::optional<QRectF> merge = vc->session()->toMergeRect();
    ASSERT_TRUE(merge);
    // Rounds outward, so a pixel the rectangle only partly covers counts as inside: 10.4 to 20.2
    // becomes pixels 10 to 20.
    const QRect r = merge->toAlignedRect();
    EXPECT_TRUE(QRect(0, 0, kPhotoW, kPhotoH).contains(r));
    const QImage result = vc->displayedImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(result.size(), photo.size());
    // Each differing pixel adds to one of the two counters, picked by whether it lies in the
    // rectangle.
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < kPhotoH; ++y)
        for (int x = 0; x < kPhotoW; ++x)
            if (result.pixel(x, y) != photo.pixel(x, y))
                ++(r.contains(x, y) ? changedInside : changedOutside);
    EXPECT_EQ(changedOutside, 0);
    // Without this, an erase that changed nothing would pass.
    EXPECT_GT(changedInside, 0);
}

// The generator's string ends the test name, as in .../brush, so names must be unique and keep to
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Tools, EraseWithEachTool,
                         testing::Values(ToolCase{"brush", Qt::Key_B, BrushMode::brush},
                                         ToolCase{"lasso", Qt::Key_L, BrushMode::lasso},
                                         ToolCase{"rectangle", Qt::Key_R, BrushMode::rectangle}),
                         [](const auto& info) { return std::string(info.param.name); });

// One long history: an erase makes 2 entries, undo and redo go to 1 and back to 2 twice, and the
// two HD runs bring it to 3 and 4. Later steps depend on the count that earlier ones leave.
TEST_F(EditScreenFixture, UndoRedoCompareAndHdDriveTheControls)
{
    openAsset();
    QToolButton* undo = vc->topView()->leftButton();
    QToolButton* redo = vc->topView()->rightButton();
    QToolButton* compare = vc->toolbarView()->compareBtn();
    QToolButton* hd = vc->toolbarView()->hdBtn();
    paintedDrag(vc->drawingView(), {QPointF(150, 150), QPointF(180, 160), QPointF(220, 150)});
    ASSERT_TRUE(waitUntil([&] { return idleWith(2); }, 20000));
    const QImage erased = vc->displayedImage();

    undo->click();
    // The history and the buttons change within the click; just the picture comes later, hence the
    // wait before it is compared.
    EXPECT_EQ(vc->session()->imagesSoFar().size(), 1);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_FALSE(compare->isVisibleTo(vc));
    EXPECT_FALSE(hd->isVisibleTo(vc));

    // The history image is read on the pool and shown when it arrives.
    const auto loaded = [&] { return !vc->session()->historyLoadPending(); };
    ASSERT_TRUE(waitUntil(loaded));
    EXPECT_NE(vc->displayedImage(), erased);

    QTest::keyClick(vc, Qt::Key_Y, Qt::ControlModifier);  // redo
    EXPECT_EQ(vc->session()->imagesSoFar().size(), 2);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(compare->isVisibleTo(vc));
    ASSERT_TRUE(waitUntil(loaded));
    EXPECT_EQ(vc->displayedImage().size(), erased.size());
    // Undo and redo again through the second redo shortcut, with no wait between them. An empty
    // redo list shows that the second key took effect.
    QTest::keyClick(vc, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(vc, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(vc->session()->redoimagesSoFar().size(), 0);
    ASSERT_TRUE(waitUntil(loaded));

    // Compare: a held press (> 0.2 s) or a held C shows the unedited photo.
    mouse(compare, QEvent::MouseButtonPress, QPointF(20, 20));
    EXPECT_TRUE(waitUntil([&] { return vc->previewImageView()->isHidden(); }, 2000));
    EXPECT_TRUE(vc->originImageView()->isVisible());
    mouse(compare, QEvent::MouseButtonRelease, QPointF(20, 20));
    EXPECT_FALSE(vc->previewImageView()->isHidden());
    // Unlike the mouse press, the key has no hold delay, so the switch is checked without waiting.
    QTest::keyPress(vc, Qt::Key_C);
    EXPECT_TRUE(vc->previewImageView()->isHidden());
    QTest::keyRelease(vc, Qt::Key_C);
    EXPECT_FALSE(vc->previewImageView()->isHidden());

    // HD: the first time explains itself; its action runs HD with the scan showing.
    hd->click();
    // click() has already returned, so the box is open without a nested event loop holding up the
    // test.
    QMessageBox* box = visibleMessageBox();
    ASSERT_NE(box, nullptr);
    // Nothing may run before the explanation is answered.
    EXPECT_EQ(vc->session()->imagesSoFar().size(), 2);
    box->buttons().first()->click();
    // As with the pulse, HD may be finished before this line is reached.
    EXPECT_TRUE(vc->scanningMaskView()->hasGrid() || idleWith(3));
    ASSERT_TRUE(waitUntil([&] { return idleWith(3); }, 20000));
    EXPECT_FALSE(vc->scanningMaskView()->hasGrid());
    EXPECT_TRUE(defaults->boolForKey(HDUpscaler::kShownKey));
    EXPECT_TRUE(undo->isEnabled());
    QTest::keyClick(vc, Qt::Key_H);  // no explanation the second time
    EXPECT_EQ(visibleMessageBox(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return idleWith(4); }, 20000));
}

TEST_F(EditScreenFixture, ToolTapWhileProcessingShowsTheBusyAlert)
{
    openAsset();
    {
        // Stands in for running work. The inner scope clears the flag before the alert is closed
        // and the screen torn down.
        BusyScope busy;
        vc->toolbarView()->buttons().at(1)->click();
        QMessageBox* box = visibleMessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->informativeText().contains(QStringLiteral("processed"))) << box->informativeText().toStdString();
        // The refused tap leaves the earlier tool in place: same tag, brush overlay showing, lasso
        // hidden.
        EXPECT_EQ(vc->toolbarView()->selectedTag(), 1);
        EXPECT_TRUE(vc->drawingView()->isVisible());
        EXPECT_FALSE(vc->lassoView()->isVisible());
        // The overlays take no touches meanwhile.
        drag(vc->drawingView(), {QPointF(100, 100), QPointF(150, 120)});
        EXPECT_TRUE(vc->drawingView()->selection().lines().isEmpty());
    }
    closeMessageBoxes();
}

// The stored decision goes in, and saved is the outcome that the assertions branch on.
struct SaveCase {
    const char* name;
    int decision;  // 3 authorized, 2 denied
    bool saved;
};

class SaveFromFile : public EditScreenFixture, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveFromFile, AddsOnePhotoAndLeavesTheOriginalAlone)
{
    // Opened straight from a file outside the library; the save goes to its root.
    const QString outside = tmp.filePath(QStringLiteral("opened.png"));
    // A byte copy, so one digest serves for both files at the end.
    ASSERT_TRUE(QFile::copy(photoPath, outside));
    library = openLibrary(GetParam().decision);
    openScreen(new QMEditVC(outside), library);
    paintedDrag(vc->drawingView(), {QPointF(150, 150), QPointF(220, 160)});
    ASSERT_TRUE(waitUntil([&] { return idleWith(2); }, 20000));
    // Listed after the edit and before the save, so a new name can only come from the save.
    const QStringList before = QDir(library->root()).entryList(QDir::Files);

    bool finished = false;
    bool ok = false;
    // Connected before the key press, so that even an immediate finish is seen.
    QObject::connect(vc, &QMEditVC::saveFinished, vc, [&](bool result) {
        finished = true;
        ok = result;
    });
    QTest::keyClick(vc, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(StatusOverlay::shared()->kind(), StatusOverlay::Kind::progress);
    ASSERT_TRUE(waitUntil([&] { return finished; }, 10000));

    const QStringList after = QDir(library->root()).entryList(QDir::Files);
    EXPECT_EQ(ok, GetParam().saved);
    EXPECT_EQ(after.size(), before.size() + (GetParam().saved ? 1 : 0));
    // The count rises for a successful save and stays at 0 for a refused one.
    EXPECT_EQ(defaults->integerForKey(QMEditVC::kSaveCountKey), GetParam().saved ? 1 : 0);
    EXPECT_EQ(sha256(photoPath), photoSum);
    EXPECT_EQ(sha256(outside), photoSum);
    if (GetParam().saved) {
        EXPECT_EQ(StatusOverlay::shared()->kind(), StatusOverlay::Kind::success);
        QString added;
        // The library picks the file name, so the new photo is found as the one name missing from
        // the earlier listing.
        for (const QString& name : after)
            if (!before.contains(name))
                added = name;
        const QImage saved(QDir(library->root()).filePath(added));
        EXPECT_EQ(saved.size(), photo.size());
        EXPECT_EQ(vc->session()->imagesSoFar().size(), 2);  // history untouched
    } else {
        EXPECT_EQ(StatusOverlay::shared()->kind(), StatusOverlay::Kind::error);
        // A sentence for the user, not a bare text key.
        EXPECT_FALSE(StatusOverlay::shared()->text().startsWith(QStringLiteral("photos_")))
            << StatusOverlay::shared()->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Library, SaveFromFile,
                         testing::Values(SaveCase{"authorized", 3, true}, SaveCase{"refused", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets up the screen by hand because openScreen waits for a first history entry, which never comes
// here.
TEST_F(EditScreenFixture, UnreadableFileShowsAnErrorAndOpensNothing)
{
    const QString broken = tmp.filePath(QStringLiteral("broken.jpg"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Begins like a JPEG and goes on as plain text, so decoding fails. The length is 4 + 18 = 22
    // bytes.
    f.write(QByteArray("\xFF\xD8\xFF\xE0 not really a jpeg", 22));
    f.close();
    vc = new QMEditVC(broken);
    vc->setLibrary(openLibrary(3));
    vc->setUserDefaults(defaults.get());
    vc->resize(400, 700);
    vc->show();
    const QString message = qtTrId("edit_open_failed");
    // qtTrId returns the id itself when no translation is found, so this proves the text awaited
    // below is a real sentence.
    EXPECT_NE(message, QStringLiteral("edit_open_failed"));
    ASSERT_TRUE(waitUntil([&] { return StatusOverlay::shared()->text().startsWith(message); }));
    EXPECT_EQ(StatusOverlay::shared()->kind(), StatusOverlay::Kind::error);
    EXPECT_TRUE(vc->session()->imagesSoFar().isEmpty());
    EXPECT_TRUE(vc->displayedImage().isNull());
}
