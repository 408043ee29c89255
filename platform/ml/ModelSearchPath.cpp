#include "platform/ml/ModelSearchPath.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {

QMutex s_mutex;
QStringList s_override;

QStringList defaultDirectories()
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("QUILLMO_MODELS");
    if (!env.isEmpty())
        dirs += env.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // ~/.local/share/Quillmo/models: one level above the app's own data
    // folder (which Qt nests under the organisation), where users expect it.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        dirs += data + QStringLiteral("/Quillmo/models");
    dirs += QStringLiteral(QUILLMO_INSTALL_MODEL_DIR);
    dirs += QStringLiteral(QUILLMO_BUILD_MODEL_DIR);
    dirs.removeDuplicates();
    return dirs;
}

}  // namespace

QStringList ModelSearchPath::directories()
{
    QMutexLocker lock(&s_mutex);
    return s_override.isEmpty() ? defaultDirectories() : s_override;
}

void ModelSearchPath::setDirectories(const QStringList& directories)
{
    QMutexLocker lock(&s_mutex);
    s_override = directories;
}

QString ModelSearchPath::locate(const QString& name)
{
    // A name is a file name, never a path: nothing outside the folders is reachable.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return {};
    for (const QString& dir : directories()) {
        const QString path = QDir(dir).filePath(name + QStringLiteral(".onnx"));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}
