/*
 * Compares two scans position by position, which works because both lists are sorted: an added,
 * removed or renamed file shows up as a different size or identifier. The generation number is
 * left out of the comparison.
 */
#include "platform/photos/LibrarySnapshot.h"

namespace photos {

bool LibrarySnapshot::sameContentAs(const LibrarySnapshot& other) const
{
    // Equal sizes are required first because the loops index the other snapshot with this one's
    // bounds.
    if (rootAvailable != other.rootAvailable || items.size() != other.items.size()
        || topFolders.size() != other.topFolders.size())
        return false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PhotoAsset& a = items[i].asset;
        const PhotoAsset& b = other.items[i].asset;
        if (a.localIdentifier != b.localIdentifier || !a.sameVersion(b) || a.hidden != b.hidden
            || a.trashed != b.trashed || a.pixelWidth != b.pixelWidth || a.pixelHeight != b.pixelHeight)
            return false;
    }
    for (qsizetype i = 0; i < topFolders.size(); ++i) {
        const Folder& a = topFolders[i];
        const Folder& b = other.topFolders[i];
        if (a.key != b.key || a.hasDirectAssets != b.hasDirectAssets || a.hasNestedAssets != b.hasNestedAssets)
            return false;
    }
    return true;
}

}  // namespace photos
