/*
 * Forwards calls to the wrapped library with their arguments unchanged, except that requestImage()
 * wraps the caller's handler to look at each result first. Ids, fetch results and authorization
 * answers are therefore the inner library's own. The inner pointer is dereferenced without a
 * check, so it must not be null, whereas an empty failure handler is allowed.
 */
#include "edit/ImageFailureRelay.h"

using namespace photos;

ImageFailureRelay::ImageFailureRelay(std::shared_ptr<PhotoLibrary> inner, FailureHandler onFailure)
    : m_inner(std::move(inner)), m_onFailure(std::move(onFailure))
{
}

AuthorizationStatus ImageFailureRelay::authorizationStatus() const
{
    return m_inner->authorizationStatus();
}

AuthorizationStatus ImageFailureRelay::authorizationStatus(AccessLevel level) const
{
    return m_inner->authorizationStatus(level);
}

void ImageFailureRelay::requestAuthorization(AuthorizationHandler handler)
{
    m_inner->requestAuthorization(std::move(handler));
}

void ImageFailureRelay::requestAuthorization(AccessLevel level, AuthorizationHandler handler)
{
    m_inner->requestAuthorization(level, std::move(handler));
}

void ImageFailureRelay::presentLimitedLibraryPicker(QWidget* parent)
{
    m_inner->presentLimitedLibraryPicker(parent);
}

QList<PhotoAssetCollection> ImageFailureRelay::fetchAssetCollections(CollectionType type, qint64 subtype)
{
    return m_inner->fetchAssetCollections(type, subtype);
}

QList<PhotoAssetCollection> ImageFailureRelay::fetchTopLevelUserCollections()
{
    return m_inner->fetchTopLevelUserCollections();
}

PhotoFetchResult ImageFailureRelay::fetchAssets(const PhotoAssetCollection& collection,
                                                const std::optional<PhotoFetchOptions>& options)
{
    return m_inner->fetchAssets(collection, options);
}

qint32 ImageFailureRelay::requestImage(const PhotoAsset& asset, QSize targetSize, ContentMode mode,
                                       const PhotoImageRequestOptions& options, ImageHandler handler)
{
    // The wrapper owns the caller's handler and a copy of m_onFailure and does not capture this,
    // so a result that arrives after the relay is gone still finds both valid. m_onFailure is
    // copied, not moved, because later requests need it too.
    return m_inner->requestImage(
        asset, targetSize, mode, options,
        [handler = std::move(handler), onFailure = m_onFailure](const QImage& image, const QVariantMap& info) {
            // A remote original is fetched by the manager; only a real failure is reported.
            if (image.isNull() && info.contains(info::Error) && !info.value(info::InCloud, false).toBool()
                && onFailure)
                onFailure(info.value(info::Error).toString());
            // Runs for failures as well, after the failure handler, so the caller still receives
            // the null image and its info.
            if (handler)
                handler(image, info);
        });
}

// Failures here reach only the caller's own handler; the failure handler is not involved.
qint32 ImageFailureRelay::requestImageData(const PhotoAsset& asset, const PhotoImageRequestOptions& options,
                                           DataHandler handler)
{
    return m_inner->requestImageData(asset, options, std::move(handler));
}

void ImageFailureRelay::performChanges(ChangeBlock changes, ChangeCompletion completion)
{
    m_inner->performChanges(std::move(changes), std::move(completion));
}

// The observer itself is registered with the inner library, not the relay, so unregistering must
// pass the same pointer.
void ImageFailureRelay::registerChangeObserver(PhotoLibraryChangeObserver* observer)
{
    m_inner->registerChangeObserver(observer);
}

void ImageFailureRelay::unregisterChangeObserver(PhotoLibraryChangeObserver* observer)
{
    m_inner->unregisterChangeObserver(observer);
}
