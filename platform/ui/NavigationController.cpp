/*
 * Runs a stack of screens under a bar and shows further stacks as sheets over it. Push, pop and a
 * completed edge swipe change m_stack and the bar first, then runSlide() moves the two screens and
 * finishTransition() hides the old one, settles the layout and sends the did-appear message. Input
 * arrives through an application-wide event filter, which turns edge drags, the mouse back button
 * and Alt+Left into pops. Presented stacks form a chain through m_presented and m_presenting, and
 * the front one answers back input.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/EdgePin.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shared by all stacks and sheets; at 0 nothing slides and completions run inside the call.
int s_duration = 300;

// The dimmed layer over a window that holds a presented stack as a sheet:
// full height less a strip at the top, at most 760 points wide, centred.
class SheetHost : public QWidget {
public:
    explicit SheetHost(QWidget* window)
        : QWidget(window)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        EdgePin::pin(this);
        show();
    }

    QRect sheetRect() const
    {
        // A 1000 x 700 window gives a sheet at x = (1000 - 760) / 2 = 120, 760 wide and 676 high;
        // a window of 760 or less is filled from side to side.
        const int top = 24;
        const int w = std::min(width(), 760);
        return QRect((width() - w) / 2, top, w, std::max(0, height() - top));
    }

    void place(QWidget* sheet) const { sheet->setGeometry(sheetRect()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 110));
    }
    void resizeEvent(QResizeEvent*) override
    {
        for (QObject* child : children()) {
            if (auto* nav = qobject_cast<NavigationController*>(child))
                place(nav);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }  // the window below is out of reach
};

QAbstractAnimation* slide(QWidget* w, QPoint from, QPoint to, QObject* parent)
{
    auto* a = new QPropertyAnimation(w, "pos", parent);
    a->setStartValue(from);
    a->setEndValue(to);
    a->setDuration(s_duration);
    a->setEasingCurve(QEasingCurve::OutCubic);
    return a;
}

}  // namespace

NavigationController::NavigationController(ViewController* root, QWidget* parent)
    : QWidget(parent)
    , m_bar(new NavigationBar(this))
    , m_content(new QWidget(this))
{
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_content, 1);
    connect(m_bar, &NavigationBar::backRequested, this, [this] { popViewController(true); });
    // Presses go to the controls inside the screens, not to this widget, so the filter sits on the
    // application and ownsEvent() picks out this stack's events.
    qApp->installEventFilter(this);
    if (root) {
        root->setParent(m_content);
        m_stack.append(root);
        m_bar->showItems(root, false);
        root->show();
    }
}

NavigationController::~NavigationController()
{
    qApp->removeEventFilter(this);
    if (m_animation)
        m_animation->stop();
}

QList<ViewController*> NavigationController::viewControllers() const
{
    return m_stack;
}

ViewController* NavigationController::topViewController() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.last();
}

void NavigationController::setNavigationBarHidden(bool hidden)
{
    m_barHidden = hidden;
    m_bar->setVisible(!hidden);
}

void NavigationController::setTransitionDuration(int ms)
{
    s_duration = std::max(0, ms);
}

int NavigationController::transitionDuration()
{
    return s_duration;
}

bool NavigationController::isTransitioning() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void NavigationController::layoutStack()
{
    // In mid-slide or mid-swipe this would snap the screens to x = 0; it is called again once the
    // movement ends. Hidden screens are sized too, so an uncovered one already fits.
    if (isTransitioning() || m_swipe.active)
        return;
    for (ViewController* vc : std::as_const(m_stack))
        vc->setGeometry(m_content->rect());
}

void NavigationController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutStack();
}

void NavigationController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutStack();
    if (m_appearedOnce)
        return;
    m_appearedOnce = true;
    if (ViewController* top = topViewController()) {
        top->notifyWillAppear(false);
        QPointer<ViewController> vc(top);
        // Did-appear waits for a turn of the event loop, after the show has been handled; the
        // guarded pointer covers a screen deleted in between.
        QTimer::singleShot(0, this, [this, vc] {
            if (vc)
                finishTransition(vc, nullptr, false, false);
        });
    }
}

void NavigationController::runSlide(ViewController* moving, int movingFrom, int movingTo, ViewController* under,
                                    int underFrom, int underTo, bool animated, std::function<void()> done)
{
    // Reaching the end fires the group's finished signal, so the earlier done callback runs before
    // any new position is set.
    if (m_animation) {
        // A new transition settles the running one first.
        m_animation->setCurrentTime(m_animation->totalDuration());
        m_animation->stop();
    }
    moving->move(movingFrom, 0);
    if (under)
        under->move(underFrom, 0);
    if (!animated || s_duration == 0) {
        moving->move(movingTo, 0);
        if (under)
            under->move(underTo, 0);
        done();
        return;
    }
    auto* group = new QParallelAnimationGroup(this);
    group->addAnimation(slide(moving, {movingFrom, 0}, {movingTo, 0}, group));
    if (under)
        group->addAnimation(slide(under, {underFrom, 0}, {underTo, 0}, group));
    connect(group, &QAbstractAnimation::finished, this, std::move(done));
    m_animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// Either screen may be null: callers pass guarded pointers, so one destroyed during the slide is
// skipped. The old screen is told first, then the layout settles, and the new one is told last, at
// its final size.
void NavigationController::finishTransition(ViewController* shown, ViewController* hidden, bool deleteHidden,
                                            bool animated)
{
    if (hidden) {
        hidden->hide();
        hidden->notifyDidDisappear(animated);
        // Deletion is deferred because the pop may have been started by this screen's own button,
        // whose code is still running.
        if (deleteHidden)
            hidden->deleteLater();
    }
    layoutStack();
    if (shown) {
        shown->notifyDidAppear(animated);
        emit didShowViewController(shown);
    }
}

void NavigationController::pushViewController(ViewController* controller, bool animated)
{
    if (!controller || m_stack.contains(controller))
        return;
    ViewController* previous = topViewController();
    controller->setParent(m_content);
    controller->setGeometry(m_content->rect());
    m_stack.append(controller);
    m_bar->showItems(controller, m_stack.size() > 1);
    controller->notifyWillAppear(animated);
    controller->show();
    controller->raise();

    const int w = m_content->width();
    QPointer<ViewController> shown(controller);
    QPointer<ViewController> hidden(previous);
    auto done = [this, shown, hidden, animated] { finishTransition(shown, hidden, false, animated); };
    // With a content width of 600 the new screen slides from 600 to 0 while the old one drifts
    // from 0 to -200, a third of the speed. The first screen of an empty stack has nothing to
    // cover and appears without a slide.
    runSlide(controller, w, 0, previous, 0, -w / 3, animated && previous, done);
}

// The root is never popped; nullptr comes back instead. finishTransition() deletes the returned
// screen, so a caller must not keep the pointer beyond the transition.
ViewController* NavigationController::popViewController(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    ViewController* top = m_stack.takeLast();
    ViewController* under = m_stack.last();
    m_bar->showItems(under, m_stack.size() > 1);
    under->notifyWillAppear(animated);
    under->show();
    top->raise();

    const int w = m_content->width();
    QPointer<ViewController> shown(under);
    QPointer<ViewController> hidden(top);
    auto done = [this, shown, hidden, animated] { finishTransition(shown, hidden, true, animated); };
    runSlide(top, top->x(), w, under, -w / 3, 0, animated, done);
    return top;
}

// Takes a whole stack, or a single screen, which is wrapped in a stack of its own. Any other
// widget gives nullptr and completion does not run. The dimmed host becomes the stack's parent and
// so its owner.
NavigationController* NavigationController::presentOver(QWidget* anchor, QWidget* controller, bool animated,
                                                         std::function<void()> completion)
{
    if (!anchor || !controller)
        return nullptr;
    auto* nav = qobject_cast<NavigationController*>(controller);
    if (!nav) {
        auto* vc = qobject_cast<ViewController*>(controller);
        if (!vc)
            return nullptr;
        nav = new NavigationController(vc);
    }
    auto* host = new SheetHost(anchor->window());
    nav->setParent(host);
    nav->m_sheet = host;
    host->place(nav);
    nav->show();
    host->raise();

    const QRect target = host->sheetRect();
    auto done = [completion = std::move(completion)] {
        if (completion)
            completion();
    };
    if (animated && s_duration > 0) {
        QAbstractAnimation* a = slide(nav, {target.x(), host->height()}, target.topLeft(), host);
        QObject::connect(a, &QAbstractAnimation::finished, host, done);
        a->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        done();
    }
    return nav;
}

void NavigationController::present(QWidget* controller, bool animated, std::function<void()> completion)
{
    if (m_presented) {
        // Only the front-most stack presents; hand it on.
        m_presented->present(controller, animated, std::move(completion));
        return;
    }
    NavigationController* nav = presentOver(this, controller, animated, std::move(completion));
    if (!nav)
        return;
    nav->m_presenting = this;
    m_presented = nav;
}

// Closes the front-most sheet of the chain, even when called on a stack further back. A stack that
// is not a sheet does nothing and leaves completion uncalled.
void NavigationController::dismiss(bool animated, std::function<void()> completion)
{
    if (m_presented) {
        m_presented->dismiss(animated, std::move(completion));
        return;
    }
    QWidget* host = m_sheet;
    if (!host)
        return;
    // Unlinked before the slide, so a second dismiss() on this stack finds no host and stops, and
    // the presenter can present again at once.
    if (m_presenting)
        m_presenting->m_presented = nullptr;
    m_presenting = nullptr;
    m_sheet = nullptr;

    auto done = [host, completion = std::move(completion)] {
        host->hide();
        host->deleteLater();  // with it this stack and its screens
        if (completion)
            completion();
    };
    if (animated && s_duration > 0) {
        QAbstractAnimation* a = slide(this, pos(), {x(), host->height()}, host);
        QObject::connect(a, &QAbstractAnimation::finished, host, done);
        a->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        done();
    }
}

// A running slide refuses before the delegate is asked; after that the delegate can veto, and a
// lone root has nothing to go back to.
bool NavigationController::shouldBeginBack()
{
    if (isTransitioning())
        return false;
    if (m_delegate && !m_delegate->gestureRecognizerShouldBegin(this))
        return false;
    return m_stack.size() > 1;
}

// A stack and the sheet over it share one window, so without this test both would answer the same
// back input.
bool NavigationController::isFrontMost() const
{
    return isVisible() && !(m_presented && m_presented->isVisible());
}

bool NavigationController::ownsEvent(QObject* watched) const
{
    auto* w = qobject_cast<QWidget*>(watched);
    return w && (w == m_content || m_content->isAncestorOf(w));
}

void NavigationController::onPress(const QPointF& global)
{
    // Each press starts afresh; one outside the left edge strip leaves tracking off, and onMove()
    // then ignores the drag.
    m_swipe = Swipe{};
    const QPointF local = m_content->mapFromGlobal(global);
    if (isFrontMost() && local.x() >= 0 && local.x() < kEdgeWidth && m_content->rect().contains(local.toPoint())
        && m_stack.size() > 1) {
        m_swipe.tracking = true;
        m_swipe.start = global;
    }
}

bool NavigationController::onMove(const QPointF& global)
{
    if (!m_swipe.tracking)
        return false;
    const QPointF d = global - m_swipe.start;
    if (!m_swipe.active) {
        // A drag of (5, 14) is given up as vertical, (8, 3) is still undecided, and (12, 4) starts
        // the swipe. A leftward drag stays below 10 and never starts it.
        if (std::abs(d.y()) > 12 && std::abs(d.y()) > d.x()) {
            m_swipe.tracking = false;  // a vertical drag belongs to the screen
            return false;
        }
        if (d.x() < 10)
            return false;
        if (!shouldBeginBack()) {
            m_swipe.tracking = false;
            return false;
        }
        m_swipe.active = true;
        // The press went to a control in the edge strip: let it go without a click.
        if (m_swipe.grabber) {
            // The far-off position lies outside the control, which is why a button lets go without
            // a click.
            QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-1e5, -1e5), QPointF(-1e5, -1e5), Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier);
            // sendEvent() passes through this same filter; without the flag the made-up release
            // would reach onRelease() and end the swipe just begun.
            m_cancellingPress = true;
            QCoreApplication::sendEvent(m_swipe.grabber, &cancel);
            m_cancellingPress = false;
        }
        // m_stack stays as it is during the drag, so giving up needs no repair of it; the lower
        // screen is merely shown and told that it will appear.
        ViewController* under = m_stack.at(m_stack.size() - 2);
        under->notifyWillAppear(true);
        under->setGeometry(m_content->rect());
        under->show();
        topViewController()->raise();
    }
    const int w = m_content->width();
    // With a width of 600 and a drag of 300 the top screen sits at 300 and the lower one at -200 +
    // 100 = -100, the same pace as in runSlide(). Dragging back past the start holds at 0.
    const int dx = std::clamp(int(d.x()), 0, w);
    topViewController()->move(dx, 0);
    m_stack.at(m_stack.size() - 2)->move(-w / 3 + dx / 3, 0);
    return true;
}

bool NavigationController::onRelease(const QPointF& global)
{
    const bool wasActive = m_swipe.active;
    if (wasActive) {
        // The swipe must pass a third of the width: at 600, 200 springs back and 201 completes.
        const double dx = (global - m_swipe.start).x();
        endSwipe(dx > m_content->width() / 3.0);
    }
    m_swipe = Swipe{};
    return wasActive;
}

void NavigationController::endSwipe(bool complete)
{
    // Cleared first, since with a zero duration the callback runs inside runSlide(), and
    // layoutStack() does nothing while a swipe is active.
    m_swipe.active = false;
    ViewController* top = topViewController();
    ViewController* under = m_stack.at(m_stack.size() - 2);
    const int w = m_content->width();
    QPointer<ViewController> topP(top);
    QPointer<ViewController> underP(under);
    if (complete) {
        // popViewController() is not used here: will-appear was sent when the swipe began, and the
        // slide has to continue from where the drag left both screens.
        m_stack.removeLast();
        m_bar->showItems(under, m_stack.size() > 1);
        runSlide(top, top->x(), w, under, under->x(), 0, true,
                 [this, topP, underP] { finishTransition(underP, topP, true, true); });
    } else {
        // Given up: the top screen never left the stack and gets no message, while the lower one's
        // will-appear is answered by did-disappear.
        runSlide(top, top->x(), 0, under, under->x(), -w / 3, true, [this, topP, underP] {
            if (underP) {
                underP->hide();
                underP->notifyDidDisappear(true);
            }
            layoutStack();
        });
    }
}

bool NavigationController::eventFilter(QObject* watched, QEvent* event)
{
    if (m_cancellingPress)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::BackButton) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (!w || w->window() != window() || !isFrontMost())
                return false;
            // The click is consumed even when going back is refused, so no control receives it.
            if (shouldBeginBack())
                popViewController(true);
            return true;
        }
        if (e->button() == Qt::LeftButton && ownsEvent(watched)) {
            onPress(e->globalPosition());
            // Set after onPress(), which clears m_swipe. A press that a widget ignores is offered
            // to its parent and passes here again, so the last widget offered it is the one
            // remembered.
            m_swipe.grabber = qobject_cast<QWidget*>(watched);
        }
        // The press still goes to the control, as it may yet turn out to be a tap.
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // True consumes the move, so the control under the pointer does not see the swipe.
        return ownsEvent(watched) && (e->buttons() & Qt::LeftButton) && onMove(e->globalPosition());
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        return e->button() == Qt::LeftButton && ownsEvent(watched) && onRelease(e->globalPosition());
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* e = static_cast<QTouchEvent*>(event);
        if (!ownsEvent(watched) || e->points().isEmpty())
            return false;
        const QPointF global = e->points().first().globalPosition();
        if (event->type() == QEvent::TouchBegin) {
            onPress(global);
            return false;
        }
        return event->type() == QEvent::TouchUpdate ? onMove(global) : onRelease(global);
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier, so it is masked out; Alt must be the only
        // other one held.
        if (e->key() != Qt::Key_Left || (e->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != window() || !isFrontMost())
            return false;
        if (shouldBeginBack())
            popViewController(true);
        return true;
    }
    default:
        return false;
    }
}
