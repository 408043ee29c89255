/*
 * Gets albums, images and access answers from a photo library and hands them back through
 * callbacks. Camera-roll lookups and access requests run on the work pool and report through the
 * application's main thread, while image results are passed on in the thread the library calls
 * from. An album keeps its collection and fetch options, so refreshAlbum can repeat the fetch
 * later. Work in flight holds its own shared pointer to the library, so the manager may be
 * replaced or destroyed meanwhile.
 */
#include "library/QMPhotoAssetManager.h"

#include "platform/photos/ImageDecoder.h"
#include "platform/system/WorkPool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

using namespace photos;

namespace {

using Library = std::shared_ptr<PhotoLibrary>;

// Without an application object there is no thread to compare with, so the current one counts as
// the main thread and onMain calls straight through.
bool onMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Queues even when called on the main thread, so fn runs only after control is back in the event
// loop. Without an application object there is nothing to queue on, and fn runs at once.
void toMain(std::function<void()> fn)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    else
        fn();
}

// At once when already on the main thread, else on its next turn.
void onMain(std::function<void()> fn)
{
    if (onMainThread())
        fn();
    else
        toMain(std::move(fn));
}

// Lower numbers run later: the camera-roll lookup and the album list are what
// the user waits for, the access request is not.
constexpr int kUserInitiatedPriority = 1;
constexpr int kDefaultPriority = 0;

// Makes one record per asset in the order of the result, up to a limit. The asset that triggers
// the stop is appended first: if kLastIndexBeforeStop were 10, indexes 0 to 11 would be kept,
// which is 12 records and matches the + 2 in the reserve.
QList<QMAssertRef> buildRecords(const PhotoFetchResult& result)
{
    QList<QMAssertRef> records;
    records.reserve(std::min<qint64>(result.count(), QMPhotoAssetManager::kLastIndexBeforeStop + 2));
    result.enumerateObjects([&](const PhotoAsset& asset, qint64 index, bool& stop) {
        auto record = std::make_shared<QMAssert>();
        record->asset = asset;
        record->type = QMAssertMediaType::photo;
        records.append(record);
        if (index > QMPhotoAssetManager::kLastIndexBeforeStop)
            stop = true;
    });
    return records;
}

// Without needFetchAssets no records are built, but the count is still filled in. The count comes
// from the fetch result and can be larger than the number of records, which buildRecords limits.
QMAlbumRef buildAlbum(const PhotoFetchResult& result, const PhotoAssetCollection& collection, bool isCameraRoll,
                      bool needFetchAssets, const PhotoFetchOptions& options)
{
    auto album = std::make_shared<QMAlbum>();
    album->result = result;
    album->name = collection.localizedTitle;
    if (needFetchAssets)
        album->models = buildRecords(result);
    album->count = result.count();
    album->collection = collection;
    // Kept so that refreshAlbum fetches with the same filter, order and limit.
    album->options = options;
    album->isCameraRoll = isCameraRoll;
    return album;
}

void findCameraRoll(const Library& library, QMPhotoAssetManager::AlbumCompletion completion)
{
    WorkPool::shared().start(
        [library, completion = std::move(completion)] {
            const PhotoFetchOptions options = QMPhotoAssetManager::cameraRollFetchOptions();
            const auto smart = library->fetchAssetCollections(CollectionType::SmartAlbum, subtype::Any);
            const auto chosen = QMPhotoAssetManager::chooseCameraRoll(smart);
            QMAlbumRef album;
            if (chosen)
                album = buildAlbum(library->fetchAssets(*chosen, options), *chosen, true, true, options);
            // Without a camera roll the caller still hears back, so that a
            // screen waiting for it can stop waiting.
            toMain([completion, album] {
                if (completion)
                    completion(album);
            });
        },
        kUserInitiatedPriority);
}

// Second step of requestPhoto for an image that is only in the cloud. It can switch network access
// on without asking, because resultAction answers Download only if the caller allowed it.
void downloadFullImage(const Library& library, const PhotoAsset& asset, QMPhotoAssetManager::ImageCompletion completion,
                       QMPhotoAssetManager::ProgressHandler progress)
{
    PhotoImageRequestOptions options;
    options.networkAccessAllowed = true;
    options.resizeMode = ResizeMode::Fast;
    options.progressHandler = [progress](double fraction, const QString& error, bool& stop, const QVariantMap& info) {
        const bool stopNow = stop;
        toMain([progress, fraction, error, stopNow, info] {
            bool flag = stopNow;
            if (progress)
                progress(fraction, error, flag, info);
        });
    };
    library->requestImageData(asset, options, [completion](const QByteArray& data, const QVariantMap& info) {
        QString error;
        const QImage image = data.isEmpty() ? QImage() : ImageDecoder::decodeData(data, &error);
        // Undecodable data has nothing to show; the caller keeps its placeholder.
        if (image.isNull() || !completion)
            return;
        // The false marks this as the full image, not a degraded one.
        completion(image, info, false);
    });
}

}  // namespace

QMPhotoAssetManager::QMPhotoAssetManager(std::shared_ptr<PhotoLibrary> library)
    : m_library(library ? std::move(library) : PhotoLibrary::shared())
{
}

// The predicate keeps images and leaves out other media; the false in the sort descriptor means
// descending dates, so the newest come first.
PhotoFetchOptions QMPhotoAssetManager::albumFetchOptions()
{
    PhotoFetchOptions options;
    options.setPredicate(QStringLiteral("mediaType = %d"), int(MediaType::Image));
    options.sortDescriptors = {{QStringLiteral("creationDate"), false}};
    return options;
}

// Because the order is newest first, the limit cuts off the oldest photos.
PhotoFetchOptions QMPhotoAssetManager::cameraRollFetchOptions()
{
    PhotoFetchOptions options = albumFetchOptions();
    options.fetchLimit = kCameraRollFetchLimit;
    return options;
}

// Takes the first user-library album with an estimated count of at least 1. One estimated at 0 is
// passed over, so for an empty library findCameraRoll reports a null album and the grid screen
// shows its empty panel.
std::optional<PhotoAssetCollection> QMPhotoAssetManager::chooseCameraRoll(const QList<PhotoAssetCollection>& smartAlbums)
{
    for (const PhotoAssetCollection& c : smartAlbums) {
        if (c.estimatedAssetCount >= 1 && c.subtype == subtype::SmartAlbumUserLibrary)
            return c;
    }
    return std::nullopt;
}

// Sizes the request by the photo's aspect ratio. For a width of 200, a 1000 by 2000 photo gives
// 200 by 400. A wide 4000 by 2000 one has aspect 2, above 1.8, and gives 400 by 200, so its height
// doesn't shrink. A narrow 500 by 4000 one has aspect 0.125, below 0.2, and gives 100 by 800,
// which keeps the height down.
QSize QMPhotoAssetManager::targetSize(int pixelWidth, int pixelHeight, float width)
{
    // Unknown dimensions would lead to a division by zero or a negative size, so a square is
    // requested.
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return QSize(int(width), int(width));
    const float aspect = float(pixelWidth) / float(pixelHeight);
    float w = aspect > 1.8f ? width * aspect : width;
    if (aspect < 0.2f)
        w = w / 2.0f;
    const float h = w / aspect;
    return QSize(int(w), int(h));
}

// Decides what requestPhoto does with a library answer. A usable image is delivered even if it is
// also marked as in the cloud; no image but the cloud mark leads to a download with network access
// allowed and to nothing without it.
QMPhotoAssetManager::ResultAction QMPhotoAssetManager::resultAction(bool hasImage, const QVariantMap& info,
                                                                    bool networkAccessAllowed)
{
    const bool cancelled = info.value(info::Cancelled, false).toBool();
    const bool inCloud = info.value(info::InCloud, false).toBool();
    if (hasImage && !cancelled)
        return ResultAction::Deliver;
    if (!hasImage && inCloud && networkAccessAllowed)
        return ResultAction::Download;
    return ResultAction::Nothing;
}

// The status goes back as a plain number, the form in which QMMainVC::handleAuthorizationStatus
// switches on it.
void QMPhotoAssetManager::requestPhotoAccess(AccessCompletion completion) const
{
    const Library library = m_library;
    WorkPool::shared().start(
        [library, completion = std::move(completion)] {
            library->requestAuthorization(AccessLevel::ReadWrite, [completion](AuthorizationStatus status) {
                toMain([completion, status] {
                    if (completion)
                        completion(int(status));
                });
            });
        },
        kDefaultPriority);
}

// Searches for the camera roll only with full authorisation, asking first if access is undecided.
// Every other outcome still calls back with a null album, so a waiting screen can end its wait.
void QMPhotoAssetManager::loadCameraRollAlbum(AlbumCompletion completion) const
{
    const Library library = m_library;
    const AuthorizationStatus status = library->authorizationStatus();
    if (status == AuthorizationStatus::Authorized) {
        findCameraRoll(library, std::move(completion));
    } else if (status == AuthorizationStatus::NotDetermined) {
        library->requestAuthorization([library, completion](AuthorizationStatus answer) {
            if (answer == AuthorizationStatus::Authorized)
                findCameraRoll(library, completion);
            else
                toMain([completion] {
                    if (completion)
                        completion(nullptr);
                });
        });
    } else {
        // On the main thread this calls back before loadCameraRollAlbum returns, so callers must
        // have their waiting state set up beforehand.
        onMain([completion] {
            if (completion)
                completion(nullptr);
        });
    }
}

// Goes straight to the lookup, without the status check and the question that loadCameraRollAlbum
// puts first.
void QMPhotoAssetManager::getCameraRollAlbum(AlbumCompletion completion) const
{
    findCameraRoll(m_library, std::move(completion));
}

QMAlbumRef QMPhotoAssetManager::makeAlbum(const PhotoFetchResult& result, const PhotoAssetCollection& collection,
                                          bool isCameraRoll, bool needFetchAssets, const PhotoFetchOptions& options) const
{
    return buildAlbum(result, collection, isCameraRoll, needFetchAssets, options);
}

QList<QMAssertRef> QMPhotoAssetManager::getAssets(const PhotoFetchResult& result) const
{
    return buildRecords(result);
}

// Changes the given album in place, so an album that another thread may be reading has to be
// copied first, as photoLibraryDidChange does. Null gives nullopt.
std::optional<QList<QMAssertRef>> QMPhotoAssetManager::refreshAlbum(const QMAlbumRef& album) const
{
    if (!album)
        return std::nullopt;
    // An album without a collection can't be fetched again; it ends up with an empty result, a
    // count of 0 and no records.
    const PhotoFetchResult result = album->collection ? m_library->fetchAssets(*album->collection, album->options)
                                                      : PhotoFetchResult();
    album->count = result.count();
    album->result = result;
    album->models = buildRecords(result);
    return album->models;
}

// Asks for a scaled image without setting network access in the options; networkAccessAllowed only
// decides whether a missing cloud image is then fetched through downloadFullImage. The callback
// captures the library because that second request needs it.
qint32 QMPhotoAssetManager::requestPhoto(const PhotoAsset& asset, float width, bool networkAccessAllowed,
                                         ImageCompletion completion, ProgressHandler progress) const
{
    const Library library = m_library;
    PhotoImageRequestOptions options;
    options.resizeMode = ResizeMode::Fast;
    const QSize size = targetSize(asset.pixelWidth, asset.pixelHeight, width);
    return library->requestImage(
        asset, size, ContentMode::AspectFill, options,
        [library, asset, networkAccessAllowed, completion, progress](const QImage& image, const QVariantMap& info) {
            switch (resultAction(!image.isNull(), info, networkAccessAllowed)) {
            case ResultAction::Deliver:
                // The library hands images over upright already.
                if (completion)
                    completion(image, info, info.value(info::Degraded, false).toBool());
                break;
            case ResultAction::Download:
                downloadFullImage(library, asset, completion, progress);
                break;
            case ResultAction::Nothing:
                break;
            }
        });
}
