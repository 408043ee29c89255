/*
 * Checks that a one-button alert runs its handler exactly once and is then deleted, whether the
 * button is clicked or Escape is pressed, and that no alert is made without a window.
 */
#include "platform/ui/Alert.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Alert, OneActionRunsItsHandlerWhicheverWayTheAlertCloses)
{
    QWidget window;
    window.show();
    EXPECT_EQ(Alert::show(nullptr, QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("OK")), nullptr);

    for (bool byEscape : {false, true}) {
        int runs = 0;
        // The guarded pointer turns null when the box is destroyed, so the last check never
        // touches a dead object.
        QPointer<QMessageBox> box = Alert::show(&window, QStringLiteral("Notice"), QStringLiteral("Busy"),
                                                QStringLiteral("Got it"), [&] { ++runs; });
        ASSERT_TRUE(box);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("Got it"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("Busy"));
        if (byEscape) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &esc);
        } else {
            box->buttons().first()->click();
        }
        // Deferred deletions wait for an event loop, and none runs here, so they are delivered by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(runs, 1) << (byEscape ? "escape" : "click");
        EXPECT_TRUE(box.isNull());
    }
}

}  // namespace
