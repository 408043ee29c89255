// Library scan benchmark: generates 10,000 small photos in a temporary folder
// and prints the cold scan time (no index), the warm open time to the first
// fetch result (index present) and the latency of thumbnail requests served
// from the thumbnail cache (median). Usage: bench_library_scan [photos]
#include "platform/photos/FolderPhotoLibrary.h"
#include "platform/system/MemoryReuse.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace photos;

namespace {

// Builds a complete JPEG APP1 segment that holds just the capture date, for main() to splice into
// each generated file. The TIFF offsets are hard-coded, so adding an entry or changing the string
// length means recomputing them.
QByteArray exifDate(const QDateTime& when)
{
    // Little-endian TIFF: IFD0 with the Exif IFD pointer, Exif IFD with DateTimeOriginal.
    QByteArray t("II*\0\x08\0\0\0", 8);
    // Both helpers append the low byte first, to match the "II" byte order in the header.
    auto u16 = [&](quint16 v) { t.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) t.append(char((v >> (8 * i)) & 0xFF)); };
    // Offsets count from the start of the TIFF header. The 8 header bytes plus an 18-byte IFD (2
    // for the count, 12 for one entry, 4 for the next-IFD link) put the Exif IFD at 26.
    u16(1); u16(0x8769); u16(4); u32(1); u32(26); u32(0);
    // This second 18-byte IFD ends at 26 + 18 = 44, which is where the date string starts.
    u16(1); u16(0x9003); u16(2); u32(20); u32(44); u32(0);
    // 19 characters plus the terminating NUL make the 20 bytes declared in the entry above.
    t += when.toString("yyyy:MM:dd HH:mm:ss").toLatin1() + '\0';
    QByteArray seg("\xFF\xE1", 2);
    // The segment length counts its own two bytes and the 6-byte Exif identifier but not the
    // marker: 2 + 6 + 64 = 72. JPEG stores it high byte first, unlike the TIFF data inside.
    const int len = 2 + 6 + int(t.size());
    seg.append(char(len >> 8)).append(char(len & 0xFF)).append(QByteArray("Exif\0\0", 6)).append(t);
    return seg;
}

// Takes a copy, so sorting leaves the caller's samples in request order. An even count yields the
// upper middle value: index 150 of 300.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

PhotoFetchOptions cameraRollOptions()
{
    PhotoFetchOptions o;
    o.mediaType = MediaType::Image;
    o.sortDescriptors = {{QStringLiteral("creationDate"), false}};
    o.fetchLimit = 40000;
    return o;
}

PhotoFetchResult cameraRoll(FolderPhotoLibrary& lib)
{
    const auto smart = lib.fetchAssetCollections(CollectionType::SmartAlbum, subtype::SmartAlbumUserLibrary);
    return smart.isEmpty() ? PhotoFetchResult() : lib.fetchAssets(smart.first(), cameraRollOptions());
}

// Turns the callback request into a blocking call. The callback captures locals by reference, so
// this must not return before the final image has arrived; degraded previews are ignored.
double requestMs(FolderPhotoLibrary& lib, const PhotoAsset& asset, QSize target)
{
    QEventLoop loop;
    QElapsedTimer t;
    t.start();
    double ms = -1;
    lib.requestImage(asset, target, ContentMode::AspectFill, {}, [&](const QImage&, const QVariantMap& info) {
        if (!info.value(info::Degraded).toBool()) {
            ms = t.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    // The callback may already have run inside requestImage(). Its quit() would then have had no
    // running loop to stop, and exec() would wait forever.
    if (ms < 0)
        loop.exec();
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemory();  // measured as the app runs
    QCoreApplication app(argc, argv);
    // atoi() gives 0 for text that is not a number, which the clamp turns into a single photo.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/Pictures";
    QElapsedTimer timer;
    timer.start();
    QImage image(160, 120, QImage::Format_RGB32);
    const QDateTime base(QDate(2015, 1, 1), QTime(9, 0));
    for (int i = 0; i < count; ++i) {
        const QString dir = QStringLiteral("%1/Album %2").arg(root).arg(i % 20, 2, 10, QChar('0'));
        // The first 20 photos land in 20 different albums, so these iterations create every folder
        // that later ones write to.
        if (i < 20)
            QDir().mkpath(dir);
        image.fill(QColor::fromHsv(i % 360, 200, 80 + i % 150));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpg", 80);
        // The EXIF segment goes directly after the two-byte start-of-image marker. Steps of 3607 s
        // give the photos distinct dates: photo 1 is taken at 10:00:07.
        jpeg = jpeg.left(2) + exifDate(base.addSecs(qint64(i) * 3607)) + jpeg.mid(2);
        QFile f(QStringLiteral("%1/IMG_%2.jpg").arg(dir).arg(i, 5, 10, QChar('0')));
        f.open(QIODevice::WriteOnly);
        f.write(jpeg);
    }
    std::printf("generated %d photos (160x120 JPEG with EXIF) in %.1f s\n", count, timer.elapsed() / 1000.0);

    FolderPhotoLibrary::Config config;
    config.root = root;
    config.indexPath = tmp.path() + "/state/index.sqlite";
    config.thumbnailRoot = tmp.path() + "/state/thumbnails";
    config.settingsPath = tmp.path() + "/state/settings.ini";
    config.watch = false;
    {
        // The settings file sits in its own block so that it is closed, and its content flushed,
        // before a library opens it.
        QDir().mkpath(tmp.path() + "/state");
        QFile ini(config.settingsPath);
        ini.open(QIODevice::WriteOnly);
        ini.write("[photos]\nauthorization=3\n");
    }

    double coldMs = 0;
    {
        // This instance is destroyed at the end of the block, before the warm run opens the same
        // index. The timer starts after construction, so the constructor's cost is not in the
        // figure.
        FolderPhotoLibrary lib(config);
        timer.restart();
        const PhotoFetchResult r = cameraRoll(lib);
        coldMs = timer.nsecsElapsed() / 1e6;
        std::printf("cold scan to first fetch result: %.0f ms (%lld photos; target <= 10000 ms)\n", coldMs,
                    static_cast<long long>(r.count()));
    }
    double warmMs = 0;
    {
        FolderPhotoLibrary lib(config);
        timer.restart();
        const PhotoFetchResult r = cameraRoll(lib);
        warmMs = timer.nsecsElapsed() / 1e6;
        std::printf("warm open to first fetch result: %.0f ms (%lld photos, %d headers read, scan %lld ms; target <= 1000 ms)\n",
                    warmMs, static_cast<long long>(r.count()), lib.lastScanStats().headersRead,
                    static_cast<long long>(lib.lastScanStats().elapsedMs));

        // Grid cells ask for twice their width: about 252 x 189 for these photos.
        const QSize cell(252, 189);
        const int samples = std::min<int>(300, int(r.count()));
        std::vector<double> first, cached;
        for (int i = 0; i < samples; ++i)
            first.push_back(requestMs(lib, r.at(i), cell));
        // Repeats the same assets at the same size, so the thumbnails made in the first pass can
        // answer.
        for (int i = 0; i < samples; ++i)
            cached.push_back(requestMs(lib, r.at(i), cell));
        std::printf("thumbnail, first request (decode + cache write): median %.2f ms over %d\n", median(first), samples);
        std::printf("thumbnail from cache: median %.2f ms, max %.2f ms over %d (target <= 20 ms median)\n",
                    median(cached), *std::max_element(cached.begin(), cached.end()), samples);
        lib.waitForIdle();
    }
    std::fflush(stdout);
    return 0;
}
