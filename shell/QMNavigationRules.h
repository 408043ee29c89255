#pragma once
// The rule every navigation stack of the app follows for going back without
// a button (edge drag, Alt+Left, mouse back button): it may begin only when
// the stack holds more than one screen. Nothing else is consulted, so a
// screen that replaces the back button with its own still gets the gesture.
// install() makes the one rule object the gesture delegate of every stack,
// those that exist and every one made later (each is caught when it is first
// polished, before it is shown). Main thread only; the rule outlives them all.

#include <QObject>

#include "platform/ui/NavigationController.h"

class QMNavigationRules : public QObject, public NavigationGestureDelegate {
    Q_OBJECT
public:
    static QMNavigationRules& shared();

    // Idempotent; needs the application object.
    static void install();

    bool gestureRecognizerShouldBegin(NavigationController* navigationController) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMNavigationRules() = default;
    void adopt(NavigationController* navigationController);

    bool m_installed = false;
};
