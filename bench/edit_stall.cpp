// How long the edit screen's event loop stalls while an erase runs on a
// 12-megapixel photo, and how long the result takes to reach the screen.
//
// The real screen runs offscreen in a 1280 x 800 window on a temporary
// library holding one 4032 x 3024 JPEG. A brush stroke is dragged across the
// photo with mouse events, paced like a real pointer; a 1 ms timer records
// the longest gap between its ticks from the press until the result is on
// screen, and the longest UI-thread CPU time inside one such gap (the screen's
// own work; on a loaded machine the stall also holds the time other threads
// kept the cores). Passes: the photo as the library delivers it for editing
// (twice), and the full 12-megapixel image handed to the session directly.
// Undo is timed as well, from the press until the history image read back
// on the pool is on screen.
//
//   bench_edit_stall [--models DIR]   (DIR: where the .onnx files are; the
//                                      default search path otherwise)
#include "edit/DrawingView.h"
#include "edit/QMEditVC.h"
#include "edit/QMImageView.h"
#include "engine/EditSession.h"
#include "engine/QMUtiValues.h"
#include "platform/ml/ModelSearchPath.h"
#include "platform/photos/FolderPhotoLibrary.h"
#include "platform/system/MemoryReuse.h"
#include "platform/system/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Largest gap between ticks of a 1 ms timer on the UI thread (the stall a
// user sees), and the largest UI-thread CPU time spent inside one such gap
// (the work the screen itself does there; on a busy machine the first can
// be much longer than the second while other processes hold the cores).
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_longestCpu = 0;
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    void stop()
    {
        m_timer.stop();
        tick();
    }
    double longestMs() const { return m_longest / 1e6; }
    double longestCpuMs() const { return m_longestCpu / 1e6; }
    // When the longest stall ended and the time now, in ms since start().
    double longestEndMs() const { return m_longestEnd / 1e6; }
    double nowMs() const { return m_clock.nsecsElapsed() / 1e6; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (now - m_last > m_longest)
            m_longestEnd = now;
        m_longest = std::max(m_longest, now - m_last);
        m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longest = 0;
    qint64 m_longestCpu = 0;
    qint64 m_longestEnd = 0;
};

bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

void pumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

void mouse(QWidget* w, QEvent::Type type, QPointF pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A photo-like 12-megapixel image: smooth gradients, grain and some shapes.
QImage makePhoto(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(90, 140, 200));
    sky.setColorAt(0.6, QColor(200, 210, 190));
    sky.setColorAt(1, QColor(80, 110, 60));
    p.fillRect(image.rect(), sky);
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromHsv(int(rng->bounded(360)), 120, 180, 120));
        p.setPen(Qt::NoPen);
        const int r = 20 + int(rng->bounded(120));
        p.drawEllipse(QPoint(int(rng->bounded(size.width())), int(rng->bounded(size.height()))), r, r);
    }
    p.end();
    return image;
}

struct Pass {
    double stallMs = 0;
    double stallAfterReleaseMs = 0;  // when it ended, from the gesture's end
    double workMs = 0;
    double toResultMs = 0;     // release -> result shown (stand-in copy)
    double toSharpMs = 0;      // release -> resampled copy shown
    double undoStallMs = 0;
    double undoWorkMs = 0;
    QSize edited;
    bool ok = false;
};

Pass erase(QMEditVC* vc)
{
    Pass pass;
    pass.edited = vc->displayedImage().size();
    DrawingView* brush = vc->drawingView();
    const QRectF r = QRectF(brush->rect());
    const int before = int(vc->session()->imagesSoFar().size());
    StallMeter meter;
    meter.start();
    QList<QPointF> stroke;
    for (int i = 0; i <= 20; ++i)
        stroke.append(QPointF(r.left() + r.width() * (0.35 + 0.3 * i / 20.0), r.top() + r.height() * (0.5 + 0.05 * std::sin(i / 3.0))));
    mouse(brush, QEvent::MouseButtonPress, stroke.first());
    for (int i = 1; i < stroke.size(); ++i) {
        pumpFor(16);
        mouse(brush, QEvent::MouseMove, stroke.at(i));
    }
    pumpFor(16);
    QElapsedTimer sinceRelease;
    mouse(brush, QEvent::MouseButtonRelease, stroke.last());
    sinceRelease.start();
    const double releasedAt = meter.nowMs();
    pass.ok = pumpUntil([&] {
        return vc->session()->imagesSoFar().size() == before + 1 && !QMUtiValues::shared().isProcessingImg;
    }, 600000);
    pass.toResultMs = sinceRelease.nsecsElapsed() / 1e6;
    pumpUntil([&] { return vc->previewImageView()->isDisplayCurrent(); }, 10000);
    pass.toSharpMs = sinceRelease.nsecsElapsed() / 1e6;
    pumpFor(50);
    meter.stop();
    pass.stallMs = meter.longestMs();
    pass.workMs = meter.longestCpuMs();
    pass.stallAfterReleaseMs = meter.longestEndMs() - releasedAt;

    meter.start();
    // The history image is read on the pool; the pass ends once it is shown.
    vc->session()->undoRedo(true);
    pumpUntil([&] { return !vc->session()->historyLoadPending(); }, 10000);
    pumpUntil([&] { return vc->previewImageView()->isDisplayCurrent(); }, 10000);
    pumpFor(20);
    meter.stop();
    pass.undoStallMs = meter.longestMs();
    pass.undoWorkMs = meter.longestCpuMs();
    vc->session()->undoRedo(false);
    pumpUntil([&] { return !vc->session()->historyLoadPending(); }, 10000);
    return pass;
}

void print(const char* name, const Pass& p)
{
    std::printf("%s (edited at %dx%d)%s\n"
                "  erase: longest stall %.1f ms (target <= 50, ended %.0f ms after the gesture), longest UI-thread work %.1f ms;"
                " gesture end -> result on screen %.0f ms, -> resampled %.0f ms\n"
                "  undo:  longest stall %.1f ms, longest UI-thread work %.1f ms\n",
                name, p.edited.width(), p.edited.height(), p.ok ? "" : "  (TIMED OUT)", p.stallMs, p.stallAfterReleaseMs, p.workMs,
                p.toResultMs, p.toSharpMs, p.undoStallMs, p.undoWorkMs);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemory();  // measured as the app runs
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName("Quillmo");
    QCoreApplication::setApplicationName("Quillmo");
    QStandardPaths::setTestModeEnabled(true);  // the history store goes to a scratch place
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype models = args.indexOf(QStringLiteral("--models"));
    if (models > 0 && models + 1 < args.size())
        ModelSearchPath::setDirectories({args.at(models + 1)});

    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath(QStringLiteral("Pictures"));
    const QImage photo = makePhoto(QSize(4032, 3024));
    photo.save(tmp.filePath(QStringLiteral("Pictures/photo.jpg")), "JPEG", 92);
    {
        QSettings s(tmp.filePath(QStringLiteral("library.ini")), QSettings::IniFormat);
        s.setValue(QStringLiteral("photos/authorization"), 3);
    }
    photos::FolderPhotoLibrary::Config config;
    config.root = tmp.filePath(QStringLiteral("Pictures"));
    config.settingsPath = tmp.filePath(QStringLiteral("library.ini"));
    config.watch = false;
    auto library = std::make_shared<photos::FolderPhotoLibrary>(config);
    UserDefaults defaults(tmp.filePath(QStringLiteral("defaults.ini")));

    const auto albums = library->fetchAssetCollections(photos::CollectionType::SmartAlbum,
                                                       photos::subtype::SmartAlbumUserLibrary);
    if (albums.isEmpty()) {
        std::fprintf(stderr, "the benchmark library has no photo\n");
        return 1;
    }
    auto* vc = new QMEditVC;
    vc->asset = library->fetchAssets(albums.first(), std::nullopt).at(0);
    vc->setLibrary(library);
    vc->setUserDefaults(&defaults);
    vc->resize(1280, 800);
    vc->show();
    if (!pumpUntil([&] { return vc->session()->imagesSoFar().size() == 1; }, 60000)) {
        std::fprintf(stderr, "the photo did not open\n");
        return 1;
    }
    pumpUntil([&] { return vc->previewImageView()->isDisplayCurrent(); }, 10000);
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("photo 4032x3024 (12.2 MP), window 1280x800, %d cores, load average %.1f\n",
                QThread::idealThreadCount(), load[0]);
    print("photo from the library", erase(vc));
    print("photo from the library, second erase", erase(vc));
    delete vc;

    // The full 12 megapixels, given to a session directly.
    vc = new QMEditVC;
    vc->setLibrary(library);
    vc->setUserDefaults(&defaults);
    vc->resize(1280, 800);
    vc->show();
    pumpFor(200);
    vc->session()->openImage(photo);
    pumpUntil([&] { return vc->previewImageView()->isDisplayCurrent(); }, 10000);
    print("full 12 MP image", erase(vc));
    delete vc;
    return 0;
}
