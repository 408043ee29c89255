#pragma once
// The browsing screens' only way into the photo library: asks for access,
// finds the camera-roll album, turns fetch results into QMAlbum / QMAssert
// records, refreshes an album after a library change, and requests images at
// a size derived from a requested width (falling back to the full image data
// when the library says the image is remote). Stateless apart from the library
// it talks to, so instances are interchangeable; background work never refers
// back to the instance, which may be gone by then.
//
// The decisions (which collection is the camera roll, the size rule, what to
// do with each image result) are static and pure so they can be checked alone.
// Failures are silent here: a missing album or image simply does not arrive,
// or arrives as nothing; the screens show their own placeholders.

#include "library/QMAlbum.h"
#include "library/QMAssert.h"
#include "platform/photos/PhotoLibrary.h"

#include <QImage>
#include <QSize>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QMPhotoAssetManager {
public:
    using AccessCompletion = std::function<void(int status)>;
    using AlbumCompletion = std::function<void(QMAlbumRef album)>;  // null: no album
    using ImageCompletion = std::function<void(const QImage& image, const QVariantMap& info, bool degraded)>;
    using ProgressHandler = photos::PhotoImageRequestOptions::ProgressHandler;

    enum class ResultAction { Deliver, Download, Nothing };

    static constexpr qint64 kCameraRollFetchLimit = 40000;
    // Record building stops after the asset whose index first exceeds this,
    // so a result yields at most 40,002 records.
    static constexpr qint64 kLastIndexBeforeStop = 40000;

    // Without a library, the process-wide one.
    explicit QMPhotoAssetManager(std::shared_ptr<photos::PhotoLibrary> library = nullptr);

    // Asks for read-write access (prompting when undecided); completion once, main thread.
    void requestPhotoAccess(AccessCompletion completion) const;
    // The camera-roll album when access is (or becomes) granted, else null; main thread.
    void loadCameraRollAlbum(AlbumCompletion completion) const;
    // Finds the camera roll on a background thread; completion on the main thread.
    void getCameraRollAlbum(AlbumCompletion completion) const;
    QMAlbumRef makeAlbum(const photos::PhotoFetchResult& result, const photos::PhotoAssetCollection& collection,
                         bool isCameraRoll, bool needFetchAssets, const photos::PhotoFetchOptions& options) const;
    QList<QMAssertRef> getAssets(const photos::PhotoFetchResult& result) const;
    std::optional<QList<QMAssertRef>> refreshAlbum(const QMAlbumRef& album) const;
    // Completion on the main thread, possibly more than once (degraded first).
    qint32 requestPhoto(const photos::PhotoAsset& asset, float width, bool networkAccessAllowed,
                        ImageCompletion completion, ProgressHandler progress) const;

    // Images only, newest first; the camera roll's adds the fetch limit.
    static photos::PhotoFetchOptions albumFetchOptions();
    static photos::PhotoFetchOptions cameraRollFetchOptions();
    // The first smart album with subtype 209 and an estimate of at least 1.
    static std::optional<photos::PhotoAssetCollection> chooseCameraRoll(
        const QList<photos::PhotoAssetCollection>& smartAlbums);
    // The size rule, in single precision; an asset without a pixel size asks
    // for a square of the requested width.
    static QSize targetSize(int pixelWidth, int pixelHeight, float width);
    static ResultAction resultAction(bool hasImage, const QVariantMap& info, bool networkAccessAllowed);

private:
    std::shared_ptr<photos::PhotoLibrary> m_library;
};
