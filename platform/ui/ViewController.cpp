/*
 * Gives a screen its life cycle and its link to the surrounding stack. Loading happens once, on
 * whichever comes first: a show, a resize, a coming appearance or a direct call. Inside a stack
 * the notify methods drive the appearance hooks; a screen outside one reports its own appearance
 * from showEvent(). Presenting and dismissing are passed on to the nearest stack.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <QResizeEvent>
#include <QTimer>

ViewController::ViewController(QWidget* parent)
    : QWidget(parent)
    , m_navigationItem(new NavigationItem(this))
{
    setAutoFillBackground(true);
}

ViewController::~ViewController() = default;

NavigationController* ViewController::navigationController() const
{
    // Looked up on each call, so the answer follows the screen when it is reparented.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<NavigationController*>(w))
            return nav;
    }
    return nullptr;
}

void ViewController::loadViewIfNeeded()
{
    if (m_loaded)
        return;
    // Set before the hook runs, so a resize or show triggered inside viewDidLoad() doesn't load
    // the screen again.
    m_loaded = true;
    viewDidLoad();
}

void ViewController::present(QWidget* controller, bool animated, std::function<void()> completion)
{
    if (NavigationController* nav = navigationController()) {
        nav->present(controller, animated, std::move(completion));
        return;
    }
    // A screen outside any stack presents from a stack made around it on
    // the fly; this only happens for a bare screen shown as a window.
    NavigationController::presentOver(this, controller, animated, std::move(completion));
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    if (NavigationController* nav = navigationController())
        nav->dismiss(animated, std::move(completion));
}

ViewController* ViewController::controllerOf(QWidget* view)
{
    for (QWidget* w = view; w; w = w->parentWidget()) {
        if (auto* vc = qobject_cast<ViewController*>(w))
            return vc;
    }
    return nullptr;
}

void ViewController::notifyWillAppear(bool animated)
{
    loadViewIfNeeded();
    viewWillAppear(animated);
}

void ViewController::notifyDidAppear(bool animated)
{
    m_appeared = true;
    viewDidAppear(animated);
}

void ViewController::notifyDidDisappear(bool animated)
{
    m_appeared = false;
    viewDidDisappear(animated);
}

void ViewController::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
    // Inside a stack the stack reports appearance when its transition ends.
    if (!navigationController() && !m_appeared) {
        QPointer<ViewController> self(this);
        // Waits for the event loop, so the hook runs after the show has been handled. By then the
        // screen may be hidden again, or an earlier queued call may have reported it, hence the
        // second check.
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible() && !self->m_appeared)
                self->notifyDidAppear(false);
        });
    }
}

void ViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize can arrive before the first show, and the layout hook relies on views built in
    // viewDidLoad().
    loadViewIfNeeded();
    viewDidLayoutSubviews();
}
