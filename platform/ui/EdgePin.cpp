/*
 * Sets a view's geometry to its superview's rectangle less the insets, and again whenever the
 * superview resizes, which it learns through an event filter. The pin is a child of the view, so
 * pinning twice finds the first pin and just changes its insets.
 */
#include "platform/ui/EdgePin.h"

#include <QEvent>
#include <QWidget>

EdgePin::EdgePin(QWidget* view, const QMargins& insets)
    : QObject(view)
    , m_view(view)
    , m_insets(insets)
{
    if (QWidget* super = view->parentWidget())
        super->installEventFilter(this);
    apply();
    view->raise();
}

EdgePin* EdgePin::pin(QWidget* view, const QMargins& insets)
{
    if (!view || !view->parentWidget())
        return nullptr;
    if (auto* existing = view->findChild<EdgePin*>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->setInsets(insets);
        return existing;
    }
    return new EdgePin(view, insets);
}

void EdgePin::setInsets(const QMargins& insets)
{
    m_insets = insets;
    apply();
}

bool EdgePin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->parentWidget() && event->type() == QEvent::Resize)
        apply();
    // The filter only listens: the superview must still handle its own resize.
    return false;
}

void EdgePin::apply()
{
    if (QWidget* super = m_view->parentWidget())
        m_view->setGeometry(super->rect().marginsRemoved(m_insets));
}
