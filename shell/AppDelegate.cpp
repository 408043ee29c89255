/*
 * Writes launch options to the user defaults before installing the navigation rule; an empty
 * library folder leaves the stored one as it was.
 */
#include "shell/AppDelegate.h"

#include "platform/system/UserDefaults.h"
#include "shell/QMNavigationRules.h"
#include "shell/SceneDelegate.h"

bool AppDelegate::didFinishLaunching(const QMCommandLine::Result& options, UserDefaults* defaults)
{
    UserDefaults& store = defaults ? *defaults : UserDefaults::shared();
    if (!options.libraryRoot.isEmpty())
        store.setString(kLibraryRootKey, options.libraryRoot);
    QMNavigationRules::install();
    return true;
}

SceneDelegate* AppDelegate::makeSceneDelegate() const
{
    return new SceneDelegate;
}
