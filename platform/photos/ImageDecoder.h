#pragma once
// Decodes a library file into an upright image no larger than needed. JPEGs are
// decoded at a reduced scale when a smaller size is asked (the reader scales in
// the DCT), the EXIF orientation is applied, and every decode runs under an
// allocation cap after a header check, so a hostile or huge file fails with a
// message instead of exhausting memory. Reads only; never writes the file.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace photos {

class ImageDecoder {
public:
    // Allocation cap for one decode, in megabytes.
    static constexpr int kAllocationLimitMb = 256;

    // Decodes the file at path (bytes). displaySize is the upright size of the
    // result (after orientation); an empty size means full resolution. The
    // result is upright. Null image and *error set on failure.
    static QImage decode(const QByteArray& path, int orientation, QSize displaySize, QString* error);
    // Decodes encoded bytes (image data results), applying their own EXIF orientation.
    static QImage decodeData(const QByteArray& data, QString* error);

    // Rotates or mirrors an image stored with the given EXIF orientation so that it stands upright.
    static QImage applyOrientation(const QImage& image, int orientation);
};

}  // namespace photos
