#pragma once
// The photo library as the screens see it: access decisions, fetches of
// collections and assets, image and image-data requests, change observation,
// saving new photos. FolderPhotoLibrary serves it from a folder tree; tests
// serve it from fakes. One library is shared by the whole process.
//
// Threads: fetches may be called from any thread and block until the library
// has been scanned once. Image and data handlers run on the main thread;
// authorization handlers, change completions and change observers run on a
// background thread.

#include "platform/photos/PhotoAssetCollection.h"
#include "platform/photos/PhotoChange.h"
#include "platform/photos/PhotoChangeRequest.h"
#include "platform/photos/PhotoFetchResult.h"
#include "platform/photos/PhotoImageRequestOptions.h"
#include "platform/photos/PhotoLibraryChangeObserver.h"

#include <QImage>
#include <QSize>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace photos {

class PhotoLibrary {
public:
    using AuthorizationHandler = std::function<void(AuthorizationStatus)>;
    using ImageHandler = std::function<void(const QImage& image, const QVariantMap& info)>;
    using DataHandler = std::function<void(const QByteArray& data, const QVariantMap& info)>;
    using ChangeBlock = std::function<void(PhotoChangeRequest&)>;
    using ChangeCompletion = std::function<void(bool success, const QString& error)>;

    virtual ~PhotoLibrary() = default;

    // Without an access level a limited decision reads as Authorized.
    virtual AuthorizationStatus authorizationStatus() const = 0;
    virtual AuthorizationStatus authorizationStatus(AccessLevel level) const = 0;
    // Asks the user when undecided; the handler runs once, on a background thread.
    virtual void requestAuthorization(AuthorizationHandler handler) = 0;
    virtual void requestAuthorization(AccessLevel level, AuthorizationHandler handler) = 0;
    // Lets the user add photos to a limited selection (main thread).
    virtual void presentLimitedLibraryPicker(QWidget* parent) = 0;
    // The access settings: asks again even when decided (main thread) and
    // calls the handler there with the read-write status afterwards. A
    // library that cannot ask again answers with its current status.
    virtual void reconsiderAuthorization(QWidget* parent, AuthorizationHandler handler)
    {
        Q_UNUSED(parent);
        if (handler)
            handler(authorizationStatus(AccessLevel::ReadWrite));
    }

    virtual QList<PhotoAssetCollection> fetchAssetCollections(CollectionType type, qint64 subtype) = 0;
    virtual QList<PhotoAssetCollection> fetchTopLevelUserCollections() = 0;
    // Options absent: every media type, in the library's default order (oldest first).
    virtual PhotoFetchResult fetchAssets(const PhotoAssetCollection& collection,
                                         const std::optional<PhotoFetchOptions>& options) = 0;

    // Returns the request identifier; the handler may run more than once (a
    // degraded image first). A failed request delivers a null image with info::Error.
    virtual qint32 requestImage(const PhotoAsset& asset, QSize targetSize, ContentMode mode,
                                const PhotoImageRequestOptions& options, ImageHandler handler) = 0;
    virtual qint32 requestImageData(const PhotoAsset& asset, const PhotoImageRequestOptions& options,
                                    DataHandler handler) = 0;

    virtual void performChanges(ChangeBlock changes, ChangeCompletion completion) = 0;

    virtual void registerChangeObserver(PhotoLibraryChangeObserver* observer) = 0;
    virtual void unregisterChangeObserver(PhotoLibraryChangeObserver* observer) = 0;

    // The process-wide library; created on first use from the stored settings
    // (a FolderPhotoLibrary on the user's Pictures folder) unless set before.
    static std::shared_ptr<PhotoLibrary> shared();
    static void setShared(std::shared_ptr<PhotoLibrary> library);
};

}  // namespace photos
