/*
 * Drives HDUpscaler through a real EditSession, with a fake screen and a fake upscaler at the two
 * ends. A test first gives the session a patch, through recordPatch() or a real erase, then calls
 * hdBegin() and waits for the process-wide isProcessingImg flag to fall. Only then does it compare
 * the picture, the history, the scan counts and the upscaler's calls. That flag outlives each
 * fixture, so set-up checks it and tear-down puts it back.
 */
#include "FakeScreen.h"
#include "TempHome.h"
#include "platform/system/WorkPool.h"
#include "support/TestSupport.h"

#include "engine/EditSession.h"
#include "engine/HDUpscaler.h"
#include "engine/QMUtiValues.h"
#include "engine/RegionWorker.h"
#include "platform/system/UserDefaults.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

// Reads a flag shared by the whole process, not one that belongs to this fixture's session.
bool idle()
{
    return !QMUtiValues::shared().isProcessingImg;
}

// The super-resolution stand-in: twice the patch's size in a flat colour, or
// an error when asked to fail.
struct FakeUpscaler {
    // The alpha byte is ff because pixel() reports RGB32 pixels as opaque; with another alpha the
    // comparisons with this colour would fail.
    static constexpr QRgb kColor = 0xff3050e0;
    std::mutex mutex;
    QList<QSize> patches;
    QString error;

    ModelRunner::Result operator()(const QImage& patch)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded before the error check, so a call that fails still counts in calls().
        patches << patch.size();
        if (!error.isEmpty())
            return {QImage(), error};
        QImage out(patch.size() * 2, QImage::Format_RGB32);
        out.fill(kColor);
        return {out, {}};
    }
    int calls()
    {
        // Takes the same lock as the call operator, so the count can be read while a run is adding
        // to the list.
        std::lock_guard<std::mutex> lock(mutex);
        return patches.size();
    }
};

// Pixels of `a` and `b` that differ outside `keepOut`, and inside it.
std::pair<int, int> differences(const QImage& a, const QImage& b, const QRect& keepOut)
{
    // Walks the size of `a` and reads `b` at the same positions, so `b` must be at least as large.
    int outside = 0, inside = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++(keepOut.contains(x, y) ? inside : outside);
    return {outside, inside};
}

// Whole numbers inside the 200 x 150 photo, so toRect() loses nothing. It covers x 40 to 139 and y
// 50 to 109, which puts the pixel (90, 80) sampled below in its middle.
const QRectF kMergeRect(40, 50, 100, 60);

class HDTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // A run left over from another test would make hdBegin() answer with the busy notice
        // instead of working.
        ASSERT_TRUE(idle());
        defaults = std::make_unique<UserDefaults>(m_home.filePath("defaults.ini"));
        // The lambda looks up eraseWorker at the time of the call, so a test can set it after
        // SetUp() has run. While it is unset, an erase gets an empty RegionResult.
        session = EditSession::create(
            screen, [this](const RegionRequest& r) { return eraseWorker ? eraseWorker(r) : RegionResult(); },
            [] { return InpaintingMode::cropROI; });
        // The lambda holds its own share of the upscaler, so a late call cannot outlive the
        // object. It ignores the second image.
        hd = HDUpscaler::create(session, screen, *defaults,
                                [up = upscaler](const QImage& p, const QImage&) { return (*up)(p); });
        session->openImage(testsupport::patternImage(200, 150));
    }

    void TearDown() override
    {
        // Comes before the wait: a job still blocked at the gate, for instance after a failed
        // assertion, could not end otherwise and the flag would stay up. The 100 permits are far
        // more than the single one a job here takes.
        gate.release(100);
        EXPECT_TRUE(testsupport::waitUntil(idle));
        hd.reset();
        session.reset();
        WorkPool::shared().waitForDone();
        // Lowered by hand once the pool is drained, so that a run that timed out here does not
        // fail the next test's SetUp().
        QMUtiValues::shared().isProcessingImg = false;
        TempHomeTest::TearDown();
    }

    // A 100 x 60 patch recorded at kMergeRect, as an erase leaves it.
    void recordPatch(const QImage& coverage = QImage())
    {
        const QImage patch = testsupport::solidImage(100, 60, Qt::red);
        QImage composite = fake->displayed.copy();
        // The temporary painter is destroyed at the end of this statement, so painting has
        // finished before the composite is handed on.
        QPainter(&composite).drawImage(kMergeRect.topLeft(), patch);
        session->commitResult(composite, EditSession::Patch{patch, kMergeRect, coverage});
        // Assigned directly instead of through setDisplayedImage(), so the set-up leaves
        // displaySets alone.
        fake->displayed = composite;
    }

    // A timeout ends only this helper, because a fatal assertion returns from the function it
    // stands in; the calling test carries on.
    void hdAndWait()
    {
        hd->hdBegin();
        ASSERT_TRUE(testsupport::waitUntil(idle));
    }

    std::unique_ptr<FakeScreen> fake = std::make_unique<FakeScreen>();
    // The empty deleter leaves ownership with `fake`. Since `fake` is declared first it is
    // destroyed last, after everything that may hold this pointer.
    std::shared_ptr<EditScreen> screen{fake.get(), [](EditScreen*) {}};
    std::shared_ptr<FakeUpscaler> upscaler = std::make_shared<FakeUpscaler>();
    std::unique_ptr<UserDefaults> defaults;
    std::function<RegionResult(const RegionRequest&)> eraseWorker;
    std::shared_ptr<EditSession> session;
    std::shared_ptr<HDUpscaler> hd;
    // Starts with no permits, so the first acquire() blocks until a test or TearDown() releases
    // it.
    QSemaphore gate;
};

TEST_F(HDTest, FirstRequestExplainsAndItsActionRunsHDAndRemembers)
{
    recordPatch();
    const qsizetype before = session->imagesSoFar().size();

    hd->hdBegin();
    ASSERT_EQ(fake->alerts.size(), 1);
    EXPECT_EQ(fake->alerts[0].title, "message_title");  // keys: no translator is installed here
    EXPECT_EQ(fake->alerts[0].message, "hdmsg");
    EXPECT_EQ(fake->alerts[0].actionTitle, "hddone");
    EXPECT_EQ(upscaler->calls(), 0);
    EXPECT_FALSE(defaults->boolForKey(HDUpscaler::kShownKey));

    // Called by hand in place of the user's tap. The shown key is still false while the alert is
    // merely up and becomes true through this action, after which the next request goes straight
    // to work.
    fake->alerts[0].action();
    ASSERT_TRUE(testsupport::waitUntil(idle));
    EXPECT_EQ(upscaler->calls(), 1);
    EXPECT_TRUE(defaults->boolForKey(HDUpscaler::kShownKey));
    EXPECT_EQ(session->imagesSoFar().size(), before + 1);

    hdAndWait();
    EXPECT_EQ(fake->alerts.size(), 1);
    EXPECT_EQ(upscaler->calls(), 2);
    EXPECT_EQ(session->imagesSoFar().size(), before + 2);
}

TEST_F(HDTest, DrawsOnlyIntoTheMergeRectAndKeepsThePatch)
{
    defaults->setBool(HDUpscaler::kShownKey, true);
    recordPatch();
    const QImage patch = *session->croppedImage();
    const qsizetype before = session->imagesSoFar().size();

    // The second run starts from the first one's picture but must read the stored patch again. If
    // the doubled output replaced the patch, the second recorded size would be 200 x 120 instead
    // of 100 x 60.
    for (int run = 1; run <= 2; ++run) {
        const QImage previous = fake->displayed;
        hdAndWait();
        EXPECT_EQ(session->imagesSoFar().size(), before + run);
        EXPECT_EQ(fake->scanStarts, run);
        EXPECT_EQ(fake->scanStops, run);
        EXPECT_TRUE(fake->errors.isEmpty());
        const auto [outside, inside] = differences(fake->displayed, previous, kMergeRect.toRect());
        EXPECT_EQ(outside, 0);
        // Checked in the first run only: by the second, the rectangle already has the upscaler's
        // colour, so there is no such change to count.
        if (run == 1) {
            EXPECT_EQ(inside, 100 * 60);  // red became the upscaler's colour everywhere
        }
        EXPECT_EQ(fake->displayed.pixel(90, 80), FakeUpscaler::kColor);
        EXPECT_EQ(fake->displayed.size(), previous.size());
        // Compares addresses, not pixels. Copies of a QImage share one buffer, so equal pointers
        // show that the session still holds the very same patch.
        EXPECT_EQ(session->croppedImage()->constBits(), patch.constBits());
        EXPECT_EQ(session->toMergeRect(), kMergeRect);
    }
    EXPECT_EQ(upscaler->patches, (QList<QSize>{{100, 60}, {100, 60}}));
}

// After a real erase, HD writes only where the erase's feathered coverage
// reaches: the rest of the merge rectangle keeps the photo's exact pixels.
TEST_F(HDTest, CompositesThroughTheErasesCoverage)
{
    defaults->setBool(HDUpscaler::kShownKey, true);
    eraseWorker = RegionWorker([](InpaintingMode, const QImage&, const QImage&) {
        QImage out(512, 512, QImage::Format_RGB32);
        out.fill(Qt::green);
        return ModelRunner::Result{out, {}};
    });
    QImage mask(200, 150, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::black);
    QPainter(&mask).fillRect(QRect(90, 70, 20, 15), Qt::white);
    // Each mode gets the same mask, so the test does not depend on which brush the session has
    // active.
    for (auto& m : fake->masks)
        m = mask;
    session->run();
    ASSERT_TRUE(testsupport::waitUntil(idle));
    ASSERT_TRUE(fake->errors.isEmpty()) << fake->errors.join(' ').toStdString();
    const QImage erased = fake->displayed;
    const QImage coverage = session->patchState().mergeMask;
    // The coverage has one pixel for each pixel of this rectangle. With the merge rectangle at
    // (60, 45), the mask's corner (90, 70) is looked up at (30, 25).
    const QRect r = session->toMergeRect()->toAlignedRect();
    ASSERT_EQ(coverage.size(), r.size());

    hdAndWait();

    int changedWithoutCoverage = 0, changed = 0;
    for (int y = 0; y < erased.height(); ++y)
        for (int x = 0; x < erased.width(); ++x) {
            if (fake->displayed.pixel(x, y) == erased.pixel(x, y))
                continue;
            ++changed;
            // The contains() test has to come first: it keeps the lookup inside the coverage image
            // for pixels outside the rectangle.
            if (!r.contains(x, y) || qGray(coverage.pixel(x - r.x(), y - r.y())) == 0)
                ++changedWithoutCoverage;
        }
    // The selection alone has 300 pixels, so the strict comparison asks for changes in the
    // feathered rim too.
    EXPECT_GT(changed, 20 * 15);
    EXPECT_EQ(changedWithoutCoverage, 0);
}

TEST_F(HDTest, WithoutAPatchShowsNocropAndDoesNothingElse)
{
    defaults->setBool(HDUpscaler::kShownKey, true);

    // Called without hdAndWait(), because the request must be turned down before any run starts.
    // The one history entry expected below is the photo opened in SetUp().
    hd->hdBegin();

    EXPECT_EQ(fake->infos, QStringList{"nocrop"});
    EXPECT_EQ(fake->scanStarts, 0);
    EXPECT_TRUE(idle());
    EXPECT_EQ(upscaler->calls(), 0);
    EXPECT_EQ(session->imagesSoFar().size(), 1);
}

TEST_F(HDTest, ARequestDuringARunGetsTheBusyNoticeAndChangesNothing)
{
    recordPatch();
    // A run in progress, held at the gate.
    ASSERT_TRUE(session->startJob([this](EditSession&) -> EditSession::JobOutcome {
        gate.acquire();
        return {{}, QStringLiteral("stopped")};
    }));
    const QStringList history = session->imagesSoFar();

    // Two states of the shown key times two entry points give the four notices expected below.
    // With the key false, the busy check must also come before the explaining alert, or `alerts`
    // would not be empty.
    for (bool shownBefore : {false, true}) {
        defaults->setBool(HDUpscaler::kShownKey, shownBefore);
        hd->hdBegin();
        hd->runHD();
    }

    EXPECT_EQ(fake->busyNotices, 4);
    EXPECT_TRUE(fake->alerts.isEmpty());
    EXPECT_EQ(fake->scanStarts, 0);
    gate.release();
    ASSERT_TRUE(testsupport::waitUntil(idle));
    // Lets work queued in the pool finish before the counts are read, so an upscale started by
    // mistake would show.
    WorkPool::shared().waitForDone();
    EXPECT_EQ(upscaler->calls(), 0);
    EXPECT_EQ(session->imagesSoFar(), history);
}

TEST_F(HDTest, AFailedUpscaleAddsNoEntryAndReturnsToIdle)
{
    defaults->setBool(HDUpscaler::kShownKey, true);
    recordPatch();
    upscaler->error = QStringLiteral("realesrgangeneral512: model file is corrupt");
    const QStringList history = session->imagesSoFar();
    const QImage shown = fake->displayed;

    hdAndWait();

    EXPECT_EQ(session->imagesSoFar(), history);
    EXPECT_EQ(fake->displayed, shown);
    ASSERT_EQ(fake->errors.size(), 1);
    EXPECT_TRUE(fake->errors[0].contains("corrupt"));
    // The failure path must end the scanning effect too, not just report the error.
    EXPECT_EQ(fake->scanStops, 1);
}

}  // namespace
