#pragma once
// Reading and writing the command-line tool's image files. read() decodes
// with the photo's orientation applied and a cap on the memory a decode may
// take; a missing, unreadable, corrupt or oversized file, or a folder, gives
// a null image and a one-line reason. write() picks the format from the
// file's suffix (PNG lossless, JPEG at `quality`), writes through a temporary
// file renamed into place, and leaves nothing behind when it fails.

#include <QImage>
#include <QString>

class ImageFiles {
public:
    static constexpr int kAllocationLimitMb = 1024;  // a 24-megapixel photo takes ~96 MB

    static QImage read(const QString& path, QString* error);
    static bool write(const QImage& image, const QString& path, int quality, QString* error);

    // Whether a file with this suffix can be written (png, jpg, ...).
    static bool canWrite(const QString& path);
    // Whether a file name looks like an image we read (by suffix).
    static bool isImageName(const QString& fileName);
};
