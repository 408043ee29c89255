#pragma once
// The application's role at launch: applies what the command line asked for
// that outlives this run (the library folder, kept under "photos/libraryRoot" in
// the user defaults for the photo library to read), installs the navigation
// rule on every stack, and names the one scene configuration the app offers.
// Holds no state. Failures are none: a folder was checked by the parser.

#include <QString>

#include "shell/QMCommandLine.h"

class SceneDelegate;
class UserDefaults;

class AppDelegate {
public:
    // The same key the photo library reads its root from.
    static inline const QString kLibraryRootKey = QStringLiteral("photos/libraryRoot");
    static inline const QString kDefaultConfiguration = QStringLiteral("Default Configuration");

    // Returns true. `defaults` is the store to write (the shared one when null).
    bool didFinishLaunching(const QMCommandLine::Result& options, UserDefaults* defaults = nullptr);

    // The configuration a connecting scene uses; its delegate is a SceneDelegate.
    QString configurationForConnectingScene() const { return kDefaultConfiguration; }
    SceneDelegate* makeSceneDelegate() const;
};
