#include "shell/QMShellScreens.h"

#include "engine/Log.h"
#include "shell/QMPlaceholderVC.h"

ViewController* QMShellScreens::makeRootScreen()
{
    return new QMPlaceholderVC;
}

void QMShellScreens::openPhotoFile(NavigationController* stack, const QString& path)
{
    Q_UNUSED(stack);
    qmLog(QStringLiteral("Opening files directly is not available yet: ") + path);
}
