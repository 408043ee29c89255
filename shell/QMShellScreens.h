#pragma once
// The two places where the shell hands over to screens built elsewhere: the
// screen at the bottom of the window's stack, and the opening of one photo
// given on the command line. Each is a single call so that swapping in the
// real screen is a one-line change.

#include <QString>

class NavigationController;
class ViewController;

class QMShellScreens {
public:
    // A new root screen for the window's stack (owned by the caller).
    static ViewController* makeRootScreen();

    // Opens `path` for editing on `stack`; logs and does nothing while the
    // editor cannot take a file directly.
    static void openPhotoFile(NavigationController* stack, const QString& path);
};
