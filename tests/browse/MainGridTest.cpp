/*
 * Drives the photo grid, the album list and the access views with simulated clicks and keys over
 * real temporary files, and checks what a user would see. The MainGrid tests open the fixture with
 * a numeric access decision, poll until rows or panels have settled, and only then assert, because
 * the library answers later than the call that asks. The decisions are 0 for undecided, 2 for
 * denied, 3 for authorized and 4 for limited. The tests after them need no library: they check
 * layout arithmetic and the two access views on their own.
 */
#include "BrowseFixture.h"

#include "library/AlbumTableViewCell.h"
#include "library/QMAlbumLIstVC.h"
#include "library/QMAuthReqView.h"
#include "library/QMAuthTipView.h"
#include "library/QMLibraryEmptyView.h"
#include "library/QMMainLoadingView.h"
#include "library/QMPhotoGridLayout.h"
#include "library/QMPhotoGridModel.h"
#include "library/QMPhotoGridView.h"
#include "edit/QMEditVC.h"
#include "platform/ui/ViewTag.h"
#include "shell/QMResources.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace browsetest;

namespace {

class MainGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Some tests compare literal English titles such as "Recents ▼", so the language is fixed
        // instead of taken from the machine.
        QMResources::installTranslations(QLocale(QLocale::English));
        // With no transition time, a pushed or popped screen can be checked without waiting for an
        // animation.
        NavigationController::setTransitionDuration(0);
    }
};

// The tip counts as shown only while it is visible and still a child of the grid's controller,
// since closing it also takes it out of its parent.
bool tipShown(const Browse& b)
{
    QMAuthTipView* tip = b.vc->authTipView();
    return tip && tip->parent() == b.vc && tip->isVisible();
}

// Every access state: what the grid shows, and what its buttons do.
TEST_F(MainGrid, EachAccessStateShowsWhatItShould)
{
    struct Case {
        int decision;
        bool missingRoot;
        int rows;          // photos in the grid once settled
        int tipStatus;     // 0: no tip view
        bool emptyView;    // the "nothing to show" panel
        bool loadingShown; // the placeholder stays (access never led to a load)
    };
    const Case cases[] = {
        {1, true, 0, 0, true, false},   // restricted: the library folder is missing
        {2, false, 0, 2, false, true},  // denied
        {3, false, 3, 0, false, false}, // authorized
        {4, false, 1, 4, false, false}, // limited to one photo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decision);
        // A new fixture for each case keeps decisions, files and prompt counts from leaking into
        // the next one.
        Browse b;
        writeThreePhotos(b.tree);
        if (c.missingRoot)
            QDir(QFile::decodeName(b.tree.root())).removeRecursively();
        // Decision 1 is only a label in the table. That case opens as authorized (3) on a root
        // folder that has just been removed. Only the limited case passes a list, which holds
        // c.jpg alone.
        b.open(c.missingRoot ? 3 : c.decision, c.decision == 4 ? QStringList{"c.jpg"} : QStringList{});
        const QString loading = text("top_loading_text");
        // Where photos are expected, this waits for the title to leave its loading text. With
        // c.rows == 0 the condition is true at once, so those cases rely on the fixed wait that
        // follows.
        ASSERT_TRUE(testsupport::waitUntil([&] { return b.vc->titleNameBtn()->text() != loading || c.rows == 0; }));
        // The condition is never true, so the call always uses up its whole timeout and serves as
        // a plain pause that keeps events running.
        testsupport::waitUntil([] { return false; }, 150);  // let late answers land

        EXPECT_EQ(b.vc->authView(), nullptr);  // decided: no request view
        EXPECT_EQ(b.rows(), c.rows);
        // The controller's list and the item model are checked separately, because the view draws
        // from the model while ids() reads the list.
        EXPECT_EQ(b.vc->gridModel()->rowCount(), c.rows);
        EXPECT_EQ(tipShown(b), c.tipStatus != 0);
        EXPECT_EQ(b.vc->emptyView()->isVisible(), c.emptyView);
        EXPECT_EQ(b.vc->loadingView()->isVisible(), c.loadingShown);
        EXPECT_EQ(b.vc->titleNameBtn()->text(), c.rows ? QStringLiteral("Recents ▼") : loading);
        if (c.missingRoot) {
            EXPECT_EQ(b.vc->emptyView()->actionButton()->text(), text("library_choose_folder"));
        }
        if (c.tipStatus == 4) {
            QMAuthTipView* tip = b.vc->authTipView();
            EXPECT_EQ(tip->selectBtn()->text(), text("SelectPhotoPermit"));
            EXPECT_EQ(tip->allowBtn()->text(), text("PermitAllSetting"));
            EXPECT_TRUE(tip->infoBtn()->isVisible());
            // "Select photos" opens the picker; the chosen photo joins the grid.
            b.picked = {QFile::decodeName(b.tree.path("a.jpg"))};
            // The scripted picker returns b.picked at the moment of the click, so it had to be
            // filled before this line.
            QTest::mouseClick(tip->selectBtn(), Qt::LeftButton);
            EXPECT_EQ(b.pickers, 1);
            ASSERT_TRUE(b.waitRows(2));
            // a.jpg is dated 2023 and c.jpg 2022, so the newly picked photo goes in front of the
            // one already shown.
            EXPECT_EQ(b.ids(), (QStringList{"a.jpg", "c.jpg"}));
            EXPECT_TRUE(tipShown(b));  // limited stays limited
        }
        if (c.tipStatus == 2) {
            QMAuthTipView* tip = b.vc->authTipView();
            EXPECT_EQ(tip->selectBtn()->text(), text("PermitCloseAndContinue"));
            EXPECT_FALSE(tip->infoBtn()->isVisible());
            // QRect::bottom() is y + height - 1, so height() - 11 leaves a gap of 10 pixels: in a
            // controller 600 high the tip's last row is 589, and rows 590 to 599 stay free.
            EXPECT_EQ(tip->geometry().bottom(), b.vc->height() - 11);
            // The settings button asks again; allowing all loads the photos.
            b.answer = photos::PhotoAccessPrompt::Choice::AllowAll;
            QTest::mouseClick(tip->allowBtn(), Qt::LeftButton);
            // The fixture counts prompts, so this shows that the click asked exactly once and that
            // opening in the denied state asked nothing.
            EXPECT_EQ(b.prompts, 1);
            ASSERT_TRUE(b.waitRows(3));
            EXPECT_FALSE(tipShown(b));
        }
    }
}

TEST_F(MainGrid, DeniedTipCloses)
{
    Browse b;
    writeThreePhotos(b.tree);
    b.open(2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return tipShown(b); }));
    // The same button that opens the picker under limited access closes the tip under denied
    // access. Closing it must not load photos, hence the check for zero rows.
    QTest::mouseClick(b.vc->authTipView()->selectBtn(), Qt::LeftButton);
    EXPECT_FALSE(tipShown(b));
    EXPECT_EQ(b.rows(), 0);
}

// Never decided: the request view covers the whole window; closing it still
// asks; an answer of full access removes it and loads the camera roll.
TEST_F(MainGrid, UndecidedShowsRequestOverWindowThenLoads)
{
    // Both buttons of the request view must end in the same prompt, so the whole sequence runs
    // once for each.
    for (bool viaClose : {true, false}) {
        SCOPED_TRACE(viaClose);
        Browse b;
        writeThreePhotos(b.tree);
        b.open(0);
        // The view is deleted during the test. A QPointer turns null when that happens, where a
        // raw pointer would dangle.
        QPointer<QMAuthReqView> req = b.vc->authView();
        ASSERT_TRUE(req);
        EXPECT_EQ(req->parentWidget(), b.window.get());
        // The request view is parented to the window and not to the grid, so its geometry is
        // compared with the full window rectangle. It may get that size only after a layout pass,
        // so the check polls.
        ASSERT_TRUE(testsupport::waitUntil([&] { return req->geometry() == b.window->rect(); }));
        EXPECT_EQ(b.vc->titleNameBtn()->text(), text("top_loading_text"));
        EXPECT_EQ(b.rows(), 0);
        EXPECT_EQ(b.prompts, 0);  // nothing is asked before the user acts
        QTest::mouseClick(viaClose ? req->dismissBtn() : req->photoAuthBtn(), Qt::LeftButton);
        ASSERT_TRUE(b.waitRows(3));
        EXPECT_EQ(b.prompts, 1);
        EXPECT_TRUE(testsupport::waitUntil([&] {
            // Objects handed to deleteLater() can stay alive while no event loop is running, so
            // each poll delivers the pending deletions itself.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return req.isNull();
        }));
        EXPECT_EQ(b.vc->authView(), nullptr);
        EXPECT_FALSE(tipShown(b));
    }
}

// Closing the prompt without an answer leaves the grid offering to ask again.
TEST_F(MainGrid, UnansweredPromptOffersToAskAgain)
{
    Browse b;
    writeThreePhotos(b.tree);
    // The prompt will return Undecided, which stands for a user who closes it without choosing.
    b.answer = photos::PhotoAccessPrompt::Choice::Undecided;
    b.open(0);
    QTest::mouseClick(b.vc->authView()->dismissBtn(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return b.vc->emptyView()->isVisible(); }));
    EXPECT_EQ(b.vc->emptyView()->actionButton()->text(), text("library_allow_access"));
    // The answer is changed before the second click, because the prompt closure reads it when it
    // runs.
    b.answer = photos::PhotoAccessPrompt::Choice::DontAllow;
    QTest::mouseClick(b.vc->emptyView()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return tipShown(b); }));
    // Tag 2 marks the denied form of the tip, the one whose select button closes it. The limited
    // form has tag 1.
    EXPECT_EQ(b.vc->authTipView()->selectTag(), 2);
    EXPECT_FALSE(b.vc->emptyView()->isVisible());
}

TEST_F(MainGrid, NewestFirstThumbnailsAndChanges)
{
    Browse b;
    writeThreePhotos(b.tree);
    b.open(3);
    ASSERT_TRUE(b.waitRows(3));
    // The dates are 2023 for a, 2022 for c and 2021 for b, so an order by name (a, b, c) would
    // fail here.
    EXPECT_EQ(b.ids(), (QStringList{"a.jpg", "c.jpg", "b.jpg"}));
    EXPECT_FALSE(b.vc->loadingView()->isVisible());

    // Thumbnails land on their rows: row 0 is the red photo.
    b.vc->gridModel()->requestVisibleNow();
    // Waiting for the first and the last row shows that thumbnails arrive across the list and not
    // just at its top.
    ASSERT_TRUE(testsupport::waitUntil([&] { return b.vc->gridModel()->hasThumbnail(0) && b.vc->gridModel()->hasThumbnail(2); }));
    const QPixmap first = b.vc->gridModel()->data(b.vc->gridModel()->index(0), QMPhotoGridModel::ThumbnailRole).value<QPixmap>();
    // The centre pixel is sampled because it lies furthest from the edges, where scaling or
    // cropping could mix in other colours.
    const QColor centre = first.toImage().pixelColor(first.width() / 2, first.height() / 2);
    EXPECT_GT(centre.red(), 200);  // JPEG tolerance
    EXPECT_LT(centre.green(), 60);

    // A new photo and a removed one: the grid follows the library.
    b.library->registerChangeObserver(b.vc);
    // The 2024 date puts d.jpg in front of a.jpg, so the expected order also proves that the new
    // photo was sorted in and not appended.
    libtest::writeFile(b.tree.path("d.jpg"), libtest::jpeg(40, 40, Qt::yellow, 0, "2024:01:01 10:00:00"));
    QFile::remove(QFile::decodeName(b.tree.path("b.jpg")));
    b.library->reload();
    // One photo is added and one removed, so the count is 3 before and after. Waiting on the
    // number of rows would pass at once; waiting on the names does not.
    ASSERT_TRUE(testsupport::waitUntil([&] { return b.ids() == QStringList{"d.jpg", "a.jpg", "c.jpg"}; }));
    EXPECT_EQ(b.vc->gridModel()->rowCount(), 3);

    // Emptied: the grid says so and offers another folder.
    for (const char* name : {"a.jpg", "c.jpg", "d.jpg"})
        QFile::remove(QFile::decodeName(b.tree.path(name)));
    b.library->reload();
    ASSERT_TRUE(b.waitRows(0));
    EXPECT_TRUE(b.vc->emptyView()->isVisible());
}

// An empty library says so; choosing another folder shows its photos.
TEST_F(MainGrid, EmptyLibraryOffersAnotherFolder)
{
    Browse b;
    libtest::LibraryTree other;
    // The photos go into the second tree only, so the library that b opens is empty.
    writeThreePhotos(other);
    QString askedWith;
    std::shared_ptr<photos::FolderPhotoLibrary> opened;
    b.open(3);
    // The chooser and the opener capture locals by reference, so the screen that holds them must
    // be gone before those locals are.
    b.vc->setFolderChooser([&](QWidget*, const QString& current) {
        askedWith = current;
        return QFile::decodeName(other.root());
    });
    b.vc->setLibraryOpener([&](const QString& folder) {
        // Copying the fixture's config keeps its scripted prompt and picker; only the root folder
        // differs.
        auto config = b.config;
        config.root = folder;
        opened = std::make_shared<photos::FolderPhotoLibrary>(config);
        return opened;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return b.vc->emptyView()->isVisible(); }));
    // With no photos the title reads "Default ▼" instead of "Recents ▼".
    EXPECT_EQ(b.vc->titleNameBtn()->text(), QStringLiteral("Default ▼"));
    EXPECT_TRUE(b.vc->emptyView()->detailLabel()->text().contains(QFile::decodeName(b.tree.root())));
    QTest::mouseClick(b.vc->emptyView()->actionButton(), Qt::LeftButton);
    // The chooser must be told the folder in use now, so that it can start from there.
    EXPECT_EQ(askedWith, QFile::decodeName(b.tree.root()));
    ASSERT_TRUE(b.waitRows(3));
    EXPECT_EQ(b.vc->library(), opened);
    EXPECT_FALSE(b.vc->emptyView()->isVisible());
    // Browse's destructor runs after the later locals are gone and waits only for its own library.
    // The window is therefore closed here, and the second library is drained while `other`, the
    // tree it reads, still exists.
    b.window.reset();
    opened->waitForIdle();
}

// The album list: camera roll first, then albums with photos; hidden,
// recently deleted, empty and folder-of-albums entries are left out. The
// chosen album comes back to the grid.
TEST_F(MainGrid, AlbumListChoosesAlbum)
{
    Browse b;
    writeThreePhotos(b.tree);
    writeThreePhotos(b.tree, "Trips");
    libtest::writeFile(b.tree.path("Trips/z.jpg"), libtest::jpeg(30, 30, Qt::gray, 0, "2020:01:01 10:00:00"));
    writeThreePhotos(b.tree, ".secret");
    writeThreePhotos(b.tree, "Family/Kids");  // a folder of albums: its photos count in Recents only
    QDir().mkpath(QFile::decodeName(b.tree.path("Empty")));
    b.open(3);
    // Ten is 3 photos at the root, 4 in Trips and 3 in Family/Kids. The 3 in .secret are not
    // counted, and Empty adds none.
    ASSERT_TRUE(b.waitRows(10));

    QMAlbumRef chosen;
    b.vc->titleNameBtnTapped();
    QMAlbumLIstVC* list = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto* top = b.nav->presentedController();
        // The album list is presented inside its own navigation controller, so it is found as the
        // top controller of whatever is presented. The check for isLoaded() keeps the test from
        // reading rows before the albums have been gathered.
        list = top ? qobject_cast<QMAlbumLIstVC*>(top->topViewController()) : nullptr;
        return list && list->isLoaded();
    }));
    QStringList rows;
    for (int i = 0; i < list->albums().size(); ++i)
        rows << list->cellAt(i)->albumNameLabel()->property("fullText").toString() + QLatin1Char('=')
                    + list->cellAt(i)->photoCountLabel()->text();
    // Name and count are joined into one string per row, so a single comparison covers the order,
    // the names, the counts and the absence of further rows.
    EXPECT_EQ(rows, (QStringList{"Recents=10", "Trips=4"}));
    EXPECT_FALSE(list->loadingView()->isVisible());
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->cellAt(1)->hasThumbnail(); }));

    QPointer<QMAlbumLIstVC> guard(list);
    // Row 0 is Recents, so row 1 is Trips. visualItemRect() gives viewport coordinates, which is
    // why the click is sent to the viewport and not to the table itself.
    const QRect row1 = list->tableView()->visualItemRect(list->tableView()->item(1));
    QTest::mouseClick(list->tableView()->viewport(), Qt::LeftButton, {}, row1.center());
    ASSERT_TRUE(b.waitRows(4));
    // Trips holds its own copies of a, b and c plus z.jpg from 2020. The 2023 photo comes first,
    // and its identifier includes the folder.
    EXPECT_EQ(b.ids().first(), QStringLiteral("Trips/a.jpg"));
    EXPECT_EQ(b.vc->titleNameBtn()->text(), QStringLiteral("Trips ▼"));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    }));

    // Cancel hands nothing back.
    b.vc->titleNameBtnTapped();
    // This time the list only has to exist, not to have loaded, so Cancel may be pressed while the
    // albums are still being gathered.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto* top = b.nav->presentedController();
        list = top ? qobject_cast<QMAlbumLIstVC*>(top->topViewController()) : nullptr;
        return list != nullptr;
    }));
    QTest::mouseClick(list->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return b.nav->presentedController() == nullptr; }));
    testsupport::waitUntil([] { return false; }, 200);  // the gathering may still answer
    // The grid still shows the 4 photos of Trips, so cancelling neither cleared the choice nor
    // went back to Recents.
    EXPECT_EQ(b.rows(), 4);
}

TEST_F(MainGrid, ReviewPromptOnceAfterFirstSave)
{
    Browse b;
    writeThreePhotos(b.tree);
    b.open(3);
    ASSERT_TRUE(b.waitRows(3));
    auto prompts = [&] {
        int n = 0;
        // A closed message box can remain a child of the window for a while, so only visible ones
        // are counted.
        for (QMessageBox* box : b.window->findChildren<QMessageBox*>(QStringLiteral("reviewPrompt")))
            n += box->isVisible() ? 1 : 0;
        return n;
    };
    // The appearance call is made by hand to stand for the user returning to the grid. Three calls
    // follow with save counts of none, 1 and 2, and only the second may open the prompt.
    b.vc->notifyDidAppear(false);
    EXPECT_EQ(prompts(), 0);  // nothing saved yet
    b.defaults->setInteger(QMEditVC::kSaveCountKey, 1);
    b.vc->notifyDidAppear(false);
    ASSERT_EQ(prompts(), 1);
    // The flag is already set while the prompt is still open, before the user has answered it.
    EXPECT_TRUE(b.defaults->boolForKey(QMMainVC::kReviewPopShowedKey));
    auto* box = b.window->findChild<QMessageBox*>(QStringLiteral("reviewPrompt"));
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("reviewLater")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return prompts() == 0; }));
    // The save count goes up again, so only the stored flag can be what holds the prompt back.
    b.defaults->setInteger(QMEditVC::kSaveCountKey, 2);
    b.vc->notifyDidAppear(false);
    EXPECT_EQ(prompts(), 0);

    // The flag outlives the screen: a new launch does not ask either.
    UserDefaults again(b.tree.stateDir() + QStringLiteral("/defaults.ini"));
    // A second UserDefaults object on the same path stands in for the next launch.
    EXPECT_TRUE(again.boolForKey(QMMainVC::kReviewPopShowedKey));
}

TEST_F(MainGrid, ClickOrEnterOpensEditScreenForThatPhoto)
{
    Browse b;
    writeThreePhotos(b.tree);
    b.open(3);
    ASSERT_TRUE(b.waitRows(3));
    QStringList opened;
    // A stand-in screen records the choice; the real edit screen has its own tests.
    QMMainVC::setEditScreenFactory([&](const QMAssertRef& record) {
        opened << record->asset->localIdentifier;
        return new ViewController;
    });
    QMPhotoGridView* grid = b.vc->collectionView();
    // Row 1 is c.jpg in newest-first order. The click lands in the middle of the rectangle the
    // view reports for that row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    EXPECT_EQ(opened, QStringList{"c.jpg"});
    EXPECT_EQ(b.nav->viewControllers().size(), 2);
    b.nav->popViewController(false);

    grid->setFocus();
    // Setting row 0 as current fixes the starting point: two presses of Right lead to row 2, which
    // is b.jpg.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(opened, (QStringList{"c.jpg", "b.jpg"}));
    b.nav->popViewController(false);
    // The factory is set on the class and so outlives this fixture, and its closure refers to the
    // local `opened`. Clearing it keeps later tests from calling into a list that no longer
    // exists.
    QMMainVC::setEditScreenFactory({});
    // By default the edit screen itself, on the grid's library.
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(b.nav->viewControllers().size(), 2);
    auto* edit = qobject_cast<QMEditVC*>(b.nav->topViewController());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->asset->localIdentifier, QStringLiteral("b.jpg"));
    b.nav->popViewController(false);
    testsupport::waitUntil([] { return false; }, 200);
}

TEST(PhotoGridLayout, SizesAndHitTesting)
{
    struct Case {
        double width;
        bool pad;
        int columns;
        double side;
    };
    // A tablet row needs n * 120 + (n - 1) * 10 points. Seven items need 900 and eight need 1030,
    // so widths of 1000 and 1024 both give 7 columns. On the phone, 390 - 12 = 378 is shared by 3
    // items, which makes 126 each.
    const Case cases[] = {
        {390, false, 3, 126},   // phone: (390 - 12) / 3
        {1000, true, 7, 120},   // tablet: 120-point items, as many as fit with 10 between
        {1024, true, 7, 120},
        {100, true, 1, 120},    // narrower than one item: one column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The third argument is the number of items, so the valid indexes are 0 to 49.
        const QMPhotoGridLayout l(c.width, c.pad, 50);
        EXPECT_EQ(l.columns(), c.columns);
        EXPECT_DOUBLE_EQ(l.side(), c.side);
        EXPECT_DOUBLE_EQ(l.itemRect(0).top(), 10);
        if (c.columns > 1) {
            EXPECT_NEAR(l.itemRect(c.columns - 1).right(), c.width, 1e-9);  // rows span the width
            // The column step minus the item side is the gap between neighbours. It may grow to
            // fill the width but must not fall below 10 on a tablet or 5 on a phone.
            EXPECT_GE(l.columnStep() - l.side(), c.pad ? 10 : 5);
        }
        const QRectF last = l.itemRect(49);
        EXPECT_NEAR(l.contentHeight(), last.bottom() + 59, 1.0);
        // Item 17 lies beyond the first row in each case, so the hit test has to use both the row
        // and the column.
        EXPECT_EQ(l.itemAt(l.itemRect(17).center()), 17);
        // The first row starts at y = 10, so a point at y = 5 is above it and belongs to no item.
        EXPECT_EQ(l.itemAt(QPointF(l.itemRect(0).left() + 1, 5)), -1);  // the top inset
    }
}

TEST(AuthTipView, StatesAndLayout)
{
    QMResources::installTranslations(QLocale(QLocale::English));
    QWidget host;
    host.resize(400, 600);
    auto* tip = new QMAuthTipView(&host);
    tip->setGeometry(10, 0, 380, 10);
    host.show();
    auto place = [&] {
        // The tip's height depends on its width and its text, so after each state change it must
        // be resized and events processed before positions are read.
        tip->resize(380, tip->heightForWidth(380));
        QCoreApplication::processEvents();
    };
    const QString neutralText = tip->selectBtn()->text();
    // Statuses 0, 1 and 3 have no tip of their own. The view must ignore them and keep both its
    // status and its button text.
    for (int s : {0, 1, 3})
        tip->updateForStatus(s);
    EXPECT_EQ(tip->shownStatus(), 0);
    EXPECT_EQ(tip->selectBtn()->text(), neutralText);

    tip->updateForStatus(4);
    place();
    const int limitedHeight = tip->height();
    EXPECT_EQ(tip->selectTag(), 1);
    EXPECT_TRUE(tip->infoBtn()->isVisibleTo(tip));
    // Here too, 11 means a 10-pixel margin, because bottom() names the last row inside the button.
    EXPECT_EQ(tip->selectBtn()->geometry().bottom(), tip->height() - 11);
    EXPECT_EQ(tip->infoBtn()->geometry().bottom(), tip->allowBtn()->y() - 11);
    EXPECT_EQ(tip->textLabel()->y(), 10);
    // The fixed parts add up to 110 pixels, so the height changes only with the text label.
    EXPECT_EQ(limitedHeight, 10 + tip->textLabel()->height() + 10 + 30 + 10 + 40 + 10);

    tip->updateForStatus(2);
    place();
    EXPECT_EQ(tip->selectTag(), 2);
    EXPECT_FALSE(tip->infoBtn()->isVisibleTo(tip));
    // Without the info button the text moves down to sit 10 pixels above the buttons, so no empty
    // strip is left where it was.
    EXPECT_EQ(tip->textLabel()->geometry().bottom(), tip->allowBtn()->y() - 11);

    tip->updateForStatus(4);
    place();
    // Going to the denied form and back must restore the same height, which shows that a state
    // leaves nothing behind.
    EXPECT_EQ(tip->height(), limitedHeight);
    EXPECT_EQ(tip->selectTag(), 1);

    // The panel reports 1 (settings) and 2 (pick photos); close is its own.
    QList<int> reported;
    tip->photoAuthBtnClicked = [&](int v) { reported << v; };
    QTest::mouseClick(tip->allowBtn(), Qt::LeftButton);
    QTest::mouseClick(tip->selectBtn(), Qt::LeftButton);
    EXPECT_EQ(reported, (QList<int>{1, 2}));
    tip->updateForStatus(2);
    QTest::mouseClick(tip->selectBtn(), Qt::LeftButton);
    // Still two entries: in the denied form the select button closes the tip without reporting a
    // value.
    EXPECT_EQ(reported.size(), 2);
    // Closing has removed the tip from its host, so the host no longer deletes it and the test has
    // to.
    EXPECT_EQ(tip->parent(), nullptr);
    delete tip;
}

TEST(AuthReqView, CardLayoutAndActions)
{
    QMResources::installTranslations(QLocale(QLocale::English));
    QMAuthReqView view;
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    // The 300 x 440 card is centred in the 800 x 600 view: (800 - 300) / 2 = 250 and (600 - 440) /
    // 2 = 80.
    EXPECT_EQ(view.card()->geometry(), QRect(250, 80, 300, 440));
    // Button positions are relative to the card. Margins of 20 leave a width of 260, and 440 - 45
    // - 40 puts the top at 355, 45 pixels above the card's lower edge.
    EXPECT_EQ(view.photoAuthBtn()->geometry(), QRect(20, 440 - 45 - 40, 260, 40));
    EXPECT_EQ(view.descriptionLabel()->geometry().bottom(), view.photoAuthBtn()->y() - 21);
    EXPECT_EQ(view.camAuthBtn(), nullptr);

    QTest::mouseClick(view.photoAuthBtn(), Qt::LeftButton);  // unset closures are skipped
    int asked = 0, closed = 0;
    view.photoAuthAction = [&] { ++asked; };
    view.closeAction = [&] { ++closed; };
    QTest::mouseClick(view.photoAuthBtn(), Qt::LeftButton);
    // Escape must take the same path as closing the view, so it raises `closed` and leaves `asked`
    // alone.
    QTest::keyClick(&view, Qt::Key_Escape);
    // The button was clicked twice, but the first click came before the closure was set, so only
    // one is counted.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(closed, 1);

    const QString before = view.photoAuthBtn()->text();
    view.showAccessGranted();
    EXPECT_EQ(view.photoAuthBtn()->text(), before);  // takes effect on the next turn
    QCoreApplication::processEvents();
    EXPECT_EQ(view.photoAuthBtn()->text(), qtTrId("authview_photo_done"));
}

}  // namespace
