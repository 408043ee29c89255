#pragma once
// Helpers for the photo-library tests: small generated JPEG/PNG files with
// chosen EXIF facts, a temporary library tree with its own caches and settings
// (nothing under the user's real Pictures or thumbnail cache is touched),
// checksums of a whole tree, and a scope that drops root privileges so that
// permission failures can be provoked when the tests run as root.

#include "platform/photos/FolderPhotoLibrary.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable test failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }

namespace libtest {

QByteArray encode(const QImage& image, const char* format = "jpg", int quality = 90);
// A little-endian TIFF block with orientation and, when given, DateTimeOriginal
// ("yyyy:MM:dd HH:mm:ss") and OffsetTimeOriginal ("+HH:MM").
QByteArray exifTiff(int orientation, const QByteArray& dateTimeOriginal = {}, const QByteArray& offset = {},
                    bool bigEndian = false);
// jpeg with an APP1 Exif segment holding tiff inserted after the SOI marker.
QByteArray withExif(const QByteArray& jpeg, const QByteArray& tiff);
// A JPEG of w x h in one colour, with EXIF when orientation or date are given.
QByteArray jpeg(int w, int h, QColor color = Qt::darkCyan, int orientation = 0, const QByteArray& date = {});

void writeFile(const QByteArray& path, const QByteArray& bytes);
void setMtime(const QByteArray& path, const QDateTime& when);
// SHA-256 of every regular file under root (names as bytes), links not followed.
QMap<QByteArray, QByteArray> treeChecksums(const QByteArray& root);

// Temporary library: <tmp>/Pictures as root, <tmp>/state for index, thumbnails,
// trash and settings.
class LibraryTree {
public:
    LibraryTree();
    ~LibraryTree();
    QByteArray root() const;
    QByteArray path(const QByteArray& relative) const;
    QString stateDir() const;
    photos::FolderPhotoLibrary::Config config(bool watch = false) const;
    // A library already authorized (status 3) unless told otherwise.
    std::unique_ptr<photos::FolderPhotoLibrary> open(bool watch = false, int decision = 3) const;
    void setDecision(int status, const QStringList& limited = {}) const;

private:
    QTemporaryDir m_tmp;
};

// Drops effective privileges to nobody while alive (only when running as root).
class Unprivileged {
public:
    Unprivileged();
    ~Unprivileged();
    bool ok() const { return m_ok; }

private:
    bool m_dropped = false;
    bool m_ok = true;
};

}  // namespace libtest
