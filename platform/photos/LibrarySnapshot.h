#pragma once
// What one scan of the library root found: every listed file as an asset
// (sorted by identifier), with the top-level sub-folder it lies in, and the
// top-level sub-folders themselves (albums when they hold files directly,
// folders when they only hold sub-folders). Immutable once built; shared by
// the fetch results taken from it.

#include "platform/photos/PhotoAsset.h"

#include <QList>
#include <QString>

namespace photos {

struct LibrarySnapshot {
    struct Item {
        PhotoAsset asset;
        QString topFolder;  // identifier form of the first path component; empty at the root or in the trash
    };
    struct Folder {
        QString key;    // identifier form of the folder name
        QString title;  // readable name
        bool hasDirectAssets = false;
        bool hasNestedAssets = false;
    };

    QList<Item> items;
    QList<Folder> topFolders;  // sorted by key, dot-folders excluded
    bool rootAvailable = false;
    quint64 generation = 0;

    // Same files, same versions, same places: nothing for observers to hear.
    bool sameContentAs(const LibrarySnapshot& other) const;
};

}  // namespace photos
