#pragma once
// Finding windows and screens from anywhere: the key window (the active
// window, else the first visible top-level window), the screen that owns a
// view (walking up its parents), and the front-most screen of a window
// (following presented sheets to the top of the front-most stack).
// Each returns nullptr when there is nothing to find.

class NavigationController;
class QWidget;
class ViewController;

class WindowLookup {
public:
    static QWidget* keyWindow();
    static ViewController* controllerOf(QWidget* view);
    static NavigationController* frontMostNavigation(QWidget* window = keyWindow());
    static ViewController* topMostController(QWidget* window = keyWindow());
};
