// quillmo-cli: erase and HD from the command line (see CliTool.h).
#include "cli/CliTool.h"
#include "platform/system/MemoryReuse.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Decoders report through Qt's messages ("libpng error: ...", colour-profile
// notes) before the tool prints its own line with the reason; those would
// bury that one line. QUILLMO_DEBUG=1 lets them through.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    std::fprintf(stderr, "quillmo-cli: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemory();
    if (qEnvironmentVariableIntValue("QUILLMO_DEBUG") == 0)
        qInstallMessageHandler(quietHandler);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmo"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmo"));
    return CliTool::run(QCoreApplication::arguments());
}
