#pragma once
// The temporary image store: one JPEG file per history entry of an edit
// session, in <app local data>/tModel/TmpImages, so that the history can keep
// entry names in memory and images on disk.
//
// In: an entry name (a canonical upper-case UUID; anything else is refused
// before a path is built from it) and an image. Out: the file, written
// atomically. Failures are logged as plain lines and otherwise absorbed; the
// boolean results exist for callers that care, the log lines are the contract.
//
// Every operation is serialised by one mutex, and the start-up clear is
// ordered before any later write: clearAtStartup() marks a clear as pending
// at once, and whichever comes first (the background task or the next save)
// performs it. A file saved after clearAtStartup() returns is never deleted by
// that clear.

#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>

#include <mutex>

class QThreadPool;

class QMFileManager {
public:
    static QMFileManager& shared();

    // The directory path, recomputed on every call.
    QString imagesDirectory() const;

    // True for a canonical upper-case UUID text (8-4-4-4-12 hex digits).
    static bool isEntryName(const QString& name);

    // Directory joined with the name, or an empty string for a refused name.
    QString pathForEntry(const QString& name) const;

    bool saveImage(const QString& name, const QImage& image);
    bool deleteAllImages();

    // Deletes the files of the given entries only (no log on success). Used by
    // an edit session that outlives its screen, so that its late files do not
    // outlive it.
    void removeImages(const QStringList& names);

    // The clear run once at application start, on a pool thread.
    QFuture<void> clearAtStartup(QThreadPool* pool = nullptr);

private:
    QMFileManager() = default;
    QMFileManager(const QMFileManager&) = delete;
    QMFileManager& operator=(const QMFileManager&) = delete;

    bool deleteAllLocked();
    void runPendingClearLocked();

    std::mutex m_mutex;
    bool m_startupClearPending = false;
};
