// Quillmo's entry point.
#include <QApplication>
#include <QLabel>

#include <cstdio>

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

}  // namespace

int main(int argc, char** argv)
{
    if (displayMissing()) {
        std::fprintf(stderr,
                     "Quillmo needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                     "Start it from a desktop session, or under a virtual one: xvfb-run -a quillmo\n");
        return 2;
    }
    QCoreApplication::setOrganizationName("Quillmo");
    QCoreApplication::setApplicationName("Quillmo");
    QApplication app(argc, argv);
    QLabel label("Quillmo: remove unwanted objects from your photos.");
    label.setAlignment(Qt::AlignCenter);
    label.resize(480, 320);
    label.setWindowTitle("Quillmo");
    label.show();
    return app.exec();
}
