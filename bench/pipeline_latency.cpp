// The erase and HD pipeline on large photos: erase latency in crop mode (512
// network) and whole-image mode (768 network) on a 12-megapixel photo with a
// hole of 5% of its area, the part of it spent outside the model, HD latency
// (512 network input) on the erase's patch, and the peak memory (resident
// set high-water mark, reset before each stage) of each, plus peak memory of
// both erase modes at 24 megapixels. Prints medians.
//   bench_pipeline_latency [RUNS]
// The models are the installed ones (QUILLMO_MODELS and the search path),
// else the built-in fill model and enhancer; the model's own time is
// measured around its call and reported apart.
#include "engine/HDUpscaler.h"
#include "engine/ImageMat.h"
#include "engine/RegionWorker.h"
#include "engine/models/ModelRunner.h"
#include "platform/ml/OnnxModel.h"
#include "platform/system/MemoryReuse.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Resets the resident-set high-water mark (Linux clear_refs "5").
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// VmHWM in MB.
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// A photo-like image: smooth light falloff, texture and sensor noise.
QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    cv::Mat m = imagemat::view(img);
    cv::Mat small(h / 16, w / 16, CV_8UC4);
    cv::randu(small, cv::Scalar::all(40), cv::Scalar::all(220));
    cv::resize(small, m, m.size(), 0, 0, cv::INTER_CUBIC);
    cv::Mat noise(m.size(), CV_8UC4);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(6));
    cv::add(m, noise, m);
    m.forEach<cv::Vec4b>([](cv::Vec4b& p, const int*) { p[3] = 255; });
    return img;
}

// The selection as the screen has it: an overlay of 1200 points across at
// scale 1, a lasso-filled ellipse of 5% of the area.
struct Selection {
    QImage mask;
    QRectF crop, merge;
};

Selection fivePercentHole(double aspect)
{
    const int mw = 1200, mh = int(std::lround(mw / aspect));
    QImage mask(mw, mh, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::black);
    const double a = std::sqrt(0.05 * mw * mh / M_PI * 1.4), b = 0.05 * mw * mh / (M_PI * a);
    const QRectF box(mw * 0.55 - a, mh * 0.5 - b, 2 * a, 2 * b);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(box);
    }
    // The lasso's pads: 0.25 m around for the crop, min(0.25 m, 10) for the merge.
    const double m = std::max(box.width(), box.height());
    auto outset = [&](double pad) {
        QRectF r = box.adjusted(-pad, -pad, pad, pad).intersected(QRectF(0, 0, mw, mh));
        return QRectF(r.x() / mw, r.y() / mh, r.width() / mw, r.height() / mh);
    };
    return {mask, outset(0.25 * m), outset(std::min(0.25 * m, 10.0))};
}

struct EraseFigures {
    double total = 0, model = 0, peak = 0;
    RegionResult last;
};

EraseFigures erase(const QImage& image, const Selection& sel, InpaintingMode mode, int runs)
{
    std::vector<double> totals, models, peaks;
    EraseFigures f;
    for (int i = 0; i < runs; ++i) {
        double modelMs = 0;
        RegionWorker worker([&modelMs](InpaintingMode m, const QImage& img, const QImage& mask) {
            QElapsedTimer t;
            t.start();
            ModelRunner::Result r = ModelRunner::inpaint(m, img, mask);
            modelMs = t.nsecsElapsed() / 1e6;
            return r;
        }, {});
        f.last = {};
        resetPeak();
        QElapsedTimer t;
        t.start();
        f.last = worker(RegionRequest{sel.mask, image, sel.crop, sel.merge, mode});
        totals.push_back(t.nsecsElapsed() / 1e6);
        peaks.push_back(peakMb());
        models.push_back(modelMs);
        if (!f.last.ok()) {
            std::fprintf(stderr, "erase failed: %s\n", qPrintable(f.last.error));
            break;
        }
    }
    f.total = median(totals);
    f.model = median(models);
    f.peak = median(peaks);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemory();  // measured as the app runs
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Quillmo");
    QCoreApplication::setApplicationName("Quillmo");
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    std::printf("pipeline latency, median of %d runs (ms; peak resident MB)\n", runs);
    const QImage photo12 = photo(4000, 3000);
    const Selection sel12 = fivePercentHole(4000.0 / 3000.0);
    std::printf("12 MP photo %dx%d, baseline resident after loading: %.0f MB\n", photo12.width(),
                photo12.height(), peakMb());

    {
        // Every erase writes a new whole image; what the first touch of that
        // much fresh memory costs here is part of "beyond model" below.
        std::vector<double> touches;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            QImage fresh = photo12.copy();
            touches.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("copying the photo into fresh memory (once per erase and HD): %.1f ms\n", median(touches));
    }

    const EraseFigures crop = erase(photo12, sel12, InpaintingMode::cropROI, runs);
    std::printf("erase crop  (512): total %8.1f  model %8.1f  beyond model %7.1f  peak %6.0f MB  (target beyond model <= 400)\n",
                crop.total, crop.model, crop.total - crop.model, crop.peak);
    const EraseFigures whole = erase(photo12, sel12, InpaintingMode::wholeImage, runs);
    std::printf("erase whole (768): total %8.1f  model %8.1f  beyond model %7.1f  peak %6.0f MB\n",
                whole.total, whole.model, whole.total - whole.model, whole.peak);

    // HD on the crop run's patch, as the session would: upscale, then
    // composite into the current image through the erase's coverage.
    if (crop.last.ok()) {
        std::vector<double> totals, models, peaks;
        for (int i = 0; i < runs; ++i) {
            resetPeak();
            QElapsedTimer t;
            t.start();
            const ModelRunner::Result up = ModelRunner::upscale(crop.last.patch, crop.last.patchMask);
            const double modelMs = t.nsecsElapsed() / 1e6;
            const QImage out = up.ok() ? HDUpscaler::composite(crop.last.composite, up.image, crop.last.mergeRect,
                                                               crop.last.patchMask)
                                       : QImage();
            // The history entry the session writes for it.
            QBuffer jpeg;
            jpeg.open(QIODevice::WriteOnly);
            if (!out.isNull())
                out.save(&jpeg, "JPG", 100);
            totals.push_back(t.nsecsElapsed() / 1e6);
            models.push_back(modelMs);
            peaks.push_back(peakMb());
            if (out.isNull()) {
                std::fprintf(stderr, "HD failed: %s\n", qPrintable(up.error));
                break;
            }
        }
        // How much of the network's output HD keeps, in the runner's tiles.
        const PixelBuffer area = ModelRunner::neededArea(crop.last.patchMask);
        int needed = 0, tiles = 0;
        for (int y = 0; y < area.height(); y += OnnxModel::kDefaultTileSize)
            for (int x = 0; x < area.width(); x += OnnxModel::kDefaultTileSize, ++tiles)
                needed += cv::countNonZero(area.mat()(cv::Rect(x, y, std::min(OnnxModel::kDefaultTileSize, area.width() - x),
                                                                std::min(OnnxModel::kDefaultTileSize, area.height() - y)))) > 0;
        std::printf("HD keeps %.0f%% of the network output: %d of %d tiles run\n",
                    area.isNull() ? 100.0 : 100.0 * cv::countNonZero(area.mat()) / area.mat().total(), needed, tiles);
        std::printf("HD (512 input, patch %dx%d; total includes the history JPEG): total %8.1f  model %8.1f  beyond model %7.1f  peak %6.0f MB  (target total <= 4000)\n",
                    crop.last.patch.width(), crop.last.patch.height(), median(totals), median(models),
                    median(totals) - median(models), median(peaks));
    }

    {
        const QImage photo24 = photo(5657, 4243);
        const Selection sel24 = fivePercentHole(5657.0 / 4243.0);
        const int runs24 = std::min(runs, 3);
        const EraseFigures c24 = erase(photo24, sel24, InpaintingMode::cropROI, runs24);
        const EraseFigures w24 = erase(photo24, sel24, InpaintingMode::wholeImage, runs24);
        double hdPeak = -1;
        if (c24.last.ok()) {
            resetPeak();
            const ModelRunner::Result up = ModelRunner::upscale(c24.last.patch, c24.last.patchMask);
            if (up.ok())
                HDUpscaler::composite(c24.last.composite, up.image, c24.last.mergeRect, c24.last.patchMask);
            hdPeak = peakMb();
        }
        std::printf("24 MP photo %dx%d: erase crop peak %6.0f MB (total %.1f ms), erase whole peak %6.0f MB (total %.1f ms), HD peak %6.0f MB  (target <= 1024 MB)\n",
                    photo24.width(), photo24.height(), c24.peak, c24.total, w24.peak, w24.total, hdPeak);
    }
    return 0;
}
