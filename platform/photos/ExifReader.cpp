/*
 * Finds the EXIF block inside an image file's first bytes and reads orientation and capture time
 * from it. parse() recognises the container by its leading bytes, walks its segments or chunks to
 * the block and hands the TIFF structure inside to parseTiff(). That wraps the bytes in a
 * TiffView, which knows the byte order and checks each read, and goes through the first IFD and
 * then the Exif IFD it points to.
 */
#include "platform/photos/ExifReader.h"

#include <QTimeZone>

#include <cstring>

namespace photos {

namespace {

// A bounds-checked reader over bytes it does not own, so the QByteArray must outlive it. A read
// outside the data gives 0 instead of failing.
class TiffView {
public:
    explicit TiffView(const QByteArray& data)
        : m_data(reinterpret_cast<const uchar*>(data.constData()))
        , m_size(data.size())
    {
        if (m_size >= 8 && m_data[0] == 'I' && m_data[1] == 'I')
            m_little = true;
        else if (m_size >= 8 && m_data[0] == 'M' && m_data[1] == 'M')
            m_little = false;
        else
            return;
        // The byte order has to be known before this, as 42 is itself read through u16().
        m_valid = u16(2) == 42;
    }

    bool valid() const { return m_valid; }
    // Offsets come from 32-bit fields and are added as 64-bit numbers, so the sum cannot wrap
    // around.
    bool in(qint64 offset, qint64 length) const { return offset >= 0 && length >= 0 && offset + length <= m_size; }
    quint16 u16(qint64 o) const
    {
        if (!in(o, 2))
            return 0;
        return m_little ? quint16(m_data[o] | (m_data[o + 1] << 8)) : quint16((m_data[o] << 8) | m_data[o + 1]);
    }
    quint32 u32(qint64 o) const
    {
        if (!in(o, 4))
            return 0;
        const quint32 a = m_data[o], b = m_data[o + 1], c = m_data[o + 2], d = m_data[o + 3];
        return m_little ? (a | (b << 8) | (c << 16) | (d << 24)) : ((a << 24) | (b << 16) | (c << 8) | d);
    }
    // An ASCII value of an entry at entryOffset (inline when it fits in 4 bytes).
    QByteArray ascii(qint64 entryOffset) const
    {
        const quint32 count = u32(entryOffset + 4);
        if (count == 0 || count > 64)
            return {};
        // A date of 19 characters and its NUL has count 20, so the field holds an offset; a count
        // of 4 or less means the text sits in the field itself.
        const qint64 where = count <= 4 ? entryOffset + 8 : qint64(u32(entryOffset + 8));
        if (!in(where, count))
            return {};
        QByteArray s(reinterpret_cast<const char*>(m_data + where), count);
        const int nul = s.indexOf('\0');
        return nul >= 0 ? s.left(nul) : s;
    }
    // Calls fn(tag, entryOffset) for each entry of the IFD at offset.
    template <typename Fn>
    void forEachEntry(qint64 offset, Fn fn) const
    {
        if (!in(offset, 2))
            return;
        const int count = qMin<int>(u16(offset), 512);
        for (int i = 0; i < count; ++i) {
            // Entries are 12 bytes long and follow the 2-byte count: in an IFD at offset 8 the
            // second one starts at 8 + 2 + 12 = 22.
            const qint64 entry = offset + 2 + qint64(i) * 12;
            if (!in(entry, 12))
                return;
            fn(u16(entry), entry);
        }
    }
    quint32 firstIfd() const { return u32(4); }

private:
    const uchar* m_data;
    qint64 m_size;
    bool m_little = true;
    bool m_valid = false;
};

QDateTime parseExifDate(const QByteArray& text, const QByteArray& offset)
{
    const QString s = QString::fromLatin1(text).trimmed();
    QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!dt.isValid())
        return {};
    // "+HH:MM" or "-HH:MM": the camera said where it was; without it the
    // time is the local wall-clock time, as cameras write it.
    if (offset.size() == 6 && (offset[0] == '+' || offset[0] == '-') && offset[3] == ':') {
        bool okH = false, okM = false;
        const int h = offset.mid(1, 2).toInt(&okH);
        const int m = offset.mid(4, 2).toInt(&okM);
        if (okH && okM && h <= 14 && m < 60) {
            // "+05:30" gives 19800 seconds and "-08:00" gives -28800. An offset that fails the
            // checks leaves the date in local time.
            const int seconds = (h * 3600 + m * 60) * (offset[0] == '-' ? -1 : 1);
            dt = QDateTime(dt.date(), dt.time(), Qt::OffsetFromUTC, seconds);
        }
    }
    return dt;
}

}  // namespace

ExifReader::Result ExifReader::parseTiff(const QByteArray& tiff)
{
    Result r;
    const TiffView v(tiff);
    if (!v.valid())
        return r;
    // Set by a valid header alone, even if neither fact turns up.
    r.found = true;
    quint32 exifIfd = 0;
    v.forEachEntry(v.firstIfd(), [&](quint16 tag, qint64 entry) {
        if (tag == 0x0112) {
            // A 16-bit value fills the first two bytes of the field in either byte order. Values
            // outside 1 to 8 keep the default of 1.
            const int o = v.u16(entry + 8);
            if (o >= 1 && o <= 8)
                r.orientation = o;
        } else if (tag == 0x8769) {
            exifIfd = v.u32(entry + 8);
        }
    });
    // The Exif IFD is read after the first walk has ended, and a pointer back to the first IFD is
    // ignored.
    if (exifIfd != 0 && exifIfd != v.firstIfd()) {
        QByteArray date, offset;
        v.forEachEntry(exifIfd, [&](quint16 tag, qint64 entry) {
            if (tag == 0x9003)
                date = v.ascii(entry);
            else if (tag == 0x9011)
                offset = v.ascii(entry);
        });
        if (!date.isEmpty())
            r.dateTimeOriginal = parseExifDate(date, offset);
    }
    return r;
}

ExifReader::Result ExifReader::parse(const QByteArray& head)
{
    const auto* d = reinterpret_cast<const uchar*>(head.constData());
    const qint64 n = head.size();
    auto be32 = [&](qint64 o) { return (quint32(d[o]) << 24) | (quint32(d[o + 1]) << 16) | (quint32(d[o + 2]) << 8) | d[o + 3]; };
    auto le32 = [&](qint64 o) { return quint32(d[o]) | (quint32(d[o + 1]) << 8) | (quint32(d[o + 2]) << 16) | (quint32(d[o + 3]) << 24); };
    auto stripExifPrefix = [](QByteArray b) { return b.startsWith(QByteArray("Exif\0\0", 6)) ? b.mid(6) : b; };

    if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {  // JPEG: walk the segments up to the scan
        qint64 o = 2;
        while (o + 4 <= n) {
            if (d[o] != 0xFF)
                break;
            const uchar marker = d[o + 1];
            if (marker == 0xFF) {  // fill byte
                ++o;
                continue;
            }
            if (marker == 0xD9 || marker == 0xDA)
                break;
            // These markers stand alone, with no length field to skip by.
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                o += 2;
                continue;
            }
            // The length counts its own two bytes, so less than 2 is malformed and the next
            // segment starts at o + 2 + len.
            const qint64 len = (qint64(d[o + 2]) << 8) | d[o + 3];
            if (len < 2)
                break;
            if (marker == 0xE1 && len >= 8 && o + 4 + 6 <= n && memcmp(d + o + 4, "Exif\0\0", 6) == 0) {
                // Skips marker (2), length (2) and prefix (6). A segment cut off by the end of the
                // head is still parsed, as TiffView checks the offsets inside; PNG and WebP chunks
                // must be complete.
                const qint64 start = o + 10;
                const qint64 end = qMin(n, o + 2 + len);
                return parseTiff(head.mid(start, end - start));
            }
            o += 2 + len;
        }
        return {};
    }
    if (n >= 4 && ((d[0] == 'I' && d[1] == 'I') || (d[0] == 'M' && d[1] == 'M')))
        return parseTiff(head);
    if (n >= 8 && memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) {
        qint64 o = 8;
        while (o + 8 <= n) {
            const qint64 len = be32(o);
            if (len > n)
                break;
            if (memcmp(d + o + 4, "eXIf", 4) == 0 && o + 8 + len <= n)
                return parseTiff(stripExifPrefix(head.mid(o + 8, len)));
            if (memcmp(d + o + 4, "IDAT", 4) == 0 || memcmp(d + o + 4, "IEND", 4) == 0)
                break;
            // Length, type and checksum add 12 bytes to the chunk's data.
            o += 12 + len;
        }
        return {};
    }
    if (n >= 12 && memcmp(d, "RIFF", 4) == 0 && memcmp(d + 8, "WEBP", 4) == 0) {
        qint64 o = 12;
        while (o + 8 <= n) {
            const qint64 len = le32(o + 4);
            if (len > n)
                break;
            if (memcmp(d + o, "EXIF", 4) == 0 && o + 8 + len <= n)
                return parseTiff(stripExifPrefix(head.mid(o + 8, len)));
            // Chunks are padded to even length: 5 bytes of data advance o by 8 + 5 + 1 = 14.
            o += 8 + len + (len & 1);
        }
    }
    return {};
}

}  // namespace photos
