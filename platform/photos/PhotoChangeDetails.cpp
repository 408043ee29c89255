/*
 * Matches two fetch results by identifier, using one hash per side, and sorts the differences into
 * removed, inserted and changed positions. The object getters resolve those positions later
 * against the stored results, so each index list must be paired with the result it was taken from.
 */
#include "platform/photos/PhotoChangeDetails.h"

#include <QHash>

namespace photos {

PhotoChangeDetails PhotoChangeDetails::compute(const PhotoFetchResult& before, const PhotoFetchResult& after,
                                               bool hasIncrementalChanges)
{
    PhotoChangeDetails d;
    d.m_before = before;
    d.m_after = after;
    d.m_incremental = hasIncrementalChanges;

    QHash<QString, qint64> beforeIndex;
    beforeIndex.reserve(before.count());
    for (qint64 i = 0; i < before.count(); ++i)
        beforeIndex.insert(before.at(i).localIdentifier, i);
    QHash<QString, qint64> afterIndex;
    afterIndex.reserve(after.count());
    for (qint64 i = 0; i < after.count(); ++i)
        afterIndex.insert(after.at(i).localIdentifier, i);

    QList<qint64> removed, inserted, changed;
    for (qint64 i = 0; i < before.count(); ++i) {
        if (!afterIndex.contains(before.at(i).localIdentifier))
            removed.append(i);
    }
    // Catches a pure reorder: A,B becoming B,A leaves all three lists empty, yet both indexes
    // differ. A shift caused by an insert or removal sets it too.
    bool moved = false;
    for (qint64 i = 0; i < after.count(); ++i) {
        const PhotoAsset& a = after.at(i);
        const auto it = beforeIndex.constFind(a.localIdentifier);
        if (it == beforeIndex.constEnd()) {
            inserted.append(i);
        } else {
            if (!before.at(*it).sameVersion(a))
                changed.append(i);
            if (*it != i)
                moved = true;
        }
    }
    // Must be worked out before the lists are moved from, and for non-incremental results too,
    // where the lists are then dropped.
    d.m_unchanged = removed.isEmpty() && inserted.isEmpty() && changed.isEmpty() && !moved;
    if (hasIncrementalChanges) {
        d.m_removed = std::move(removed);
        d.m_inserted = std::move(inserted);
        d.m_changed = std::move(changed);
    }
    return d;
}

QList<PhotoAsset> PhotoChangeDetails::removedObjects() const
{
    QList<PhotoAsset> out;
    for (qint64 i : m_removed)
        out.append(m_before.at(i));
    return out;
}

QList<PhotoAsset> PhotoChangeDetails::insertedObjects() const
{
    QList<PhotoAsset> out;
    for (qint64 i : m_inserted)
        out.append(m_after.at(i));
    return out;
}

QList<PhotoAsset> PhotoChangeDetails::changedObjects() const
{
    QList<PhotoAsset> out;
    // Changed positions refer to the new result, so callers get the asset's new version.
    for (qint64 i : m_changed)
        out.append(m_after.at(i));
    return out;
}

}  // namespace photos
