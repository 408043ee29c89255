#pragma once
// The one scene: on connection to a screen it builds the window, whose root
// is a navigation stack holding the root screen, shows it, and then starts
// the clearing of the temporary image store on a pool thread (not waited
// for; saves made later are ordered after it by the store). No screen (a
// display that went away) builds nothing and clears nothing. Connecting
// again releases the earlier window first.

#include "platform/ui/NavigationController.h"

#include <QFuture>
#include <QPointer>

#include <memory>

class QScreen;
class QWidget;

class SceneDelegate {
public:
    SceneDelegate();
    ~SceneDelegate();

    // Returns the window, or nullptr when there is no screen.
    QWidget* willConnect(QScreen* screen);

    QWidget* window() const { return m_window.get(); }
    NavigationController* rootNavigation() const { return m_root; }
    QFuture<void> clearingTask() const { return m_clearing; }

private:
    std::unique_ptr<QWidget> m_window;
    QPointer<NavigationController> m_root;
    QFuture<void> m_clearing;
};
