// EXIF facts from untrusted headers: orientation and original date in both
// byte orders and in every container the library lists, and no crash or
// garbage on damaged input.
#include "LibraryTestSupport.h"
#include "platform/photos/ExifReader.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using photos::ExifReader;

namespace {

QByteArray pngWithExif(const QByteArray& tiff)
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QByteArray png = libtest::encode(img, "png");
    QByteArray chunk;
    const quint32 len = quint32(tiff.size());
    chunk.append(char(len >> 24)).append(char(len >> 16)).append(char(len >> 8)).append(char(len));
    chunk += "eXIf" + tiff + QByteArray(4, '\0');  // the reader does not check CRCs
    return png.left(33) + chunk + png.mid(33);
}

}  // namespace

TEST(ExifReader, ReadsOrientationAndDateInEveryContainer)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int orientation;
        QDateTime date;
    };
    const QByteArray jpeg = libtest::jpeg(8, 6);
    const QDateTime local(QDate(2021, 7, 4), QTime(15, 30, 12));
    const QDateTime offset(QDate(2021, 7, 4), QTime(15, 30, 12), Qt::OffsetFromUTC, -5 * 3600 - 30 * 60);
    const std::vector<Case> cases = {
        {"jpeg little endian", libtest::withExif(jpeg, libtest::exifTiff(6, "2021:07:04 15:30:12")), 6, local},
        {"jpeg big endian", libtest::withExif(jpeg, libtest::exifTiff(8, "2021:07:04 15:30:12", {}, true)), 8, local},
        {"jpeg with offset", libtest::withExif(jpeg, libtest::exifTiff(3, "2021:07:04 15:30:12", "-05:30")), 3, offset},
        {"jpeg orientation only", libtest::withExif(jpeg, libtest::exifTiff(2)), 2, QDateTime()},
        {"bare tiff", libtest::exifTiff(5, "2021:07:04 15:30:12", {}, true), 5, local},
        {"png eXIf", pngWithExif(libtest::exifTiff(7, "2021:07:04 15:30:12")), 7, local},
        {"jpeg without exif", jpeg, 1, QDateTime()},
        {"out-of-range orientation", libtest::withExif(jpeg, libtest::exifTiff(9)), 1, QDateTime()},
        {"zeroed date", libtest::withExif(jpeg, libtest::exifTiff(1, "0000:00:00 00:00:00")), 1, QDateTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExifReader::Result r = ExifReader::parse(c.bytes);
        EXPECT_EQ(r.orientation, c.orientation);
        EXPECT_EQ(r.dateTimeOriginal.isValid(), c.date.isValid());
        if (c.date.isValid()) {
            EXPECT_EQ(r.dateTimeOriginal, c.date);
            EXPECT_EQ(r.dateTimeOriginal.offsetFromUtc(), c.date.offsetFromUtc());
        }
    }
}

TEST(ExifReader, DamagedInputGivesDefaultsWithoutReadingOutOfBounds)
{
    const QByteArray good = libtest::withExif(libtest::jpeg(8, 6), libtest::exifTiff(6, "2021:07:04 15:30:12", "+02:00"));
    // Every truncation: either the facts are there or the defaults are.
    for (int n = 0; n <= good.size(); ++n) {
        const ExifReader::Result r = ExifReader::parse(good.left(n));
        EXPECT_TRUE(r.orientation == 1 || r.orientation == 6) << n;
    }
    // Random byte damage inside the EXIF block must never crash (run under ASan
    // to see reads, here it guards against hangs and wild results).
    QRandomGenerator rng(42);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bad = good;
        for (int k = 0; k < 4; ++k)
            bad[4 + int(rng.bounded(120))] = char(rng.bounded(256));
        const ExifReader::Result r = ExifReader::parse(bad);
        EXPECT_GE(r.orientation, 1);
        EXPECT_LE(r.orientation, 8);
    }
    // A first IFD far outside the block, and an entry count far beyond it.
    QByteArray outside = libtest::exifTiff(6);
    for (int i = 4; i < 8; ++i)
        outside[i] = char(0xF0);
    EXPECT_EQ(ExifReader::parseTiff(outside).orientation, 1);
    QByteArray huge = libtest::exifTiff(6);
    huge[8] = char(0xFF);
    huge[9] = char(0xFF);
    EXPECT_EQ(ExifReader::parseTiff(huge).orientation, 6);
    EXPECT_FALSE(ExifReader::parse(QByteArray()).found);
    EXPECT_FALSE(ExifReader::parse(QByteArray("\xFF\xD8\xFF\xE1\x00\x01", 6)).found);
}
