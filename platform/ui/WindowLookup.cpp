/*
 * Looks up windows and screens in the live widget tree and keeps no state of its own. A window
 * comes first, frontMostNavigation() turns it into the stack at the end of its presentation chain,
 * and topMostController() asks that stack for its top screen. A window without any stack still
 * yields its first ViewController child, if it has one.
 */
#include "platform/ui/WindowLookup.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QWidget>

QWidget* WindowLookup::keyWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Offscreen and before activation there is no active window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && type != Qt::ToolTip && type != Qt::Popup)
            return w;
    }
    return nullptr;
}

ViewController* WindowLookup::controllerOf(QWidget* view)
{
    return ViewController::controllerOf(view);
}

NavigationController* WindowLookup::frontMostNavigation(QWidget* window)
{
    if (!window)
        return nullptr;
    NavigationController* root = qobject_cast<NavigationController*>(window);
    if (!root) {
        for (auto* nav : window->findChildren<NavigationController*>()) {
            // A stack that has a presenter is skipped here, because the loop below reaches it by
            // following presentedController() from its base stack.
            if (!nav->presentingController() && nav->isVisible()) {
                root = nav;
                break;
            }
        }
    }
    while (root && root->presentedController())
        root = root->presentedController();
    return root;
}

ViewController* WindowLookup::topMostController(QWidget* window)
{
    if (NavigationController* nav = frontMostNavigation(window))
        return nav->topViewController();
    return window ? window->findChild<ViewController*>() : nullptr;
}
