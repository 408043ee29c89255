#pragma once
// A photo library that passes every call through to another and, in
// addition, reports image requests that failed. The asset manager drops a
// result that carries no image (the browsing screens just keep their
// placeholders), but the edit screen must tell the user when the photo it
// opened cannot be read; it hands its manager this relay.
//
// In: the library to pass through to and a failure handler (main thread, the
// library's error text). Out: exactly what the inner library does.

#include "platform/photos/PhotoLibrary.h"

#include <functional>
#include <memory>

class ImageFailureRelay : public photos::PhotoLibrary {
public:
    using FailureHandler = std::function<void(const QString& error)>;

    ImageFailureRelay(std::shared_ptr<photos::PhotoLibrary> inner, FailureHandler onFailure);

    photos::AuthorizationStatus authorizationStatus() const override;
    photos::AuthorizationStatus authorizationStatus(photos::AccessLevel level) const override;
    void requestAuthorization(AuthorizationHandler handler) override;
    void requestAuthorization(photos::AccessLevel level, AuthorizationHandler handler) override;
    void presentLimitedLibraryPicker(QWidget* parent) override;
    QList<photos::PhotoAssetCollection> fetchAssetCollections(photos::CollectionType type, qint64 subtype) override;
    QList<photos::PhotoAssetCollection> fetchTopLevelUserCollections() override;
    photos::PhotoFetchResult fetchAssets(const photos::PhotoAssetCollection& collection,
                                         const std::optional<photos::PhotoFetchOptions>& options) override;
    qint32 requestImage(const photos::PhotoAsset& asset, QSize targetSize, photos::ContentMode mode,
                        const photos::PhotoImageRequestOptions& options, ImageHandler handler) override;
    qint32 requestImageData(const photos::PhotoAsset& asset, const photos::PhotoImageRequestOptions& options,
                            DataHandler handler) override;
    void performChanges(ChangeBlock changes, ChangeCompletion completion) override;
    void registerChangeObserver(photos::PhotoLibraryChangeObserver* observer) override;
    void unregisterChangeObserver(photos::PhotoLibraryChangeObserver* observer) override;

private:
    std::shared_ptr<photos::PhotoLibrary> m_inner;
    FailureHandler m_onFailure;
};
