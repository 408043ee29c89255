// Renders the frames of the about screen's intro video: a phone-shaped
// screen showing the photo grid, then one photo edited with the brush, the
// lasso and the rectangle (each erase computed by the built-in fill model),
// HD, compare and save. The scenes follow the caption times 0, 5, 10, 13, 20
// and 24 s. Usage: quillmo-intro-frames OUT_DIR [FPS]; writes 0000.png on.
#include "engine/fill/BuiltinFillModel.h"
#include "shell/QMResources.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <opencv2/core.hpp>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kW = 288;          // frame size: the about screen's 1 : 2.17 video area
constexpr int kH = 624;
constexpr double kSeconds = 30.0;
const QRect kPhoto(0, 120, 288, 384);  // where the photo sits on the edit screen
const QColor kYellow(0xF5, 0xD5, 0x46);

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// Smoothstep: the slope is zero at both ends, so a motion starts and stops gently. 0.25 gives
// 0.0625 * 2.5 = 0.156, and input outside 0..1 is clamped first.
double ease(double v) { v = clamp01(v); return v * v * (3 - 2 * v); }

// A beach photo with texture, so that a fill has something to match.
QImage beach(quint32 seed, bool withObjects)
{
    QImage img(kPhoto.size(), QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 150);
    sky.setColorAt(0, QColor(0x5b, 0x9b, 0xd5));
    sky.setColorAt(1, QColor(0xc9, 0xe2, 0xf2));
    p.fillRect(0, 0, img.width(), 150, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 244, 200));
    p.drawEllipse(QPointF(220, 60), 22, 22);
    QLinearGradient sea(0, 150, 0, 230);
    sea.setColorAt(0, QColor(0x1f, 0x5f, 0x8b));
    sea.setColorAt(1, QColor(0x3c, 0x8d, 0xb0));
    p.fillRect(0, 150, img.width(), 80, sea);
    QLinearGradient sand(0, 230, 0, img.height());
    sand.setColorAt(0, QColor(0xe8, 0xd3, 0xa6));
    sand.setColorAt(1, QColor(0xc9, 0xac, 0x7a));
    p.fillRect(0, 230, img.width(), img.height() - 230, sand);

    // The same seed gives the same picture. The objects are painted after all random draws, so
    // withObjects does not shift the glints or grains.
    QRandomGenerator rng(seed);
    for (int i = 0; i < 260; ++i) {  // wave glints and sand grains
        const bool wave = i < 70;
        const double x = rng.bounded(img.width());
        // Glints start at y 152..227, inside the sea band (150..229); grains fall at 232..383, on
        // the sand.
        const double y = wave ? 152 + rng.bounded(76) : 232 + rng.bounded(img.height() - 232);
        p.setBrush(wave ? QColor(255, 255, 255, 60) : QColor(120, 90, 50, 50));
        wave ? p.drawRect(QRectF(x, y, 6 + rng.bounded(10), 1.2)) : p.drawEllipse(QPointF(x, y), 1.3, 1.3);
    }
    if (withObjects) {
        // The beach ball.
        const QPointF c(90, 300);
        // Angles are in sixteenths of a degree, so each of the six wedges spans 960. The colours
        // run red, white, blue, white, red, white.
        for (int k = 0; k < 6; ++k) {
            p.setBrush(k % 2 ? QColor(Qt::white) : (k % 4 ? QColor(0x2f, 0x6f, 0xd8) : QColor(0xe2, 0x3b, 0x3b)));
            p.drawPie(QRectF(c.x() - 16, c.y() - 16, 32, 32), k * 60 * 16, 60 * 16);
        }
        // The boat.
        p.setBrush(QColor(0x3a, 0x2a, 0x22));
        p.drawPolygon(QPolygonF({QPointF(150, 196), QPointF(198, 196), QPointF(190, 206), QPointF(158, 206)}));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(174, 160), QPointF(174, 194), QPointF(196, 194)}));
        p.setBrush(QColor(0xe2, 0x3b, 0x3b));
        p.drawPolygon(QPolygonF({QPointF(171, 166), QPointF(171, 194), QPointF(156, 194)}));
        // The sign post.
        p.setBrush(QColor(0x6b, 0x4a, 0x2b));
        // kRect encloses the post and the board with a 6-pixel margin on every side, so moving the
        // sign means moving kRect too.
        p.drawRect(QRectF(214, 300, 6, 46));
        p.drawRect(QRectF(196, 288, 42, 18));
    }
    return img;
}

// The Mat first only borrows the pixels of the local image, with Qt's bytes per line as its step
// because rows may be padded. clone() gives the result its own memory before that image is
// destroyed. Channels stay in RGB order.
cv::Mat toMat(const QImage& img)
{
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    return cv::Mat(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.bits()), rgb.bytesPerLine()).clone();
}

// The inner QImage is a view of m's buffer; copy() detaches the result, so it may outlive m.
QImage fromMat(const cv::Mat& m)
{
    return QImage(m.data, m.cols, m.rows, int(m.step), QImage::Format_RGB888).copy().convertToFormat(QImage::Format_RGB32);
}

// Fills the white part of `selection` (photo coordinates) with the engine.
QImage erase(const QImage& photo, const std::function<void(QPainter&)>& selection)
{
    // Starts all black, so only what the callback paints becomes a hole. The callback draws in
    // photo coordinates because the mask has the photo's size.
    QImage mask(photo.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    selection(p);
    p.end();
    cv::Mat m(mask.height(), mask.width(), CV_8UC1, mask.bits(), mask.bytesPerLine());
    // Antialiasing leaves grey edge pixels. Any value above 0 becomes 255, so a barely touched
    // pixel is filled as well and no rim of the object stays behind.
    cv::Mat binary = m > 0;
    std::string error;
    const cv::Mat out = BuiltinFillModel::complete(toMat(photo), binary, &error);
    // On failure the photo comes back unchanged: the program still renders, with the object left
    // in place from this stage on.
    if (out.empty()) {
        std::fprintf(stderr, "fill failed: %s\n", error.c_str());
        return photo;
    }
    return fromMat(out);
}

// A zigzag over the beach ball. It serves both as the erase mask in main and as the stroke
// animated in renderFrame, so what the viewer sees brushed is what gets filled.
QPainterPath brushPath()
{
    QPainterPath path(QPointF(70, 288));
    path.lineTo(110, 286);
    path.lineTo(72, 300);
    path.lineTo(110, 302);
    path.lineTo(74, 314);
    path.lineTo(106, 314);
    return path;
}

// A wobbly ellipse around the boat. Forty steps of 9 degrees make 41 points, the last falling back
// on the first, so the outline closes without closeSubpath().
QPainterPath lassoPath()
{
    QPainterPath path;
    const QPointF c(176, 184);
    for (int i = 0; i <= 40; ++i) {
        const double a = i * 2 * M_PI / 40;
        const QPointF p(c.x() + 34 * std::cos(a) + 3 * std::sin(3 * a), c.y() + 31 * std::sin(a));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    return path;
}

const QRectF kRect(190, 282, 54, 70);

// A partial path: the first `fraction` of its length.
QPainterPath partial(const QPainterPath& path, double fraction)
{
    // Resamples the path at up to 121 points spaced by length: a fraction of 0.5 stops at step 60.
    // Corners between two samples are cut very slightly.
    QPainterPath out;
    const int steps = 120;
    const int upto = int(steps * clamp01(fraction));
    for (int i = 0; i <= upto; ++i) {
        const QPointF p = path.pointAtPercent(double(i) / steps);
        i == 0 ? out.moveTo(p) : out.lineTo(p);
    }
    return out;
}

// Built once in main and only read while rendering. Each photo is erased from the one before it,
// so photos[3] has lost all three objects.
struct Scene {
    QImage photos[4];  // before, after brush, after lasso, after rectangle
    QImage grid[9];
};

void drawIcon(QPainter& p, const char* name, const QRectF& r)
{
    p.drawPixmap(r.toRect(), QMResources::pixmap(QString::fromLatin1(name), r.size(), 2.0));
}

// The ring grows from radius 10 to 26 while it fades; at phase 0.5 the radius is 18 and the
// outline alpha 110. Outside 0..1 nothing is drawn, so renderFrame can call this for every frame
// and let the time decide.
void drawTap(QPainter& p, const QPointF& at, double phase)
{
    if (phase < 0 || phase > 1)
        return;
    p.setPen(QPen(QColor(255, 255, 255, int(220 * (1 - phase))), 3));
    p.setBrush(QColor(255, 255, 255, int(90 * (1 - phase))));
    p.drawEllipse(at, 10 + 16 * phase, 10 + 16 * phase);
}

void drawFinger(QPainter& p, const QPointF& at)
{
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawEllipse(at, 12, 12);
}

// The cosine takes the band from the top (phase 0) to the bottom (0.5) and back (1). It works in
// frame coordinates without a clip, hence the intersection with kPhoto.
void drawScan(QPainter& p, double phase)
{
    // A light band sweeping down the photo while an erase runs.
    const double y = kPhoto.top() + kPhoto.height() * (0.5 - 0.5 * std::cos(phase * 2 * M_PI));
    QLinearGradient band(0, y - 40, 0, y + 4);
    band.setColorAt(0, QColor(245, 213, 70, 0));
    band.setColorAt(1, QColor(245, 213, 70, 120));
    p.fillRect(QRectF(kPhoto.left(), y - 40, kPhoto.width(), 44).intersected(kPhoto), band);
}

void drawEditor(QPainter& p, int tool, bool hd, bool saveHint)
{
    p.fillRect(0, 0, kW, 64, Qt::black);
    drawIcon(p, "navi_back", QRectF(10, 26, 26, 26));
    drawIcon(p, "undo", QRectF(112, 26, 26, 26));
    drawIcon(p, "redo", QRectF(150, 26, 26, 26));
    drawIcon(p, saveHint ? "imagesave" : "imagesave", QRectF(252, 26, 26, 26));
    // QRect::bottom() is top + height - 1, here 503, so the lower bar has to start one row further
    // down, at 504.
    p.fillRect(0, kPhoto.bottom() + 1, kW, kH - kPhoto.bottom(), Qt::black);
    const char* tools[3][2] = {{"brush_normal", "brush_selected"}, {"lasso_normal", "lasso_selected"},
                               {"rectangle_normal", "rectangle_selected"}};
    // The comparison serves as the column index: 1 picks the selected icon for the active tool, 0
    // the normal one. Tools are 0 brush, 1 lasso, 2 rectangle.
    for (int i = 0; i < 3; ++i)
        drawIcon(p, tools[i][i == tool], QRectF(48 + i * 82, 560, 30, 30));
    if (tool == 0) {  // the brush-size slider
        p.fillRect(QRectF(40, 534, 208, 3), QColor(0x3a, 0x3a, 0x3c));
        p.fillRect(QRectF(40, 534, 80, 3), kYellow);
        // The knob sits where the yellow part ends (40 + 80 = 120) and at mid-height of the
        // 3-pixel track; change these numbers together.
        p.setBrush(kYellow);
        p.setPen(QPen(QColor(0xd5, 0xd5, 0xd4), 3));
        p.drawEllipse(QPointF(120, 535.5), 8, 8);
    }
    drawIcon(p, "compare", QRectF(14, kPhoto.bottom() - 46, 36, 36));
    if (hd)
        drawIcon(p, "hdres", QRectF(238, kPhoto.bottom() - 46, 36, 36));
}

void drawStatusCheck(QPainter& p, double alpha)
{
    p.setOpacity(alpha);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(28, 28, 30, 235));
    const QRectF panel(kW / 2.0 - 50, kH / 2.0 - 50, 100, 100);
    p.drawRoundedRect(panel, 14, 14);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({panel.center() + QPointF(-20, 2), panel.center() + QPointF(-6, 16),
                              panel.center() + QPointF(20, -14)}));
    // The painter's state is not saved here, so the opacity has to be put back for whatever is
    // drawn next.
    p.setOpacity(1);
}

void drawGrid(QPainter& p, const Scene& s, double t)
{
    p.fillRect(0, 0, kW, kH, Qt::black);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(17);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 22, kW, 30), Qt::AlignCenter, QMResources::localizedString("album_list_title"));
    drawIcon(p, "navi_setting", QRectF(250, 24, 26, 26));
    // Three columns and four 3-pixel gaps fill the width: (288 - 12) / 3 = 92.
    const double side = (kW - 12) / 3.0;
    for (int i = 0; i < 12; ++i) {
        const QRectF cell(3 + (i % 3) * (side + 3), 64 + (i / 3) * (side + 3), side, side);
        // Twelve cells share nine images, so the fourth row repeats the first.
        const QImage& img = s.grid[i % 9];
        // Crops the centre square so that the photo is not squashed: a 288 x 384 image loses 48
        // rows at the top and 48 at the bottom.
        const QRectF src = QRectF(img.rect()).adjusted(0, (img.height() - img.width()) / 2.0, 0,
                                                       -(img.height() - img.width()) / 2.0);
        p.drawImage(cell, img, src);
    }
    // Scroll hint, then a tap on the first photo at 3.5 s.
    drawTap(p, QPointF(3 + side / 2, 64 + side / 2), (t - 3.4) / 0.6);
}

// Draws the whole frame from t alone. Nothing carries over between frames, so the time windows
// below must agree with each other: gesture, scan, then the changed photo.
void renderFrame(QPainter& p, const Scene& s, double t)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (t < 4.2) {
        drawGrid(p, s, t);
        return;
    }
    // The editor, with the photo zooming in from its grid cell until 5 s.
    int tool = t < 13 ? 0 : (t < 20 ? 1 : 2);
    // The photo changes about when the matching scan ends: the scans start at 10, 17 and 22 s and
    // last 0.9 s, and the results appear at 11, 18 and 22.8 s.
    const int stage = t < 11 ? 0 : (t < 18 ? 1 : (t < 22.8 ? 2 : 3));
    const bool comparing = t >= 26.5 && t < 27.6;
    const QImage& shown = comparing ? s.photos[0] : s.photos[stage];
    p.fillRect(0, 0, kW, kH, Qt::black);
    const double zoom = ease((t - 4.2) / 0.8);
    const double side = (kW - 12) / 3.0;
    // Taller than the square grid cell on purpose of proportion: 92 x 122.7 has the photo's 3 : 4
    // shape, so the image keeps its aspect while it grows.
    const QRectF from(3, 64, side, side * 4 / 3.0);
    const QRectF to(kPhoto);
    const QRectF r(from.x() + (to.x() - from.x()) * zoom, from.y() + (to.y() - from.y()) * zoom,
                   from.width() + (to.width() - from.width()) * zoom, from.height() + (to.height() - from.height()) * zoom);
    p.drawImage(r, shown);
    if (zoom < 1)
        return;
    drawEditor(p, tool, t >= 11, t >= 28);
    // Inside this block the origin is the photo's corner, matching the coordinates of the paths
    // and kRect, and the clip keeps strokes off the bars. The scan and taps after restore() need
    // frame coordinates again.
    p.save();
    p.translate(kPhoto.topLeft());
    p.setClipRect(QRect(QPoint(0, 0), kPhoto.size()));
    // The width equals that of the mask pen in main, so the visible stroke covers the erased area.
    const QPen stroke(QColor(245, 213, 70, 150), 22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (t >= 5.5 && t < 10.6) {  // brushing over the ball
        const double f = clamp01((t - 5.5) / 3.5);
        p.setPen(stroke);
        // drawPath() also fills, and drawEditor leaves a yellow brush set by the slider.
        p.setBrush(Qt::NoBrush);
        p.drawPath(partial(brushPath(), f));
        if (t < 9)
            drawFinger(p, brushPath().pointAtPercent(f));
    }
    if (t >= 13.8 && t < 18) {  // lassoing the boat
        const double f = clamp01((t - 13.8) / 2.6);
        QPen dash(kYellow, 2.5, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(dash);
        // The loop is complete at 16.4 s; from then on it is tinted as a selection until the
        // result replaces it.
        if (f >= 1) {
            p.setBrush(QColor(245, 213, 70, 70));
            p.drawPath(lassoPath());
        } else {
            p.setBrush(Qt::NoBrush);
            p.drawPath(partial(lassoPath(), f));
            drawFinger(p, lassoPath().pointAtPercent(f));
        }
    }
    if (t >= 20.6 && t < 22.8) {  // dragging a rectangle over the sign
        const double f = clamp01((t - 20.6) / 1.2);
        // The rectangle grows from its fixed top-left corner: at 21.2 s f is 0.5 and the size 27 x
        // 35, with the finger at the moving corner.
        const QRectF r2(kRect.topLeft(), kRect.size() * f);
        p.setPen(QPen(kYellow, 2.5, Qt::DashLine));
        p.setBrush(QColor(245, 213, 70, 60));
        p.drawRect(r2);
        if (f < 1)
            drawFinger(p, r2.bottomRight());
    }
    p.restore();
    // The phase is always divided by 0.9, so the 1.2 s HD run reaches 1.33: one full sweep and the
    // start of a second.
    for (double start : {10.0, 17.0, 22.0, 25.0}) {  // the erase runs, and HD
        if (t >= start && t < start + (start == 25.0 ? 1.2 : 0.9))
            drawScan(p, (t - start) / 0.9);
    }
    // The taps aim at the icon centres set in drawEditor, for example 238 + 36 / 2 = 256 for HD.
    // Move an icon and its tap together.
    drawTap(p, QPointF(256, kPhoto.bottom() - 28), (t - 24.6) / 0.6);
    drawTap(p, QPointF(32, kPhoto.bottom() - 28), (t - 26.4) / 0.6);
    drawTap(p, QPointF(265, 39), (t - 28.0) / 0.6);
    if (t >= 28.3)
        drawStatusCheck(p, clamp01((t - 28.3) / 0.3));
}

}  // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin when constructed, so this must come first. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillmo-intro-frames OUT_DIR [FPS]\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    // atoi() yields 0 for text that is no number; the lower bound of 1 keeps the division by fps
    // valid.
    const int fps = argc > 2 ? std::max(1, atoi(argv[2])) : 15;
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    QMResources::installTranslations(QLocale(QLocale::English));

    Scene s;
    // The order matters, as each erase takes the previous result as its input.
    s.photos[0] = beach(7, true);
    s.photos[1] = erase(s.photos[0], [](QPainter& p) {
        p.setPen(QPen(Qt::white, 22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(brushPath());
    });
    s.photos[2] = erase(s.photos[1], [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(lassoPath());
    });
    s.photos[3] = erase(s.photos[2], [](QPainter& p) { p.fillRect(kRect, Qt::white); });
    // The grid: the beach first, then recoloured variations of it.
    for (int i = 0; i < 9; ++i) {
        // The first cell holds the very photo that opens in the editor, untinted, so the zoom
        // continues from it. The others use seeds 101 to 108, and the even ones keep their
        // objects.
        QImage img = i == 0 ? s.photos[0] : beach(100 + i, i % 2 == 0);
        if (i > 0) {
            QPainter p(&img);
            p.fillRect(img.rect(), QColor::fromHsv((i * 40) % 360, 120, 120, 90));
        }
        s.grid[i] = img;
    }

    // 450 frames at the default 15 fps; the last one shows t = 449 / 15, about 29.93 s.
    const int frames = int(kSeconds * fps);
    for (int i = 0; i < frames; ++i) {
        // The pixels start uninitialised; both the grid and the editor path of renderFrame begin
        // by filling the frame black.
        QImage frame(kW, kH, QImage::Format_RGB32);
        QPainter p(&frame);
        renderFrame(p, s, double(i) / fps);
        p.end();
        // Numbers are padded to four digits (7 becomes 0007.png), and longer ones are not cut. A
        // failed write stops the run but leaves the earlier frames on disk.
        if (!frame.save(outDir + QStringLiteral("/%1.png").arg(i, 4, 10, QLatin1Char('0')))) {
            std::fprintf(stderr, "cannot write frame %d\n", i);
            return 1;
        }
    }
    std::printf("%d frames at %d fps in %s\n", frames, fps, argv[1]);
    return 0;
}
