/*
 * Holds the assets of one fetch behind a shared pointer to a const list, so copies stay cheap and
 * cannot alter each other. A default-constructed result has no list at all, and the accessors here
 * treat that as empty.
 */
#include "platform/photos/PhotoFetchResult.h"

namespace photos {

PhotoFetchResult::PhotoFetchResult(QList<PhotoAsset> assets, std::optional<PhotoAssetCollection> collection,
                                   PhotoFetchOptions options, quint64 generation)
    : m_assets(std::make_shared<const QList<PhotoAsset>>(std::move(assets)))
    , m_collection(std::move(collection))
    , m_options(std::move(options))
    , m_generation(generation)
{
}

std::optional<PhotoAsset> PhotoFetchResult::firstObject() const
{
    if (count() == 0)
        return std::nullopt;
    return m_assets->first();
}

std::optional<PhotoAsset> PhotoFetchResult::lastObject() const
{
    if (count() == 0)
        return std::nullopt;
    return m_assets->last();
}

const QList<PhotoAsset>& PhotoFetchResult::assets() const
{
    // Static, so the returned reference stays valid when there is no list to refer to.
    static const QList<PhotoAsset> empty;
    return m_assets ? *m_assets : empty;
}

void PhotoFetchResult::enumerateObjects(const std::function<void(const PhotoAsset&, qint64, bool&)>& fn) const
{
    if (!m_assets)
        return;
    bool stop = false;
    for (qint64 i = 0; i < m_assets->size() && !stop; ++i)
        fn(m_assets->at(i), i, stop);
}

}  // namespace photos
