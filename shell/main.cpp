// Quillmo's entry point.
#include "platform/system/MemoryReuse.h"
#include "platform/system/WorkPool.h"
#include "platform/ui/DarkAppearance.h"
#include "shell/AppDelegate.h"
#include "shell/QMCommandLine.h"
#include "shell/QMResources.h"
#include "shell/QMShellScreens.h"
#include "shell/SceneDelegate.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

// Qt aborts when the platform plugin cannot reach a display; say so plainly
// instead. Only the default desktop platforms need a display.
bool displayMissing()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QStringList argumentList(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemory();
    QCoreApplication::setOrganizationName("Quillmo");
    QCoreApplication::setApplicationName("Quillmo");
    QCoreApplication::setApplicationVersion(QMResources::shortVersion());

    // --help and --version answer without a display.
    const QMCommandLine::Result options = QMCommandLine::parse(argumentList(argc, argv));
    switch (options.action) {
    case QMCommandLine::Action::help:
    case QMCommandLine::Action::version:
        std::fprintf(stdout, "%s\n", qPrintable(options.message.trimmed()));
        return 0;
    case QMCommandLine::Action::error:
        std::fprintf(stderr, "quillmo: %s\nTry 'quillmo --help' for more information.\n",
                     qPrintable(options.message));
        return 2;
    case QMCommandLine::Action::run:
        break;
    }

    if (displayMissing()) {
        std::fprintf(stderr,
                     "Quillmo needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                     "Start it from a desktop session, or under a virtual one: xvfb-run -a quillmo\n");
        return 2;
    }
    // The FFmpeg media back end of this Qt ignores looping; the intro video loops.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("app.quillmo.Quillmo"));
    DarkAppearance::apply();
    QMResources::installTranslations();

    AppDelegate appDelegate;
    if (!appDelegate.didFinishLaunching(options))
        return 1;
    std::unique_ptr<SceneDelegate> scene(appDelegate.makeSceneDelegate());
    if (!scene->willConnect(QGuiApplication::primaryScreen())) {
        std::fprintf(stderr, "quillmo: no screen to show the window on.\n");
        return 1;
    }
    if (!options.photoFile.isEmpty())
        QMShellScreens::openPhotoFile(scene->rootNavigation(), options.photoFile);
    const int result = app.exec();
    // History writes and reads still queued finish before the application goes.
    WorkPool::shared().waitForDone();
    return result;
}
