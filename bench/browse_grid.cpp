// Photo grid benchmark: a generated library of 40,000 small photos (or the
// count given) in a temporary folder, the main grid on it in a 1100 x 780
// offscreen window, tablet layout. Prints the time to the first full grid,
// the frame times of scrolling (a sweep through the whole library, and
// repeated passes over the first screens once their thumbnails are cached;
// 50th/95th/max percentiles) and the memory in use (resident set).
// Usage: bench_browse_grid [photos]
#include "library/QMAuthReqView.h"
#include "library/QMAuthTipView.h"
#include "library/QMMainVC.h"
#include "library/QMPhotoGridModel.h"
#include "library/QMPhotoGridView.h"
#include "platform/photos/FolderPhotoLibrary.h"
#include "platform/system/MemoryReuse.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/DarkAppearance.h"
#include "platform/ui/NavigationController.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace photos;

namespace {

// Builds its own library and times the real grid on it: sixteen small JPEG bodies are written over
// and over, each copy with an Exif date spliced in by exifDate. FolderPhotoLibrary reads that
// folder, QMMainVC shows it, and main pumps events until the grid's model holds the full count.
// From then on frame() yields one time per scroll position and report() turns a list of them into
// percentiles. The order of the passes matters: the slow pass requests the thumbnails that the
// later passes expect to find cached.
QByteArray exifDate(const QDateTime& when)
{
    // A minimal little-endian TIFF block. The header takes 8 bytes and the first directory 2 + 12
    // + 4 = 18, so the Exif directory starts at 26; that takes 18 more, so the date text starts at
    // 44. A further entry would move these offsets. The explicit length keeps the zero bytes of
    // the literal.
    QByteArray t("II*\0\x08\0\0\0", 8);
    auto u16 = [&](quint16 v) { t.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) t.append(char((v >> (8 * i)) & 0xFF)); };
    u16(1); u16(0x8769); u16(4); u32(1); u32(26); u32(0);
    u16(1); u16(0x9003); u16(2); u32(20); u32(44); u32(0);
    t += when.toString("yyyy:MM:dd HH:mm:ss").toLatin1() + '\0';
    QByteArray seg("\xFF\xE1", 2);
    // The segment length is big-endian and counts its own two bytes but not the marker: 2 + 6 + 64
    // = 72.
    const int len = 2 + 6 + int(t.size());
    seg.append(char(len >> 8)).append(char(len & 0xFF)).append(QByteArray("Exif\0\0", 6)).append(t);
    return seg;
}

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Runs the event loop for at least ms milliseconds. processEvents returns at once when nothing is
// queued, so this polls rather than sleeps.
void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void report(const char* what, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return;
    // Nearest rank, without interpolation: for 401 frames p95 is index 0.95 * 400 = 380 of the
    // sorted times.
    auto pct = [&](double p) { return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))]; };
    std::printf("%-44s frames %5zu  p50 %6.2f ms  p95 %6.2f ms  max %6.2f ms\n", what, v.size(), pct(0.5), pct(0.95), v.back());
}

// One frame: scroll to `value`, handle what arrived, paint the viewport.
double frame(QMPhotoGridView* grid, int value)
{
    QElapsedTimer t;
    t.start();
    grid->verticalScrollBar()->setValue(value);
    QCoreApplication::processEvents();
    // repaint() paints before it returns; update() would leave the painting to a later event,
    // outside the measured time.
    grid->viewport()->repaint();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemory();  // measured as the app runs
    // Qt picks its platform when QApplication is constructed, so this has to come first. A value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    DarkAppearance::apply();
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 40000;

    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/Pictures");
    QDir().mkpath(root);
    QElapsedTimer timer;
    timer.start();
    {
        QImage img(96, 72, QImage::Format_RGB32);
        std::vector<QByteArray> bodies;
        for (int k = 0; k < 16; ++k) {
            img.fill(QColor::fromHsv(k * 22, 160, 200));
            QByteArray jpeg;
            QBuffer b(&jpeg);
            b.open(QIODevice::WriteOnly);
            img.save(&b, "jpg", 80);
            bodies.push_back(jpeg);
        }
        // One hour between photos gives each a date of its own; 40,000 of them reach into July
        // 2019.
        const QDateTime base(QDate(2015, 1, 1), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < count; ++i) {
            // A thousand photos to a folder: photo 12345 becomes 012/IMG_12345.jpg.
            const QString dir = QStringLiteral("%1/%2").arg(root).arg(i / 1000, 3, 10, QChar('0'));
            if (i % 1000 == 0)
                QDir().mkpath(dir);
            const QByteArray& body = bodies[size_t(i % 16)];
            QFile f(QStringLiteral("%1/IMG_%2.jpg").arg(dir).arg(i, 5, 10, QChar('0')));
            f.open(QIODevice::WriteOnly);
            // The Exif segment goes right behind the two-byte start marker, ahead of the rest of
            // the encoded JPEG.
            f.write(body.left(2) + exifDate(base.addSecs(qint64(i) * 3600)) + body.mid(2));
        }
    }
    std::printf("generated %d photos in %.1f s\n", count, timer.elapsed() / 1000.0);

    FolderPhotoLibrary::Config config;
    config.root = root;
    config.indexPath = tmp.path() + QStringLiteral("/state/index.sqlite");
    config.thumbnailRoot = tmp.path() + QStringLiteral("/state/thumbnails");
    config.settingsPath = tmp.path() + QStringLiteral("/state/settings.ini");
    config.watch = false;
    QDir().mkpath(tmp.path() + QStringLiteral("/state"));
    {
        // The inner scope matters: QSettings writes its values out when destroyed, which is before
        // the library is given the same path.
        QSettings s(config.settingsPath, QSettings::IniFormat);
        s.setValue(QStringLiteral("photos/authorization"), 3);
    }
    auto library = std::make_shared<FolderPhotoLibrary>(config);
    UserDefaults defaults(tmp.path() + QStringLiteral("/state/defaults.ini"));

    const long rssBefore = residentKiB();
    timer.restart();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* vc = new QMMainVC(library);
    vc->setUserDefaults(&defaults);
    layout->addWidget(new NavigationController(vc, &window));
    window.resize(1100, 780);
    window.show();
    while (!vc->models() || vc->models()->size() < count) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (timer.elapsed() > 600000) {
            std::printf("the grid did not fill\n");
            return 1;
        }
    }
    QMPhotoGridView* grid = vc->collectionView();
    grid->setPad(true);
    std::printf("grid of %d photos shown after %.2f s (scan, records, first layout)\n", count, timer.elapsed() / 1000.0);

    // A sweep through the whole library: placeholders mostly, thumbnails
    // requested only where the scrolling pauses (here: nowhere).
    const int max = grid->verticalScrollBar()->maximum();
    std::vector<double> sweep;
    // 401 frames, the last exactly at max. The product is taken in 64 bits because max * 400
    // leaves the int range once max passes about 5.3 million.
    for (int i = 0; i <= 400; ++i)
        sweep.push_back(frame(grid, int(qint64(max) * i / 400)));
    report("sweep through the whole library", sweep);

    // The first ten screens, slowly: thumbnails requested and cached.
    const int page = grid->viewport()->height();
    const int step = std::max(1, page / 8);
    timer.restart();
    std::vector<double> cold;
    for (int v = 0; v <= page * 10; v += step) {
        cold.push_back(frame(grid, v));
        // The request and the pump stand outside frame(), so the time spent here is not part of
        // the cold figures.
        vc->gridModel()->requestVisibleNow();
        pump(20);
    }
    // Gives late thumbnails time to arrive before the passes that count on them.
    pump(1500);
    report("first ten screens, thumbnails loading", cold);
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<double> warm;
        for (int v = page * 10; v >= 0; v -= step / 2)
            warm.push_back(frame(grid, v));
        for (int v = 0; v <= page * 10; v += step / 2)
            warm.push_back(frame(grid, v));
        report(pass == 0 ? "same screens, thumbnails cached (pass 1)" : pass == 1 ? "(pass 2)" : "(pass 3)", warm);
    }
    std::printf("thumbnail requests made: %d\n", vc->gridModel()->requestsMade());
    std::printf("memory: %ld MiB resident before the grid, %ld MiB after\n", rssBefore / 1024, residentKiB() / 1024);
    window.hide();
    // Library work has to end before the locals go: tmp is destroyed after the library and deletes
    // the folder it reads.
    library->waitForIdle();
    return 0;
}
