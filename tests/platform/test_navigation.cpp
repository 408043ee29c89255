/*
 * Drives a navigation stack with synthetic events and checks which screens are on it, which are
 * shown and which are deleted. The fixture builds a controller with one root screen and turns
 * animation off, so that pushes and pops finish at once. Going back by edge drag, Alt+Left or the
 * mouse back button passes through a delegate that can refuse. Popped screens die by deferred
 * deletion, so tests call settle() before they check that an object is gone.
 */
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowLookup.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts its life-cycle calls, so a test can tell a screen that is loaded again from one that
// merely reappears.
class Screen : public ViewController {
public:
    int loads = 0;
    int appears = 0;
    QPushButton* button = nullptr;  // reaches the left edge, as a real control might

protected:
    void viewDidLoad() override
    {
        ++loads;
        button = new QPushButton(QStringLiteral("edge"), this);
        // Large enough to lie under y = 100 and under both drag starts, x = 4 and x = 120, so each
        // drag begins on a child control and not on bare background.
        button->setGeometry(0, 0, 200, 200);
    }
    void viewDidAppear(bool) override { ++appears; }
};

// Gives one fixed answer and counts the questions, which separates a refused gesture from one that
// never got as far as asking.
class Delegate : public NavigationGestureDelegate {
public:
    explicit Delegate(bool answer) : m_answer(answer) {}
    bool gestureRecognizerShouldBegin(NavigationController*) override
    {
        ++asked;
        return m_answer;
    }
    int asked = 0;

private:
    bool m_answer;
};

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The duration is static and outlives the controller, so TearDown puts 300 back for
        // whatever runs next.
        NavigationController::setTransitionDuration(0);
        root = new Screen;
        nav = std::make_unique<NavigationController>(root);
        nav->resize(400, 700);
        nav->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { NavigationController::setTransitionDuration(300); }

    Screen* push()
    {
        auto* s = new Screen;
        nav->pushViewController(s, true);
        QCoreApplication::processEvents();
        return s;
    }

    // A mouse drag along y = 100 of the top screen's button, in content coordinates.
    void drag(int fromX, int toX)
    {
        // The cast holds because the tests put only Screen objects on this stack; the button
        // exists once viewDidLoad has run.
        QWidget* target = static_cast<Screen*>(nav->topViewController())->button;
        // The pointer moves on the screen while the screen under it slides.
        const QPointF origin = target->mapToGlobal(QPointF(0, 0));
        // The global position is measured from where the button stood at the start, and the local
        // one is worked out anew for each event. With fixed local coordinates the sliding screen
        // would add its own movement to the drag.
        auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
            const QPointF global = origin + QPointF(x, 100);
            QMouseEvent e(type, target->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &e);
        };
        send(QEvent::MouseButtonPress, fromX, Qt::LeftButton);
        // From 4 to 70 the moves are at 19, 34, 49 and 64, and the release comes at 70.
        for (int x = fromX + 15; x < toX; x += 15)
            send(QEvent::MouseMove, x, Qt::LeftButton);
        // At a release Qt's button state no longer includes the button that was let go.
        send(QEvent::MouseButtonRelease, toX, Qt::NoButton);
        QCoreApplication::processEvents();
    }

    // processEvents does not deliver deferred deletions when no event loop is running, so they are
    // sent explicitly.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    Screen* root = nullptr;
    std::unique_ptr<NavigationController> nav;
};

TEST_F(NavigationTest, PushAndPopRunTheLifeCycleAndNeverPopTheRoot)
{
    EXPECT_EQ(root->loads, 1);
    EXPECT_EQ(root->appears, 1);
    Screen* a = push();
    EXPECT_EQ(a->loads, 1);
    EXPECT_EQ(a->appears, 1);
    EXPECT_EQ(nav->viewControllers(), (QList<ViewController*>{root, a}));
    EXPECT_TRUE(nav->navigationBar()->backButton()->isVisible());

    QPointer<ViewController> popped = nav->popViewController(true);
    EXPECT_EQ(popped, a);
    settle();
    EXPECT_TRUE(popped.isNull());
    // The root appears a second time but is not loaded again: its view outlives being covered.
    EXPECT_EQ(root->appears, 2);
    EXPECT_EQ(root->loads, 1);
    // With only the root left, a pop returns null and leaves the stack as it is.
    EXPECT_EQ(nav->popViewController(true), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_FALSE(nav->navigationBar()->backButton()->isVisible());
}

TEST_F(NavigationTest, AnimatedPushSlidesInAndSettles)
{
    // A real duration makes the state in mid-slide visible. The checks right after the push run
    // before any event is processed, so the screen is still off to the right and has not yet
    // appeared.
    NavigationController::setTransitionDuration(120);
    Screen* a = new Screen;
    nav->pushViewController(a, true);
    EXPECT_TRUE(nav->isTransitioning());
    EXPECT_GT(a->x(), 0);  // starts off to the right
    EXPECT_EQ(a->appears, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return a->appears == 1; }, 3000));
    EXPECT_EQ(a->x(), 0);
    EXPECT_FALSE(root->isVisible());
}

TEST_F(NavigationTest, EdgeDragGoesBackOnlyWhenTheDelegateAllows)
{
    // The asked count tells how far a gesture got. A drag from x = 120 never reaches the delegate,
    // while the one from 4 to 70 is allowed yet too short, so it asks once and pops nothing.
    struct Case {
        const char* name;
        int delegate;  // -1 none, 0 veto, 1 allow
        int fromX, toX;
        bool popped;
        int asked;
    } cases[] = {
        {"no delegate, long drag from the edge", -1, 4, 300, true, 0},
        {"delegate allows", 1, 4, 300, true, 1},
        {"delegate vetoes", 0, 4, 300, false, 1},
        {"drag starting away from the edge", 1, 120, 380, false, 0},
        {"short drag springs back", 1, 4, 70, false, 1},
    };
    for (const Case& c : cases) {
        Screen* top = push();
        std::unique_ptr<Delegate> delegate = c.delegate < 0 ? nullptr : std::make_unique<Delegate>(c.delegate == 1);
        nav->setGestureDelegate(delegate.get());
        QPointer<Screen> watch(top);
        drag(c.fromX, c.toX);
        settle();
        EXPECT_EQ(watch.isNull(), c.popped) << c.name;
        EXPECT_EQ(delegate ? delegate->asked : 0, c.asked) << c.name;
        // A drag that does not pop must leave the screen at x = 0 and the button released. The
        // screen is then popped by hand so that the next case starts from the root alone.
        if (!c.popped) {
            EXPECT_EQ(nav->topViewController(), top) << c.name;
            EXPECT_EQ(top->x(), 0) << c.name;
            EXPECT_FALSE(top->button->isDown()) << c.name;
            nav->popViewController(false);
            settle();
        }
        // Cleared before the delegate is destroyed at the end of this pass, so the controller
        // keeps no pointer to it.
        nav->setGestureDelegate(nullptr);
    }
}

TEST_F(NavigationTest, AltLeftAndTheMouseBackButtonAskTheDelegateToo)
{
    Delegate veto(false);
    Delegate allow(true);
    auto altLeft = [&] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
        // Sent to the top screen, not the controller: Qt passes an unhandled key or mouse event on
        // to the parent widgets.
        QApplication::sendEvent(nav->topViewController(), &e);
    };
    auto backButton = [&] {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(200, 300), nav->mapToGlobal(QPointF(200, 300)), Qt::BackButton,
                      Qt::BackButton, Qt::NoModifier);
        QApplication::sendEvent(nav->topViewController(), &e);
    };
    // Each round pushes a screen, is refused once, then goes back and tries again at the root. Two
    // rounds give the two refusals counted at the end.
    for (auto goBack : {std::function<void()>(altLeft), std::function<void()>(backButton)}) {
        push();
        nav->setGestureDelegate(&veto);
        goBack();
        EXPECT_EQ(nav->viewControllers().size(), 2);
        nav->setGestureDelegate(&allow);
        goBack();
        settle();
        EXPECT_EQ(nav->viewControllers().size(), 1);
        goBack();  // at the root nothing happens
        EXPECT_EQ(nav->viewControllers().size(), 1);
    }
    EXPECT_EQ(veto.asked, 2);
    nav->setGestureDelegate(nullptr);
}

TEST_F(NavigationTest, PresentedSheetHasItsOwnStackAndTakesTheBackKeys)
{
    push();
    auto* sheetRoot = new Screen;
    sheetRoot->navigationItem()->setTitle(QStringLiteral("Sheet"));
    // The sheet is asked for by the root, which is covered at this point, yet it turns up on the
    // controller of the whole stack.
    root->present(sheetRoot, false);  // from a screen below the top: handed to its stack
    NavigationController* sheet = nav->presentedController();
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet, nav.get());
    EXPECT_EQ(sheet->topViewController(), sheetRoot);
    EXPECT_EQ(sheet->navigationBar()->titleLabel()->text(), QStringLiteral("Sheet"));
    EXPECT_EQ(WindowLookup::topMostController(nav.get()), sheetRoot);
    EXPECT_TRUE(sheet->geometry().intersects(nav->rect()));

    // The stack under the sheet must not go back behind it.
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
    QApplication::sendEvent(sheetRoot, &e);
    EXPECT_EQ(nav->viewControllers().size(), 2);

    QPointer<Screen> watch(sheetRoot);
    bool completed = false;
    // Without animation, completion and deletion are both due by the time settle() returns. The
    // stack below keeps its two screens and its top one is the topmost again.
    sheetRoot->dismiss(false, [&] { completed = true; });
    settle();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(nav->presentedController(), nullptr);
    EXPECT_EQ(WindowLookup::topMostController(nav.get()), nav->topViewController());
}

TEST_F(NavigationTest, ItemsFollowTheTopScreenAndGoBackToIt)
{
    Screen* a = push();
    auto* right = NavigationItem::makeButton(QIcon(), QStringLiteral("Save"));
    a->navigationItem()->setRightItem(right);
    // The button becomes a child of the bar, although its lifetime follows the screen whose item
    // holds it.
    EXPECT_EQ(right->parentWidget(), nav->navigationBar());
    EXPECT_TRUE(right->isVisible());
    nav->popViewController(false);
    EXPECT_FALSE(right->isVisible());
    // Popping hides the button at once but does not delete it yet, so the pointer can still be
    // guarded here, before settle() removes the screen.
    QPointer<QWidget> watch(right);
    settle();
    EXPECT_TRUE(watch.isNull());  // deleted with its screen
}

}  // namespace
