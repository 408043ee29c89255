// Image and data requests on the folder library: sizes (aspect fill, never
// upscaled), the freedesktop thumbnail cache (names, text chunks, staleness,
// privacy), degraded-then-final delivery, orientation, failures and caps.
#include "LibraryTestSupport.h"
#include "support/TestSupport.h"

#include "platform/photos/FolderPhotoLibrary.h"
#include "platform/photos/ImageDecoder.h"
#include "platform/photos/LibraryPaths.h"
#include "platform/photos/ThumbnailCache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace photos;
using libtest::LibraryTree;

namespace {

struct Delivery {
    QImage image;
    QVariantMap info;
    bool onMain = false;
};

// Requests and waits for the final (non-degraded) delivery.
QList<Delivery> request(FolderPhotoLibrary& lib, const PhotoAsset& asset, QSize target,
                        ContentMode mode = ContentMode::AspectFill)
{
    auto out = std::make_shared<QList<Delivery>>();
    auto done = std::make_shared<bool>(false);
    lib.requestImage(asset, target, mode, {}, [out, done](const QImage& img, const QVariantMap& info) {
        out->append({img, info, QThread::currentThread() == QCoreApplication::instance()->thread()});
        if (!info.value(info::Degraded).toBool())
            *done = true;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return *done; }));
    return *out;
}

PhotoAsset onlyAsset(FolderPhotoLibrary& lib)
{
    const auto smart = lib.fetchAssetCollections(CollectionType::SmartAlbum, subtype::SmartAlbumUserLibrary);
    const PhotoFetchResult r = lib.fetchAssets(smart.first(), std::nullopt);
    EXPECT_EQ(r.count(), 1);
    return r.count() ? r.at(0) : PhotoAsset();
}

quint32 crc32(const QByteArray& data)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data) {
        c ^= static_cast<uchar>(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

bool near(QRgb c, QColor want, int tolerance = 40)
{
    return qAbs(qRed(c) - want.red()) <= tolerance && qAbs(qGreen(c) - want.green()) <= tolerance
        && qAbs(qBlue(c) - want.blue()) <= tolerance;
}

}  // namespace

TEST(ImageRequests, ThumbnailsFollowTheFreedesktopCacheAndAreReused)
{
    LibraryTree tree;
    libtest::writeFile(tree.path("photo.jpg"), libtest::jpeg(800, 600, Qt::darkGreen));
    const auto before = libtest::treeChecksums(tree.root());
    auto lib = tree.open();
    const PhotoAsset asset = onlyAsset(*lib);

    const auto first = request(*lib, asset, QSize(200, 150));
    ASSERT_EQ(first.size(), 1);
    const QImage thumb = first.last().image;
    EXPECT_TRUE(first.last().onMain);
    EXPECT_GE(thumb.width(), 200);  // at least the target ...
    EXPECT_GE(thumb.height(), 150);
    EXPECT_LE(thumb.width(), 256);  // ... from a scaled decode, not the full image
    EXPECT_TRUE(near(thumb.pixel(10, 10), Qt::darkGreen));

    // Named by the MD5 of the file URI, tagged with URI and mtime, private.
    const QByteArray uri = "file://" + tree.path("photo.jpg");
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    const QString file = tree.stateDir() + "/thumbnails/large/" + md5 + ".png";
    ASSERT_TRUE(QFileInfo::exists(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray png = f.readAll();
    const auto text = ThumbnailCache::pngText(png);
    EXPECT_EQ(text.value("Thumb::URI"), uri);
    EXPECT_EQ(text.value("Thumb::MTime"), QByteArray::number(asset.modificationDate.toSecsSinceEpoch()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QImage::fromData(png).size(), QSize(256, 192));

    // A thumbnail of this version is served from the cache: swap in one of
    // another colour (same tags) and it comes back.
    QImage marked(256, 192, QImage::Format_RGB32);
    marked.fill(Qt::magenta);
    QByteArray markedPng = ThumbnailCache::withPngText(libtest::encode(marked, "png"),
                                                       {{"Thumb::URI", uri}, {"Thumb::MTime", text.value("Thumb::MTime")}});
    libtest::writeFile(QFile::encodeName(file), markedPng);
    EXPECT_EQ(request(*lib, asset, QSize(200, 150)).last().image.pixel(5, 5), QColor(Qt::magenta).rgb());

    // Stale (another mtime) or foreign (another URI) thumbnails are ignored.
    for (const auto& tags : {QList<std::pair<QByteArray, QByteArray>>{{"Thumb::URI", uri}, {"Thumb::MTime", "12345"}},
                             QList<std::pair<QByteArray, QByteArray>>{{"Thumb::URI", "file:///elsewhere.jpg"},
                                                                      {"Thumb::MTime", text.value("Thumb::MTime")}}}) {
        libtest::writeFile(QFile::encodeName(file), ThumbnailCache::withPngText(libtest::encode(marked, "png"), tags));
        EXPECT_TRUE(near(request(*lib, asset, QSize(200, 150)).last().image.pixel(5, 5), Qt::darkGreen));
    }
    lib->waitForIdle();
    EXPECT_EQ(libtest::treeChecksums(tree.root()), before);
}

TEST(ImageRequests, DegradedThumbnailComesFirstThenTheFinalImage)
{
    LibraryTree tree;
    libtest::writeFile(tree.path("photo.jpg"), libtest::jpeg(1600, 1200, Qt::darkBlue));
    auto lib = tree.open();
    const PhotoAsset asset = onlyAsset(*lib);
    request(*lib, asset, QSize(100, 75));  // leaves a 128 thumbnail behind

    const auto deliveries = request(*lib, asset, QSize(1200, 900));
    ASSERT_EQ(deliveries.size(), 2);
    EXPECT_TRUE(deliveries[0].info.value(info::Degraded).toBool());
    EXPECT_LE(deliveries[0].image.width(), 128);
    EXPECT_FALSE(deliveries[1].info.value(info::Degraded).toBool());
    EXPECT_GE(deliveries[1].image.width(), 1200);
    EXPECT_GE(deliveries[1].image.height(), 900);
    EXPECT_EQ(deliveries[0].info.value(info::RequestId), deliveries[1].info.value(info::RequestId));

    // Sizes: aspect fill covers the target, aspect fit fits inside it, the
    // original is never exceeded, and no target means full size.
    struct Case {
        QSize target;
        ContentMode mode;
        QSize expected;
    };
    const Case cases[] = {
        {QSize(2000, 100), ContentMode::AspectFill, QSize(1600, 1200)},  // > 1024 bucket: decoded at need, capped at original
        {QSize(300, 300), ContentMode::AspectFill, QSize(512, 384)},     // x-large thumbnail covers 400 x 300
        {QSize(300, 300), ContentMode::AspectFit, QSize(512, 384)},      // fits 300 x 225, same bucket
        {QSize(0, 0), ContentMode::AspectFill, QSize(1600, 1200)},
        {QSize(3000, 3000), ContentMode::AspectFit, QSize(1600, 1200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.target.width()).arg(c.target.height()).toStdString());
        EXPECT_EQ(request(*lib, asset, c.target, c.mode).last().image.size(), c.expected);
    }
    lib->waitForIdle();
}

TEST(ImageRequests, OrientationIsAppliedToEveryDelivery)
{
    // Stored 80 x 40, left half red, right half blue. Orientation 6 means
    // "turn 90 degrees clockwise to show", so the red half ends on top.
    QImage stored(80, 40, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    struct Case {
        int orientation;
        QPoint redProbe;   // in the upright image
        QPoint blueProbe;
        QSize size;
    };
    const Case cases[] = {
        {1, {10, 20}, {70, 20}, {80, 40}},
        {3, {70, 20}, {10, 20}, {80, 40}},
        {6, {20, 10}, {20, 70}, {40, 80}},
        {8, {20, 70}, {20, 10}, {40, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        LibraryTree tree;
        libtest::writeFile(tree.path("o.jpg"),
                           libtest::withExif(libtest::encode(stored, "jpg", 95), libtest::exifTiff(c.orientation)));
        auto lib = tree.open();
        const PhotoAsset asset = onlyAsset(*lib);
        EXPECT_EQ(QSize(asset.pixelWidth, asset.pixelHeight), c.size);
        for (const QSize target : {QSize(40, 40), QSize()}) {  // thumbnail path and full decode
            const QImage img = request(*lib, asset, target).last().image;
            ASSERT_EQ(img.size(), c.size);
            EXPECT_TRUE(near(img.pixel(c.redProbe), Qt::red));
            EXPECT_TRUE(near(img.pixel(c.blueProbe), Qt::blue));
        }
        lib->waitForIdle();
    }
}

TEST(ImageRequests, FailuresAreReportedNotThrownAndCapsHold)
{
    LibraryTree tree;
    libtest::writeFile(tree.path("photo.jpg"), libtest::jpeg(64, 48));
    auto lib = tree.open();
    const PhotoAsset asset = onlyAsset(*lib);

    // Data requests give the file's exact bytes and its orientation.
    QFile original(QFile::decodeName(tree.path("photo.jpg")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QByteArray got;
    QVariantMap gotInfo;
    bool arrived = false;
    lib->requestImageData(asset, {}, [&](const QByteArray& d, const QVariantMap& i) {
        got = d;
        gotInfo = i;
        arrived = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return arrived; }));
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(gotInfo.value(info::Orientation).toInt(), 1);

    // The file turns to garbage after the scan: a null image with an error,
    // remembered as a failed thumbnail until the file changes again.
    libtest::writeFile(tree.path("photo.jpg"), QByteArray(2000, '\x33'));
    libtest::setMtime(tree.path("photo.jpg"), asset.modificationDate);
    PhotoAsset stale = asset;
    stale.fileSize = 2000;
    const auto failed = request(*lib, stale, QSize(50, 50));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].image.isNull());
    EXPECT_FALSE(failed[0].info.value(info::Error).toString().isEmpty());
    const QByteArray md5 = QCryptographicHash::hash(paths::fileUri(stale.nativePath), QCryptographicHash::Md5).toHex();
    EXPECT_TRUE(QFileInfo::exists(tree.stateDir() + "/thumbnails/fail/quillmo-1.0/" + md5 + ".png"));

    // Assets that are not images, and assets outside a limited selection.
    PhotoAsset video = asset;
    video.mediaType = MediaType::Video;
    EXPECT_TRUE(request(*lib, video, QSize(50, 50)).last().image.isNull());
    tree.setDecision(4, {"something-else.jpg"});
    FolderPhotoLibrary limited(tree.config());
    const auto refused = request(limited, asset, QSize(50, 50));
    EXPECT_TRUE(refused.last().image.isNull());
    EXPECT_EQ(refused.last().info.value(info::Error).toString(), qtTrId("photos_error_no_access_to_photo"));

    // A header claiming an enormous image is refused before any allocation.
    QImage tiny(1, 1, QImage::Format_RGB32);
    QByteArray png = libtest::encode(tiny, "png");
    const quint32 side = 30000;
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(side >> (24 - 8 * i));
        png[20 + i] = char(side >> (24 - 8 * i));
    }
    const quint32 crc = crc32(png.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    libtest::writeFile(tree.path("bomb.png"), png);
    QString error;
    EXPECT_TRUE(ImageDecoder::decode(tree.path("bomb.png"), 1, QSize(), &error).isNull());
    EXPECT_TRUE(error.contains("too large")) << error.toStdString();
    lib->waitForIdle();
    limited.waitForIdle();
}
