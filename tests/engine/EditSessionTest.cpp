/*
 * Drives a real EditSession with a fake screen and a fake region worker, and checks the history
 * lists, the controls, the stored files and the messages shown. A test queues results in the
 * worker, starts a run, then polls the shared processing flag until the run has finished on the
 * main thread. Undo and redo change the lists at once but read the image on the work pool, so
 * checks of the display must first settle or drain. The flag, the pool and the store are shared by
 * the whole process, so teardown has to bring them to rest before the next test.
 */
#include "FakeScreen.h"
#include "TempHome.h"
#include "platform/system/WorkPool.h"
#include "support/TestSupport.h"

#include "engine/EditScreen.h"
#include "engine/EditSession.h"
#include "engine/QMFileManager.h"
#include "engine/QMUtiValues.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gmock/gmock.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// The region worker's stand-in: hands out queued results, optionally held
// at a gate so that a run stays in progress.
struct FakeWorker {
    // Guards the two lists, because operator() runs on a pool thread while the test polls calls()
    // from the main one.
    std::mutex mutex;
    QList<RegionResult> results;
    QList<RegionRequest> requests;
    bool gated = false;
    bool throws = false;
    QSemaphore gate;

    RegionResult operator()(const RegionRequest& request)
    {
        // The flag is copied under the lock and acted on after it is released. Waiting at the gate
        // with the mutex held would block calls(), which the tests poll while a run is held.
        bool wait = false;
        RegionResult result;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before the gate, so calls() == 1 already means that the run has reached the
            // worker, even though it is still held.
            requests << request;
            wait = gated;
            // With an empty queue the default result goes back, which has no composite and counts
            // as a failed erase.
            if (!results.isEmpty())
                result = results.takeFirst();
        }
        if (wait)
            gate.acquire();
        // Comes after the result was taken, so a throwing call still uses up its queued entry and
        // leaves nothing behind for the next case.
        if (throws)
            throw std::runtime_error("worker blew up");
        return result;
    }
    int calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests.size();
    }
};

const QRectF kMergeRect(4, 3, 8, 6);

RegionResult resultOf(QColor color)
{
    RegionResult r;
    // The composite has the size of the photo that open() uses, and the patch has the 8 by 6 size
    // of kMergeRect.
    r.composite = testsupport::solidImage(40, 30, color);
    r.patch = testsupport::solidImage(8, 6, color);
    r.mergeRect = kMergeRect;
    return r;
}

// History images come back through JPEG at the highest quality: a flat colour
// stays within 8 levels summed over the channels.
bool showsColor(const QImage& image, QColor want)
{
    // A null image has no pixel to sample; returning false makes the check fail cleanly.
    if (image.isNull())
        return false;
    // One pixel in the middle is enough for flat images. For red, (252, 2, 1) is off by 3 + 2 + 1
    // = 6 and passes, while (250, 3, 2) is off by 10 and does not.
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
               std::abs(c.blue() - want.blue()) <= 8;
}

bool idle()
{
    return !QMUtiValues::shared().isProcessingImg;
}

class SessionTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The flag is process-wide, so a run left over from an earlier test would make this test's
        // runs be refused.
        ASSERT_TRUE(idle());
        const QImage mask = testsupport::solidImage(40, 30, Qt::white);
        for (auto& m : fake->masks)
            m = mask;
        // The callback holds its own shared_ptr to the worker, so a job that outlives the
        // fixture's reference still has a worker to call.
        session = EditSession::create(
            screen, [w = worker](const RegionRequest& r) { return (*w)(r); },
            [] { return InpaintingMode::cropROI; });
    }

    void TearDown() override
    {
        // Opens the gate for a run that a failed test left held; otherwise the waits below could
        // not finish. The order then matters: the run ends, the session goes, the pool empties,
        // and only after that does the base class tear down, so no pool task is still working in
        // the store.
        worker->gate.release(100);
        EXPECT_TRUE(testsupport::waitUntil(idle));
        session.reset();
        WorkPool::shared().waitForDone();
        QMUtiValues::shared().isProcessingImg = false;
        TempHomeTest::TearDown();
    }

    // The scale becomes the photo's device pixel ratio. An undo test opens at 2.0 to see that
    // ratio return.
    void open(QColor color, double scale = 1.0)
    {
        session->openImage(testsupport::solidImage(40, 30, color, scale));
    }

    void erase(QColor color)
    {
        {
            // The result has to be queued before run(), as the worker may ask for it at once.
            std::lock_guard<std::mutex> lock(worker->mutex);
            worker->results << resultOf(color);
        }
        session->run();
        // A failed ASSERT leaves only this helper, not the calling test, which is why callers
        // check the history size again before they index into it.
        ASSERT_TRUE(testsupport::waitUntil(idle));
    }

    // Undo and redo show their image once it has been read on the pool.
    void settle()
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !session->historyLoadPending(); }));
    }

    // Every read started so far has reached the main thread, stale ones too.
    void drain()
    {
        // settle() returns once the newest read has landed, but superseded ones may still be
        // running. Waiting for the pool ends those, and sending the posted events delivers what
        // they queued for the main thread. In another order a late delivery could slip past the
        // checks.
        settle();
        WorkPool::shared().waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    void expectControls(bool undo, bool redo, bool compareHd)
    {
        EXPECT_EQ(fake->undoEnabled, undo);
        EXPECT_EQ(fake->redoEnabled, redo);
        EXPECT_EQ(fake->compareHdVisible, compareHd);
    }

    // The screen is held like a widget holds itself: a non-owning shared_ptr
    // whose reset stands for the screen going away while the object stays
    // readable, so that any later touch would still be counted.
    std::unique_ptr<FakeScreen> fake = std::make_unique<FakeScreen>();
    std::shared_ptr<EditScreen> screen{fake.get(), [](EditScreen*) {}};
    std::shared_ptr<FakeWorker> worker = std::make_shared<FakeWorker>();
    std::shared_ptr<EditSession> session;
};

TEST_F(SessionTest, OpeningRecordsOneEntryAndLeavesTheControlsInitial)
{
    open(Qt::red);

    const QStringList history = session->imagesSoFar();
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(history.size(), 1);
    EXPECT_TRUE(QMFileManager::isEntryName(history[0]));
    // The entry is listed at once but its file is written on the pool, so the store is polled
    // until it matches.
    EXPECT_TRUE(testsupport::waitUntil([&] { return storeFiles() == history; }));
    EXPECT_TRUE(session->redoimagesSoFar().isEmpty());
    EXPECT_TRUE(showsColor(fake->displayed, Qt::red));
    EXPECT_TRUE(showsColor(fake->unedited, Qt::red));
    EXPECT_FALSE(fake->framedOn.isNull());
    expectControls(false, false, false);
    EXPECT_EQ(session->brushMode(), BrushMode::brush);
    EXPECT_EQ(session->inpaintMode(), InpaintingMode::cropROI);
}

TEST_F(SessionTest, OpeningANullImageIsRefused)
{
    session->openImage(QImage());
    EXPECT_EQ(fake->errors, QStringList{EditSession::kCannotOpen});
    EXPECT_TRUE(session->imagesSoFar().isEmpty());
    // A refused image must not even cause the store's folder to be created.
    EXPECT_FALSE(QFile::exists(storeDir()));
}

TEST_F(SessionTest, SelectToolSetsTheModeAndTheVisibleOverlay)
{
    struct Case {
        int tool;
        BrushMode mode;
        bool changesVisibility;
    };
    // Tool 7 is not a known tool: the mode falls back to brush, but the overlays stay as
    // selectTool(3) left them, so the expected visibility is false, false, true.
    for (const Case& c : {Case{2, BrushMode::lasso, true}, Case{3, BrushMode::rectangle, true},
                          Case{1, BrushMode::brush, true}, Case{7, BrushMode::brush, false}}) {
        SCOPED_TRACE(c.tool);
        session->selectTool(3);  // a known visibility to start from
        session->selectTool(c.tool);
        EXPECT_EQ(session->brushMode(), c.mode);
        for (BrushMode m : {BrushMode::brush, BrushMode::lasso, BrushMode::rectangle}) {
            const bool expected = c.changesVisibility ? m == c.mode : m == BrushMode::rectangle;
            EXPECT_EQ(fake->visible[idx(m)], expected);
        }
    }
}

TEST_F(SessionTest, FirstResultIsRecordedDisplayedAndEndsTheRun)
{
    open(Qt::red);
    erase(Qt::green);

    ASSERT_EQ(worker->calls(), 1);
    const RegionRequest request = worker->requests[0];
    EXPECT_TRUE(showsColor(request.input, Qt::red));
    EXPECT_EQ(request.mask, *fake->masks[idx(BrushMode::brush)]);
    // The request carries the screen's own rectangles unchanged; the session's later toMergeRect
    // comes from the worker's result instead.
    EXPECT_EQ(request.cropRect, fake->crop);
    EXPECT_EQ(request.mergeRect, fake->merge);

    const QStringList history = session->imagesSoFar();
    ASSERT_EQ(history.size(), 2);
    // Checked without waiting: by the time the run is idle, the new entry's file has to be on
    // disk.
    EXPECT_TRUE(QFile::exists(QMFileManager::shared().pathForEntry(history[1])));
    expectControls(true, false, true);
    EXPECT_TRUE(showsColor(fake->displayed, Qt::green));
    // The composite becomes the input of the next erase, so edits build on each other.
    EXPECT_TRUE(showsColor(session->inputImage(), Qt::green));
    ASSERT_TRUE(session->croppedImage().has_value());
    EXPECT_EQ(session->croppedImage()->size(), QSize(8, 6));
    EXPECT_EQ(session->toMergeRect(), kMergeRect);
    EXPECT_EQ(fake->starts[0], 1);
    EXPECT_EQ(fake->stops[0], 1);
    EXPECT_EQ(fake->clears[0], 1);
    EXPECT_TRUE(fake->errors.isEmpty());
}

TEST_F(SessionTest, UndoWithOneEntryChangesNothingButRefreshes)
{
    open(Qt::red);
    const QStringList before = session->imagesSoFar();
    const int displaySets = fake->displaySets;

    session->undoRedo(true);
    session->undoRedo(false);  // redo with an empty redo stack

    EXPECT_EQ(session->imagesSoFar(), before);
    EXPECT_TRUE(session->redoimagesSoFar().isEmpty());
    // Neither call moved an entry, so no read may have been started.
    EXPECT_FALSE(session->historyLoadPending());
    drain();
    EXPECT_EQ(fake->displaySets, displaySets);
    // Both calls still refresh the controls, even though nothing moved.
    EXPECT_EQ(fake->refreshes, 2);
    expectControls(false, false, false);
}

TEST_F(SessionTest, UndoAndRedoMoveOneEntryAndShowItsImage)
{
    open(Qt::red, 2.0);
    erase(Qt::green);
    const QStringList ab = session->imagesSoFar();
    const auto patch = session->croppedImage();

    // The names move and the controls follow at once; the image is read on
    // the pool, so the screen keeps the current one until it arrives.
    session->undoRedo(true);
    // With a for the photo and b for the erase, the lists go from [a, b] and [] to [a] and [b].
    // One entry always stays, so undo is now disabled.
    EXPECT_EQ(session->imagesSoFar(), QStringList{ab[0]});
    EXPECT_EQ(session->redoimagesSoFar(), QStringList{ab[1]});
    expectControls(false, true, false);
    EXPECT_TRUE(session->historyLoadPending());
    EXPECT_TRUE(showsColor(fake->displayed, Qt::green));
    settle();
    EXPECT_TRUE(showsColor(fake->displayed, Qt::red));
    EXPECT_TRUE(showsColor(session->inputImage(), Qt::red));
    EXPECT_EQ(fake->displayed.devicePixelRatio(), 2.0);  // JPEG loses it; the photo's comes back
    expectControls(false, true, false);

    session->undoRedo(false);
    EXPECT_EQ(session->imagesSoFar(), ab);
    EXPECT_TRUE(session->redoimagesSoFar().isEmpty());
    settle();
    EXPECT_TRUE(showsColor(fake->displayed, Qt::green));
    expectControls(true, false, true);
    EXPECT_EQ(session->croppedImage(), patch);  // undo and redo leave the patch alone
}

TEST_F(SessionTest, ANewEraseAfterUndoKeepsTheRedoStack)
{
    open(Qt::red);
    erase(Qt::green);
    const QStringList ab = session->imagesSoFar();
    // The lists, as history and redo: [a, b] and [] become [a] and [b] here. The new erase gives
    // [a, c] and [b], and the final redo gives [a, c, b] and []. So b lands after c and does not
    // replace it.
    session->undoRedo(true);
    settle();
    erase(Qt::blue);

    const QStringList ac = session->imagesSoFar();
    ASSERT_EQ(ac.size(), 2);
    EXPECT_EQ(ac[0], ab[0]);
    EXPECT_EQ(session->redoimagesSoFar(), QStringList{ab[1]});
    expectControls(true, true, true);

    session->undoRedo(false);
    EXPECT_EQ(session->imagesSoFar(), (QStringList{ab[0], ac[1], ab[1]}));
    settle();
    EXPECT_TRUE(showsColor(fake->displayed, Qt::green));
}

TEST_F(SessionTest, NothingStartsWhileARunIsInProgress)
{
    open(Qt::red);
    worker->gated = true;
    // Two results are queued though one run is expected; a second run that slipped through would
    // have something to return and would show up in the counts.
    worker->results << resultOf(Qt::green) << resultOf(Qt::blue);
    session->run();
    // Waits until the worker holds the request, so the calls below certainly meet a run in
    // progress.
    ASSERT_TRUE(testsupport::waitUntil([&] { return worker->calls() == 1; }));

    session->run();
    session->lassoRun();
    session->rectangleRun();
    bool jobRan = false;
    EXPECT_FALSE(session->startJob([&](EditSession&) {
        jobRan = true;
        return EditSession::JobOutcome{};
    }));
    // The refused calls must not start the pulsing again either.
    EXPECT_EQ(fake->starts[0], 1);

    // The semaphore starts at zero, so one release lets exactly one held call through.
    worker->gate.release();
    ASSERT_TRUE(testsupport::waitUntil(idle));
    EXPECT_EQ(worker->calls(), 1);
    EXPECT_FALSE(jobRan);
    EXPECT_EQ(session->imagesSoFar().size(), 2);
}

TEST_F(SessionTest, CompareAfterUndoShowsTheUneditedPhoto)
{
    open(Qt::red);
    erase(Qt::green);
    erase(Qt::blue);
    session->undoRedo(true);
    settle();
    ASSERT_TRUE(showsColor(fake->displayed, Qt::green));

    session->compare(true);
    EXPECT_TRUE(fake->previewHidden);
    // The display shows the middle entry, green, yet compare goes back to the opened photo and not
    // to the entry before.
    EXPECT_TRUE(showsColor(fake->unedited, Qt::red));
    session->compare(false);
    EXPECT_FALSE(fake->previewHidden);
}

TEST_F(SessionTest, AMissingHistoryFileEmptiesTheDisplayAndRefusesTheNextRun)
{
    open(Qt::red);
    erase(Qt::green);
    const QStringList ab = session->imagesSoFar();
    // Fatal if nothing was removed, as the file must exist first for its loss to be tested.
    ASSERT_TRUE(QFile::remove(QMFileManager::shared().pathForEntry(ab[0])));

    CaptureStdout();
    session->undoRedo(true);
    // The message is printed when the read fails on the pool, so the reads must be over before the
    // captured output is collected.
    drain();
    EXPECT_EQ(GetCapturedStdout(), "Image not found.\n");
    EXPECT_TRUE(fake->displayed.isNull());
    EXPECT_TRUE(session->inputImage().isNull());
    // The names move even though the file is gone; only the image is lost.
    EXPECT_EQ(session->imagesSoFar(), QStringList{ab[0]});
    EXPECT_EQ(session->redoimagesSoFar(), QStringList{ab[1]});

    const QStringList filesBefore = storeFiles();
    worker->results << resultOf(Qt::blue);
    session->run();
    EXPECT_TRUE(idle());
    EXPECT_EQ(worker->calls(), 1);  // only the earlier erase
    EXPECT_EQ(fake->errors, QStringList{EditSession::kNoImageToErase});
    // Compares the two counts so that any pulsing that began has also ended, whichever way the run
    // was refused.
    EXPECT_EQ(fake->starts[0], fake->stops[0]);
    EXPECT_EQ(session->imagesSoFar(), QStringList{ab[0]});
    EXPECT_EQ(storeFiles(), filesBefore);
}

// Quick presses start reads that may finish in any order; only the newest
// reaches the screen, and a run is refused until it has.
TEST_F(SessionTest, QuickUndoRedoPressesEndOnTheLastEntrysImage)
{
    struct Case {
        const char* presses;  // u = undo, r = redo
        QColor shown;
    };
    // The entries are red, green and blue. In uuurr the third undo does nothing because one entry
    // must stay, so two redos lead back to blue; uur stops one step earlier, on green.
    const Case cases[] = {{"uu", Qt::red}, {"ur", Qt::blue}, {"uur", Qt::green}, {"uuurr", Qt::blue}};
    open(Qt::red);
    erase(Qt::green);
    erase(Qt::blue);
    const QStringList abc = session->imagesSoFar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses);
        const int displaySets = fake->displaySets;
        fake->errors.clear();
        // No events are processed between the presses, so no image can reach the session before
        // run() is called below.
        for (const char* p = c.presses; *p; ++p)
            session->undoRedo(*p == 'u');

        session->run();  // a stroke finished before the image arrived
        EXPECT_EQ(fake->errors, QStringList{EditSession::kNoImageToErase});
        EXPECT_TRUE(idle());

        drain();
        EXPECT_EQ(fake->displaySets, displaySets + 1);  // superseded reads never reach the screen
        EXPECT_TRUE(showsColor(fake->displayed, c.shown));
        EXPECT_TRUE(showsColor(session->inputImage(), c.shown));
        // Redoes everything so that the next case starts from the full three entries again.
        while (!session->redoimagesSoFar().isEmpty())
            session->undoRedo(false);
        drain();
        ASSERT_EQ(session->imagesSoFar(), abc);
    }
    // Only the two erases at the start reached the worker; the run in each case was refused before
    // that.
    EXPECT_EQ(worker->calls(), 2);
}

// The opened photo is written on the pool; an entry committed right after
// must not reach the store before it, or an undo could find no file. The
// store logs each write, in the order they happen.
TEST_F(SessionTest, AnEntryReadWhileItsFileIsStillBeingWrittenWaitsForIt)
{
    open(Qt::red);
    drain();
    // A result large enough that its encode takes a while, committed from the
    // pool as a job does; the entry is listed before its file exists.
    const QImage big = testsupport::solidImage(4000, 3000, Qt::green);
    WorkPool::shared().start([s = session, big] { s->commitResult(big); });
    // Returns as soon as the entry is listed, which is before its large file has been written.
    // That is the gap this test aims at.
    ASSERT_TRUE(testsupport::waitUntil([&] { return session->imagesSoFar().size() == 2; }));
    CaptureStdout();
    session->undoRedo(true);
    // The redo asks for the file that is still being encoded, so the read has to wait for it
    // instead of reporting it missing.
    session->undoRedo(false);
    drain();
    const QString log = QString::fromStdString(GetCapturedStdout());
    EXPECT_FALSE(log.contains("Image not found.")) << log.toStdString();
    // The opened photo is only 40 by 30, so the size proves that the large entry was read.
    EXPECT_EQ(fake->displayed.size(), big.size());
    EXPECT_TRUE(showsColor(fake->displayed, Qt::green));
}

TEST_F(SessionTest, AnUndoBetweenTheCommitAndTheFinishIsNotOverwrittenByTheResult)
{
    open(Qt::red);
    drain();
    worker->gated = true;
    {
        std::lock_guard<std::mutex> lock(worker->mutex);
        worker->results << resultOf(Qt::green);
    }
    session->run();
    worker->gate.release();
    // The result is committed on the pool; its finish is still queued for
    // the main thread, which does not process events here.
    QElapsedTimer wait;
    wait.start();
    // Sleeps instead of using waitUntil, which would let the queued finish through and close the
    // gap between commit and finish. The time limit keeps a lost commit from hanging the test.
    while (session->imagesSoFar().size() < 2 && wait.elapsed() < 10000)
        QThread::msleep(1);
    ASSERT_EQ(session->imagesSoFar().size(), 2);
    const int shownBefore = fake->displaySets;
    session->undoRedo(true);
    drain();
    ASSERT_TRUE(testsupport::waitUntil(idle));
    EXPECT_TRUE(showsColor(fake->displayed, Qt::red));
    // The one extra display is the undo's own image; the finish of the run must add none.
    EXPECT_EQ(fake->displaySets, shownBefore + 1) << "the erased image flashed up after the undo";
    EXPECT_EQ(session->imagesSoFar().size(), 1);
}

TEST_F(SessionTest, TheOpenedPhotoIsWrittenBeforeTheNextEntry)
{
    struct Case {
        const char* what;
        bool poolBusy;  // the write cannot start before the commit comes
    };
    for (const Case& c : {Case{"run at once", false}, Case{"commit while the pool is busy", true}}) {
        SCOPED_TRACE(c.what);
        // A new session for each case, so the history starts empty and ab holds only this case's
        // entries.
        session = EditSession::create(
            screen, [w = worker](const RegionRequest& r) { return (*w)(r); },
            [] { return InpaintingMode::cropROI; });
        QSemaphore blockers;
        // One blocking task per pool thread fills the pool. In the first case the count is 0, so
        // no blocker starts and the wait below passes at once.
        const int busyThreads = c.poolBusy ? WorkPool::shared().maxThreadCount() : 0;
        std::atomic<int> blocked{0};
        for (int i = 0; i < busyThreads; ++i)
            WorkPool::shared().start([&] {
                ++blocked;
                blockers.acquire();
            });
        ASSERT_TRUE(testsupport::waitUntil([&] { return blocked == busyThreads; }));

        CaptureStdout();
        // Large enough that its encode outlasts the erase by far.
        session->openImage(testsupport::patternImage(2400, 1800));
        if (c.poolBusy) {
            // The photo's write is still queued here and cannot start. The blockers are released
            // only after this call returns, so a commit that waited for that write would hang.
            session->commitResult(testsupport::solidImage(2400, 1800, Qt::green));
            blockers.release(busyThreads);
        } else {
            worker->results << resultOf(Qt::green);
            session->run();
            ASSERT_TRUE(testsupport::waitUntil(idle));
        }
        // All writes must be done before the log is read. It also ends the blockers, which use
        // this scope's locals by reference.
        WorkPool::shared().waitForDone();
        const QString log = QString::fromStdString(GetCapturedStdout());

        const QStringList ab = session->imagesSoFar();
        ASSERT_EQ(ab.size(), 2);
        const qsizetype first = log.indexOf(QStringLiteral("Image ") + ab[0] + QStringLiteral(" saved"));
        const qsizetype second = log.indexOf(QStringLiteral("Image ") + ab[1] + QStringLiteral(" saved"));
        // indexOf gives -1 for a missing line. With first at least 0, a second position beyond it
        // also proves that the second line exists.
        EXPECT_GE(first, 0);
        EXPECT_GT(second, first);

        session->undoRedo(true);
        settle();
        // In the first case the erased result is 40 by 30, so this size shows that the undo
        // brought the photo back.
        EXPECT_EQ(fake->displayed.size(), QSize(2400, 1800));
        EXPECT_TRUE(fake->errors.isEmpty());
    }
}

TEST_F(SessionTest, AFailedRunReturnsToIdleKeepingTheSelection)
{
    struct Case {
        const char* what;
        RegionResult result;
        bool throws;
        QString shown;
    };
    // Only a reason given by the worker is shown as it stands. An empty result and an exception
    // both lead to the general text, so "worker blew up" never reaches the screen.
    const Case cases[] = {
        {"worker error", RegionResult::failure("Model EM_512_16 could not be loaded"), false,
         "Model EM_512_16 could not be loaded"},
        {"no composite, no reason", RegionResult{}, false, EditSession::kEraseFailed},
        {"worker throws", resultOf(Qt::green), true, EditSession::kEraseFailed},
    };
    open(Qt::red);
    // Without this wait the photo's own write could land during a case and blur the later check
    // that a failed run adds no file.
    ASSERT_TRUE(testsupport::waitUntil([&] { return storeFiles().size() == 1; }));  // the opened photo's
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake->errors.clear();
        const int starts = fake->starts[0];
        worker->results << c.result;
        worker->throws = c.throws;
        session->run();
        ASSERT_TRUE(testsupport::waitUntil(idle));

        EXPECT_EQ(fake->errors, QStringList{c.shown});
        EXPECT_EQ(fake->starts[0], starts + 1);
        EXPECT_EQ(fake->stops[0], fake->starts[0]);
        // The selection is cleared only after a success, so the user can try again with the same
        // strokes.
        EXPECT_EQ(fake->clears[0], 0);
        EXPECT_EQ(session->imagesSoFar().size(), 1);
        EXPECT_EQ(storeFiles().size(), 1);
        EXPECT_FALSE(session->croppedImage().has_value());
        EXPECT_TRUE(showsColor(fake->displayed, Qt::red));
    }
    worker->throws = false;
}

TEST_F(SessionTest, AMissingMaskShowsTheToolsTextAndStopsThePulsing)
{
    struct Case {
        int tool;
        BrushMode mode;
        // A member pointer lets one loop go through all three entry points.
        void (EditSession::*run)();
        QString text;
    };
    const Case cases[] = {
        {1, BrushMode::brush, &EditSession::run, QStringLiteral("Get Brush falied")},
        {2, BrushMode::lasso, &EditSession::lassoRun, QStringLiteral("Get Lasso falied")},
        {3, BrushMode::rectangle, &EditSession::rectangleRun, QStringLiteral("Get Rectangle falied")},
    };
    open(Qt::red);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        fake->errors.clear();
        fake->masks[idx(c.mode)].reset();
        session->selectTool(c.tool);
        ((*session).*c.run)();

        EXPECT_EQ(fake->errors, QStringList{c.text});
        EXPECT_EQ(fake->starts[idx(c.mode)], 1);
        // The pulsing starts before the mask turns out to be missing, so this early exit has to
        // stop it too.
        EXPECT_EQ(fake->stops[idx(c.mode)], 1);
        EXPECT_TRUE(idle());
    }
    EXPECT_EQ(worker->calls(), 0);
    EXPECT_EQ(session->imagesSoFar().size(), 1);
}

TEST_F(SessionTest, AScreenThatGoesDuringARunIsNotTouchedAndTheFilesGoWithTheSession)
{
    open(Qt::red);
    worker->gated = true;
    worker->results << resultOf(Qt::green);
    session->run();
    ASSERT_TRUE(testsupport::waitUntil([&] { return worker->calls() == 1; }));

    // The screen goes (and, as it does, empties the store); the test drops
    // its own reference to the session too.
    screen.reset();
    QMFileManager::shared().deleteAllImages();
    // Watches the session without keeping it alive, which shows when the last owner lets go.
    const std::weak_ptr<EditSession> alive = session;
    session.reset();
    ASSERT_FALSE(alive.expired());  // the running job keeps it
    // Counts every call up to now, so one late call of any kind would show as a difference.
    const int callsBefore = fake->calls();

    worker->gate.release();
    // Waits for both: the run has to finish, and the job then has to drop the last reference to
    // the session.
    ASSERT_TRUE(testsupport::waitUntil([&] { return idle() && alive.expired(); }));
    EXPECT_EQ(fake->calls(), callsBefore);
    EXPECT_TRUE(storeFiles().isEmpty());  // the late entry did not outlive the session
}

// The commit path that HD reuses: a job that commits without a patch adds an
// entry and leaves the last patch and its rectangle as they were.
TEST_F(SessionTest, AJobCommitWithoutPatchKeepsTheLastPatch)
{
    open(Qt::red);
    erase(Qt::green);
    const auto before = session->patchState();
    bool finished = false;

    ASSERT_TRUE(session->startJob(
        [](EditSession& s) {
            // The job runs off the main thread, so it works from a snapshot of the session's
            // state.
            const EditSession::PatchState state = s.patchState();
            QImage composite = state.inputImage.copy();
            composite.fill(Qt::yellow);
            s.commitResult(composite);
            // The empty second field means no error, and the image given here is what the finish
            // displays.
            return EditSession::JobOutcome{composite, {}};
        },
        [&] { finished = true; }));
    ASSERT_TRUE(testsupport::waitUntil(idle));

    EXPECT_TRUE(finished);
    EXPECT_EQ(session->imagesSoFar().size(), 3);
    EXPECT_EQ(storeFiles().size(), 3);
    // The commit named no patch, so the one from the green erase must still be there, together
    // with its rectangle.
    EXPECT_EQ(session->croppedImage(), before.croppedImage);
    EXPECT_EQ(session->toMergeRect(), before.toMergeRect);
    EXPECT_TRUE(showsColor(fake->displayed, Qt::yellow));
    expectControls(true, false, true);
}

}  // namespace
