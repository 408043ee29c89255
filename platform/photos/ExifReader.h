#pragma once
// Reads the two EXIF facts the library needs, orientation and DateTimeOriginal
// (with OffsetTimeOriginal when present), from the first bytes of a JPEG,
// TIFF, PNG (eXIf) or WebP file. Input is untrusted: every offset is checked
// against the buffer, IFD entry counts are capped, and anything malformed
// simply yields the defaults (orientation 1, no date).

#include <QByteArray>
#include <QDateTime>

namespace photos {

class ExifReader {
public:
    struct Result {
        int orientation = 1;
        QDateTime dateTimeOriginal;  // invalid when absent or unreadable
        bool found = false;          // an EXIF block was found and parsed
    };

    // How many leading bytes of a file are worth handing to parse().
    static constexpr qint64 kHeadBytes = 256 * 1024;

    static Result parse(const QByteArray& head);
    // Parses a bare TIFF structure (the payload of an APP1 "Exif" segment).
    static Result parseTiff(const QByteArray& tiff);
};

}  // namespace photos
