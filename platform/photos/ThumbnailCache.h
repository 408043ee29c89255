#pragma once
// Thumbnails shared with the other desktop programs, kept as the freedesktop
// thumbnail standard says: PNG files named by the MD5 of the file's URI under
// normal (128), large (256), x-large (512) and xx-large (1024) folders of the
// cache root, each carrying Thumb::URI and Thumb::MTime so that a thumbnail
// of an older version of the file is never used. Files that could not be
// thumbnailed are remembered under fail/. Writes are atomic and private (0600);
// a damaged or foreign thumbnail is ignored, never trusted.

#include "platform/photos/PhotoAsset.h"

#include <QImage>
#include <QList>
#include <QString>

namespace photos {

class ThumbnailCache {
public:
    explicit ThumbnailCache(QString root);

    static const QList<int>& sizes();  // 128, 256, 512, 1024
    // The smallest standard size whose square holds a box of longest side
    // `longest`, or 0 when it exceeds the largest.
    static int bucketFor(int longest);

    QString root() const { return m_root; }
    QString pathFor(const PhotoAsset& asset, int size) const;
    // The thumbnail of this version of the asset at this standard size; null when absent or stale.
    QImage lookup(const PhotoAsset& asset, int size) const;
    bool store(const PhotoAsset& asset, int size, const QImage& image) const;
    bool hasFailure(const PhotoAsset& asset) const;
    void recordFailure(const PhotoAsset& asset) const;

    // The PNG text chunks (tEXt) of a PNG file's bytes, read up to the image data.
    static QHash<QByteArray, QByteArray> pngText(const QByteArray& png);
    // png with the given tEXt chunks inserted after its header chunk.
    static QByteArray withPngText(const QByteArray& png, const QList<std::pair<QByteArray, QByteArray>>& text);

private:
    QString folderFor(int size) const;
    QImage readValidated(const QString& path, const PhotoAsset& asset) const;
    bool writePng(const QString& path, const PhotoAsset& asset, const QImage& image) const;

    QString m_root;
};

}  // namespace photos
