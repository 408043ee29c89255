#include "shell/QMShellScreens.h"

#include "edit/QMEditVC.h"
#include "platform/ui/NavigationController.h"
#include "library/QMMainVC.h"

ViewController* QMShellScreens::makeRootScreen()
{
    return new QMMainVC;
}

void QMShellScreens::openPhotoFile(NavigationController* stack, const QString& path)
{
    if (!stack)
        return;
    // The editor decodes the file off the UI thread and reports a file it
    // cannot read on its own status overlay.
    stack->pushViewController(new QMEditVC(path), false);
}
