#pragma once
// Numbers shared by the photo library and its callers. They keep the values of
// the platform these screens were first written against, because callers store
// and compare them as plain integers (authorization status 0-4, collection
// subtypes 205/209/211/1000000201, media type 1 = image).

#include <QtGlobal>

#include <limits>

namespace photos {

enum class MediaType : int { Unknown = 0, Image = 1, Video = 2, Audio = 3 };

// 0 not determined, 1 restricted (root missing or unreadable), 2 denied,
// 3 authorized, 4 limited (a chosen set of files).
enum class AuthorizationStatus : int {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
    Limited = 4,
};

enum class AccessLevel : int { AddOnly = 1, ReadWrite = 2 };

enum class CollectionType : int { Album = 1, SmartAlbum = 2, CollectionList = 3 };

// Collection subtypes; Any matches every subtype of a type.
namespace subtype {
constexpr qint64 AlbumRegular = 2;
constexpr qint64 AlbumSyncedAlbum = 5;
constexpr qint64 AlbumMyPhotoStream = 100;
constexpr qint64 AlbumCloudShared = 101;
constexpr qint64 SmartAlbumAllHidden = 205;
constexpr qint64 SmartAlbumUserLibrary = 209;
constexpr qint64 SmartAlbumScreenshots = 211;
constexpr qint64 SmartAlbumRecentlyDeleted = 1000000201;
constexpr qint64 FolderRegular = 2;  // a collection list (folder of albums)
constexpr qint64 Any = std::numeric_limits<qint64>::max();
}  // namespace subtype

// The "not found" estimate: a collection that cannot say how many assets it holds.
constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

enum class ContentMode : int { AspectFit = 0, AspectFill = 1 };
enum class ResizeMode : int { None = 0, Fast = 1, Exact = 2 };

}  // namespace photos
