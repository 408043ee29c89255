#pragma once
// How one fetch result changed between two library states: the indexes of the
// removed assets (in the old result), of the inserted and changed ones (in the
// new result), and the new result itself. Assets are matched by identifier;
// an asset is changed when its file's size or modification time differs.
// Without incremental changes the caller should simply take fetchResultAfterChanges.

#include "platform/photos/PhotoFetchResult.h"

#include <QList>

namespace photos {

class PhotoChangeDetails {
public:
    // Compares before with after; hasIncrementalChanges false means the
    // indexes are left empty and only the new result is meaningful.
    static PhotoChangeDetails compute(const PhotoFetchResult& before, const PhotoFetchResult& after,
                                      bool hasIncrementalChanges);

    const PhotoFetchResult& fetchResultBeforeChanges() const { return m_before; }
    const PhotoFetchResult& fetchResultAfterChanges() const { return m_after; }
    bool hasIncrementalChanges() const { return m_incremental; }
    const QList<qint64>& removedIndexes() const { return m_removed; }
    const QList<qint64>& insertedIndexes() const { return m_inserted; }
    const QList<qint64>& changedIndexes() const { return m_changed; }
    QList<PhotoAsset> removedObjects() const;
    QList<PhotoAsset> insertedObjects() const;
    QList<PhotoAsset> changedObjects() const;
    // True when before and after hold the same assets, same versions, same order.
    bool isEmpty() const { return m_unchanged; }

private:
    PhotoFetchResult m_before;
    PhotoFetchResult m_after;
    bool m_incremental = false;
    bool m_unchanged = true;
    QList<qint64> m_removed;
    QList<qint64> m_inserted;
    QList<qint64> m_changed;
};

}  // namespace photos
