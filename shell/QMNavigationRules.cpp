/*
 * Uses one static object both as the gesture delegate of navigation stacks and as an event filter
 * on the application. install() adopts the stacks that already exist, and eventFilter() adopts
 * later ones; both go through adopt(), which changes nothing when the delegate is already set.
 */
#include "shell/QMNavigationRules.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

QMNavigationRules& QMNavigationRules::shared()
{
    static QMNavigationRules rules;
    return rules;
}

void QMNavigationRules::install()
{
    QMNavigationRules& rules = shared();
    // Without an application object nothing is marked as installed, so a later call can still do
    // the work.
    if (rules.m_installed || !qApp)
        return;
    rules.m_installed = true;
    qApp->installEventFilter(&rules);
    const QList<QWidget*> widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (auto* nav = qobject_cast<NavigationController*>(w))
            rules.adopt(nav);
    }
}

bool QMNavigationRules::gestureRecognizerShouldBegin(NavigationController* navigationController)
{
    return navigationController && navigationController->viewControllers().size() > 1;
}

void QMNavigationRules::adopt(NavigationController* navigationController)
{
    if (navigationController->gestureDelegate() != this)
        navigationController->setGestureDelegate(this);
}

bool QMNavigationRules::eventFilter(QObject* watched, QEvent* event)
{
    // Polish reaches every widget once before its first show, which is the
    // earliest moment a stack can take a gesture.
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        if (auto* nav = qobject_cast<NavigationController*>(watched))
            adopt(nav);
    }
    // The base class returns false, so the watched object still receives its event.
    return QObject::eventFilter(watched, event);
}
