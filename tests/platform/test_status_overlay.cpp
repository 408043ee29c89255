/*
 * Checks when the shared status panel is due to hide. The fixture puts the one shared overlay on a
 * window of its own and swaps its clock for a counter, so time moves for it only when a test adds
 * to clockMs. The tests then read the scheduled delay rather than wait for it.
 */
#include "platform/ui/StatusOverlay.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class StatusOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(390, 700);
        window.show();
        overlay = StatusOverlay::shared();
        overlay->setHost(&window);
        overlay->setClock([this] { return clockMs; });
        overlay->setMinimumDisplayTime(2.0);
    }
    // The shared overlay outlives the fixture. The clock lambda captures this object, and a
    // QWidget deletes its children, so both ties are cut before window is destroyed.
    void TearDown() override
    {
        overlay->setClock({});
        overlay->setHost(nullptr);
        overlay->setParent(nullptr);
    }

    QWidget window;
    StatusOverlay* overlay = nullptr;
    qint64 clockMs = 1'000'000;
};

TEST_F(StatusOverlayTest, StatusesStayAtLeastTheMinimumTime)
{
    overlay->showSuccess(QStringLiteral("Saved"));
    EXPECT_EQ(overlay->kind(), StatusOverlay::Kind::success);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->parentWidget(), &window);
    EXPECT_EQ(overlay->scheduledHideMs(), 2000);

    overlay->showInfo(QString(120, QLatin1Char('x')));  // a long text gets reading time, capped
    EXPECT_EQ(overlay->scheduledHideMs(), 5000);

    // A minimum above the 5000 cap wins: 6.0 seconds gives 6000.
    overlay->setMinimumDisplayTime(6.0);
    overlay->showError(QStringLiteral("Disk full"));
    EXPECT_EQ(overlay->scheduledHideMs(), 6000);
}

TEST_F(StatusOverlayTest, EarlyDismissIsDeferredToTheMinimumNotDropped)
{
    overlay->showProgress(QStringLiteral("Saving…"));
    EXPECT_EQ(overlay->scheduledHideMs(), -1);  // progress waits for its result

    clockMs += 500;
    overlay->dismiss();
    // 500 of the 2000 ms have passed, so 1500 remain.
    EXPECT_EQ(overlay->scheduledHideMs(), 1500);

    clockMs += 3000;
    overlay->dismiss();
    // After 3500 ms nothing remains, yet the hide still goes through the event loop.
    EXPECT_EQ(overlay->scheduledHideMs(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay->kind(), StatusOverlay::Kind::none);
    EXPECT_FALSE(overlay->isVisible());

    overlay->dismiss();  // nothing shown: nothing scheduled
    EXPECT_EQ(overlay->scheduledHideMs(), -1);
}

}  // namespace
