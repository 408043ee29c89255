#pragma once
// An ordered, immutable snapshot of assets (or collections) answering one
// fetch. It remembers what was asked (collection and options) so that a later
// change can be expressed against it. Copies share the same list.

#include "platform/photos/PhotoAsset.h"
#include "platform/photos/PhotoAssetCollection.h"
#include "platform/photos/PhotoFetchOptions.h"

#include <QList>
#include <QMetaType>

#include <functional>
#include <memory>
#include <optional>

namespace photos {

class PhotoFetchResult {
public:
    PhotoFetchResult() = default;
    PhotoFetchResult(QList<PhotoAsset> assets, std::optional<PhotoAssetCollection> collection,
                     PhotoFetchOptions options, quint64 generation = 0);

    qint64 count() const { return m_assets ? m_assets->size() : 0; }
    const PhotoAsset& at(qint64 index) const { return m_assets->at(index); }
    std::optional<PhotoAsset> firstObject() const;
    std::optional<PhotoAsset> lastObject() const;
    const QList<PhotoAsset>& assets() const;
    // Calls fn(asset, index, stop) in order until fn sets stop.
    void enumerateObjects(const std::function<void(const PhotoAsset&, qint64, bool&)>& fn) const;

    const std::optional<PhotoAssetCollection>& collection() const { return m_collection; }
    const PhotoFetchOptions& options() const { return m_options; }
    // The library state the result was taken from; 0 for results made by hand.
    quint64 generation() const { return m_generation; }

private:
    std::shared_ptr<const QList<PhotoAsset>> m_assets;
    std::optional<PhotoAssetCollection> m_collection;
    PhotoFetchOptions m_options;
    quint64 m_generation = 0;
};

}  // namespace photos

Q_DECLARE_METATYPE(photos::PhotoFetchResult)
