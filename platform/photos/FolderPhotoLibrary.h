#pragma once
// The photo library served from a folder tree: every image under the root is
// an asset; the root's direct sub-folders are albums (or folders of albums);
// smart albums cover the whole library, a Screenshots folder, dot-folders
// (hidden) and the desktop trash (recently deleted). A SQLite index speeds up
// opening; file-system watching plus a rescan reports changes to observers.
// Access is the user's stored decision (asked with our own prompt); thumbnails
// are shared through the freedesktop cache; new photos are saved as new JPEG
// files beside the originals, which are never modified, moved or deleted.
//
// Fails softly: a missing or unreadable root makes access "restricted" and
// every fetch empty; bad files are skipped and logged; failed image requests
// deliver a null image with an error in the info map.

#include "platform/photos/LibraryScanner.h"
#include "platform/photos/LibrarySnapshot.h"
#include "platform/photos/PhotoAccessPrompt.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/ThumbnailCache.h"

#include <QFileSystemWatcher>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

class QSettings;

namespace photos {

class FolderPhotoLibrary : public QObject, public PhotoLibrary {
    Q_OBJECT
public:
    struct Config {
        QString root;           // the library folder
        QString indexPath;      // SQLite index; empty: none
        QString thumbnailRoot;  // freedesktop thumbnail folder ("…/thumbnails"); empty: no cache
        QString trashRoot;      // freedesktop trash ("…/Trash"); empty: no recently-deleted album
        QString settingsPath;   // INI file for the access decision; empty: the app's settings
        bool watch = true;
        int rescanDelayMs = 1000;  // bursts of file events (a copy of many photos) become one rescan
        // Asked on the main thread when access is undecided / to pick photos
        // (absolute paths). Default: PhotoAccessPrompt and a file dialog.
        std::function<PhotoAccessPrompt::Choice(const QString& root)> prompt;
        std::function<QStringList(const QString& root, QWidget* parent)> picker;

        // The app's configuration: root from "--library DIR" in arguments, else
        // the stored setting, else the XDG Pictures folder; caches in the XDG
        // cache folders; trash in the XDG data folder.
        static Config standard(const QStringList& arguments = {});
    };

    struct Creation {
        bool ok = false;
        QString error;  // localised, for the user
        QString localIdentifier;
    };

    explicit FolderPhotoLibrary(Config config, QObject* parent = nullptr);
    ~FolderPhotoLibrary() override;

    AuthorizationStatus authorizationStatus() const override;
    AuthorizationStatus authorizationStatus(AccessLevel level) const override;
    void requestAuthorization(AuthorizationHandler handler) override;
    void requestAuthorization(AccessLevel level, AuthorizationHandler handler) override;
    void presentLimitedLibraryPicker(QWidget* parent) override;
    void reconsiderAuthorization(QWidget* parent, AuthorizationHandler handler) override;

    QList<PhotoAssetCollection> fetchAssetCollections(CollectionType type, qint64 subtype) override;
    QList<PhotoAssetCollection> fetchTopLevelUserCollections() override;
    PhotoFetchResult fetchAssets(const PhotoAssetCollection& collection,
                                 const std::optional<PhotoFetchOptions>& options) override;

    qint32 requestImage(const PhotoAsset& asset, QSize targetSize, ContentMode mode,
                        const PhotoImageRequestOptions& options, ImageHandler handler) override;
    qint32 requestImageData(const PhotoAsset& asset, const PhotoImageRequestOptions& options,
                            DataHandler handler) override;

    void performChanges(ChangeBlock changes, ChangeCompletion completion) override;
    void registerChangeObserver(PhotoLibraryChangeObserver* observer) override;
    void unregisterChangeObserver(PhotoLibraryChangeObserver* observer) override;

    QString root() const { return m_config.root; }
    const Config& config() const { return m_config; }
    // Scans now (blocking) and tells observers when anything changed.
    void reload();
    // Starts the first scan in the background so the first fetch finds it done.
    void startInitialScan();
    LibraryScanner::Stats lastScanStats() const;
    // Saves a new JPEG in the root (blocking); see performChanges.
    Creation createPhoto(const QByteArray& jpeg);
    QSet<QString> limitedIdentifiers() const;
    // Waits until queued rescans, notifications and image work have finished (tests, shutdown).
    void waitForIdle();

    static constexpr qint64 kMaxImageDataBytes = 256LL * 1024 * 1024;
    static const char* const kRootSetting;

private:
    struct Access {
        AuthorizationStatus status = AuthorizationStatus::NotDetermined;
        QSet<QString> limited;
    };

    std::shared_ptr<const LibrarySnapshot> snapshot();
    Access access() const;
    std::unique_ptr<QSettings> settings() const;
    void storeDecision(AuthorizationStatus status, const QSet<QString>& limited);
    QStringList identifiersForPaths(const QStringList& files) const;
    void rescan();
    void notifyObservers(bool incremental);
    void updateWatches(const QStringList& directories);
    void onFileEvent();

    static QList<PhotoAssetCollection> collections(const LibrarySnapshot& snap, const Access& access,
                                                   CollectionType type, qint64 subtype, bool topLevelUser);
    static PhotoFetchResult query(const LibrarySnapshot& snap, const Access& access,
                                  const std::optional<PhotoAssetCollection>& collection,
                                  const std::optional<PhotoFetchOptions>& options);
    void serveImage(qint32 id, const PhotoAsset& asset, QSize target, ContentMode mode,
                    const PhotoImageRequestOptions& options, const ImageHandler& handler, bool permitted) const;

    Config m_config;
    ThumbnailCache m_thumbnails;
    LibraryScanner::Settings m_scanSettings;

    mutable QMutex m_stateMutex;  // guards m_snapshot, m_access, m_stats, m_observers
    std::shared_ptr<const LibrarySnapshot> m_snapshot;
    Access m_access;
    LibraryScanner::Stats m_stats;
    QList<PhotoLibraryChangeObserver*> m_observers;
    QMutex m_scanMutex;      // one scan at a time
    QMutex m_deliveryMutex;  // held while observers are called

    QThreadPool m_imagePool;
    QThreadPool m_workPool;  // rescans, notifications and changes, in order
    QThreadPool m_authPool;  // access requests (they may wait on the prompt)
    std::atomic<qint32> m_nextRequestId {0};

    QFileSystemWatcher* m_watcher = nullptr;
    QTimer m_rescanTimer;
    bool m_watchCapLogged = false;
};

}  // namespace photos
