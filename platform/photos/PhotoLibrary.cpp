/*
 * Creates and hands out the process-wide library under one mutex.
 */
#include "platform/photos/PhotoLibrary.h"

#include "platform/photos/FolderPhotoLibrary.h"

#include <QCoreApplication>
#include <QMutex>

namespace photos {

namespace {
QMutex g_sharedMutex;
std::shared_ptr<PhotoLibrary> g_shared;
}  // namespace

std::shared_ptr<PhotoLibrary> PhotoLibrary::shared()
{
    // Held through creation, so two first callers cannot each build a library. One installed
    // earlier through setShared is returned as it is.
    QMutexLocker lock(&g_sharedMutex);
    if (!g_shared) {
        // Arguments can only be read once an application object exists.
        const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
        auto library = std::make_shared<FolderPhotoLibrary>(FolderPhotoLibrary::Config::standard(args));
        library->startInitialScan();
        g_shared = library;
    }
    return g_shared;
}

void PhotoLibrary::setShared(std::shared_ptr<PhotoLibrary> library)
{
    QMutexLocker lock(&g_sharedMutex);
    g_shared = std::move(library);
}

}  // namespace photos
