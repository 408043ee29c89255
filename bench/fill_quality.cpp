// Quality and speed benchmark of the built-in fill model against OpenCV's
// inpainting methods, on real photos with generated masks of four kinds.
//
//   bench_fill_quality OUT_DIR [--quick] [--speed-only] [--methods a,b] [--set option=value]
//                      [--versus option=value] [--verbose]
//
// --methods picks among ours, telea, ns, shiftmap (shift-map takes seconds per
// image); --set changes one of our fill options (see FillOptions) for tuning;
// --versus adds a column "ours'" with an option changed (repeatable; after --set);
// --verbose prints each photo's figures and writes every mask and fill.
//
// The photos come from two Debian packages that are not part of the build:
//   apt-get install -y opencv-doc python3-skimage
// Contact sheets (PNG, one per mask kind, and one of whole objects removed as a
// person would select them) are written to OUT_DIR.

#include "engine/fill/BuiltinFillModel.h"
#include "engine/models/BuiltinInpainter.h"
#include "platform/system/MemoryReuse.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <opencv2/xphoto.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Both directories end in a slash because readImage gets the directory and the file name simply
// joined together.
const char* const kOpenCvData = "/usr/share/doc/opencv-doc/examples/data/";
const char* const kSkimageData = "/usr/lib/python3/dist-packages/skimage/data/";
// The order matters: loadPhotos picks the quick set by position, and main derives each mask's seed
// from the photo's position. Adding or moving a name therefore changes the masks, and figures from
// before and after can't be compared.
const char* const kOpenCvPhotos[] = {"baboon.jpg", "building.jpg", "butterfly.jpg", "fruits.jpg",
                                     "home.jpg",   "messi5.jpg",   "squirrel_cls.jpg", "leuvenA.jpg"};
const char* const kSkimagePhotos[] = {"astronaut.png", "chelsea.png", "coffee.png", "rocket.jpg"};
// Smaller photos are enlarged to this side as well, so hole sizes in pixels and fill times compare
// across photos.
constexpr int kLongSide = 512;

// The name keeps its extension and becomes part of the names of the files written with --verbose.
// The image is 8-bit BGR, already scaled by fitLongSide.
struct Photo {
    std::string name;
    cv::Mat image;
};

// Debian may ship the example data gzip-compressed; gzip itself is asked to
// unpack it, with the path as a plain argument.
cv::Mat readImage(const std::string& path)
{
    // The plain file wins over a compressed one. A file that can't be decoded gives an empty Mat,
    // the same answer as a missing file, and the callers skip the photo.
    if (QFile::exists(QString::fromStdString(path)))
        return cv::imread(path, cv::IMREAD_COLOR);
    const QString gz = QString::fromStdString(path + ".gz");
    if (!QFile::exists(gz))
        return {};
    QProcess gzip;
    gzip.start("gzip", {"-dc", gz});
    // This also fails when gzip could not be started, so a machine without it just has fewer
    // photos. The wait is limited to 30 seconds.
    if (!gzip.waitForFinished(30000) || gzip.exitCode() != 0)
        return {};
    const QByteArray bytes = gzip.readAllStandardOutput();
    // The Mat is only a header over the bytes, nothing is copied, so the byte array has to live
    // until imdecode returns. The cast is there because the Mat constructor takes a non-const
    // pointer; imdecode only reads from it.
    return cv::imdecode(cv::Mat(1, int(bytes.size()), CV_8UC1, const_cast<char*>(bytes.data())), cv::IMREAD_COLOR);
}

// Scales a photo to the benchmark's long side; returns the scale.
double fitLongSide(cv::Mat& img)
{
    // For example 1024 x 768 gives 0.5 and becomes 512 x 384, while 256 x 128 gives 2 and becomes
    // 512 x 256. Averaging over areas avoids aliasing when shrinking; cubic interpolation is for
    // enlarging.
    const double s = double(kLongSide) / std::max(img.cols, img.rows);
    cv::resize(img, img, cv::Size(), s, s, s < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
    return s;
}

// A photo that is missing or unreadable is left out without a message, so the benchmark runs on
// whatever is installed. main gives up only when the list is empty.
std::vector<Photo> loadPhotos(bool quick)
{
    std::vector<Photo> photos;
    auto add = [&](const std::string& dir, const char* name) {
        cv::Mat img = readImage(dir + name);
        if (img.empty())
            return;
        // The scale is not needed here, as these photos get generated masks; runObjects needs it
        // to place its shapes.
        fitLongSide(img);
        photos.push_back({name, img});
    };
    for (const char* n : kOpenCvPhotos)
        add(kOpenCvData, n);
    for (const char* n : kSkimagePhotos)
        add(kSkimageData, n);
    // With the full set of 12 this takes baboon, butterfly, astronaut and chelsea, two from each
    // package. The modulo keeps the last two positions in range when fewer were loaded: with 5
    // photos they become 3 and 4.
    if (quick && photos.size() > 4)
        photos = {photos[0], photos[2], photos[8 % photos.size()], photos[9 % photos.size()]};
    return photos;
}

// ---- masks ---------------------------------------------------------------

enum class Kind { Strokes, Lasso, Rectangle, Large };
// These names appear in the table and in the names of the sheets and the verbose pictures.
const char* kindName(Kind k)
{
    switch (k) {
    case Kind::Strokes: return "strokes";
    case Kind::Lasso: return "lasso";
    case Kind::Rectangle: return "rect";
    case Kind::Large: return "large";
    }
    return "?";
}

// Draws a wavy closed outline around a random centre and fills it. The radius is that of a circle
// covering the wanted fraction: 0.10 of 512 x 384 is about 19661 pixels, so r is about 79. The
// waves add some 2.5% to that area, and whatever falls outside the picture is cut off, so the
// fraction is approximate.
void drawBlob(cv::Mat& mask, cv::RNG& rng, double fraction)
{
    const double r = std::sqrt(fraction * mask.total() / CV_PI);
    // The centre stays 0.7 r away from the borders while the outline can reach 1.36 r, so some
    // blobs touch the picture's edge and leave the fill without surroundings on that side.
    const cv::Point2d c(rng.uniform(r * 0.7, mask.cols - r * 0.7), rng.uniform(r * 0.7, mask.rows - r * 0.7));
    const double p1 = rng.uniform(0.0, 2 * CV_PI), p2 = rng.uniform(0.0, 2 * CV_PI), p3 = rng.uniform(0.0, 2 * CV_PI);
    std::vector<cv::Point> poly;
    for (int i = 0; i < 48; ++i) {
        const double a = 2 * CV_PI * i / 48;
        // The three waves add up to at most 0.36, so the radius stays between 0.64 r and 1.36 r
        // and the outline can't cross itself. The random phases give each blob its own shape.
        const double rr = r * (1 + 0.18 * std::sin(2 * a + p1) + 0.12 * std::sin(3 * a + p2) + 0.06 * std::sin(5 * a + p3));
        poly.emplace_back(int(c.x + rr * std::cos(a)), int(c.y + rr * std::sin(a)));
    }
    // Drawn without antialiasing, so the mask holds nothing but 0 and 255.
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(255), cv::LINE_8);
}

// The mask depends only on size, kind and seed, so a repeated run of the same build gets the same
// holes. Hole pixels are 255, known pixels 0.
cv::Mat makeMask(cv::Size size, Kind kind, std::uint64_t seed)
{
    cv::RNG rng(seed);
    cv::Mat mask(size, CV_8UC1, cv::Scalar(0));
    // This is 1 for photos from loadPhotos; stroke widths and lengths are given for a long side of
    // 512 and grow with the picture.
    const double scale = std::max(size.width, size.height) / 512.0;
    switch (kind) {
    case Kind::Strokes: {
        // The upper bound of an integer uniform() is excluded, so this gives 2 or 3 strokes;
        // likewise the thickness below is 12 to 27 pixels at scale 1.
        const int strokes = rng.uniform(2, 4);
        for (int s = 0; s < strokes; ++s) {
            cv::Point2d p(rng.uniform(0, size.width), rng.uniform(0, size.height));
            double dir = rng.uniform(0.0, 2 * CV_PI);
            const int thickness = int(rng.uniform(12, 28) * scale);
            for (int k = 0; k < 5; ++k) {
                // The direction carries over from segment to segment and turns by at most 0.9
                // radians, about 52 degrees, which makes a bending stroke instead of a scribble.
                dir += rng.uniform(-0.9, 0.9);
                const double len = rng.uniform(40.0, 90.0) * scale;
                // Clamping keeps the end of each segment inside the picture, so a stroke that
                // reaches the border goes on along it or turns back in.
                const cv::Point2d q(std::clamp(p.x + len * std::cos(dir), 0.0, size.width - 1.0),
                                    std::clamp(p.y + len * std::sin(dir), 0.0, size.height - 1.0));
                cv::line(mask, p, q, cv::Scalar(255), thickness, cv::LINE_8);
                p = q;
            }
        }
        break;
    }
    case Kind::Lasso: drawBlob(mask, rng, rng.uniform(0.02, 0.10)); break;
    case Kind::Rectangle: {
        // Width times height gives the area and width over height the aspect. With an area of
        // 11796 pixels and aspect 2, w is 153 and h is 77.
        const double area = rng.uniform(0.03, 0.12) * size.area();
        const double aspect = rng.uniform(0.5, 2.0);
        // Leaving at least 2 pixels free in each direction keeps the ranges for x and y below from
        // being empty.
        const int w = std::min(size.width - 2, int(std::sqrt(area * aspect)));
        const int h = std::min(size.height - 2, int(area / w));
        const int x = rng.uniform(0, size.width - w), y = rng.uniform(0, size.height - h);
        mask(cv::Rect(x, y, w, h)).setTo(255);
        break;
    }
    case Kind::Large: drawBlob(mask, rng, 0.20); break;
    }
    return mask;
}

// ---- methods -------------------------------------------------------------

using Method = std::function<cv::Mat(const cv::Mat&, const cv::Mat&)>;

// The name is matched against --methods, keys the results, labels the tiles and goes into file
// names, so it has to be unique. Each method takes a BGR image and a hole mask and returns the
// whole picture at the same size.
struct NamedMethod {
    const char* name;
    Method run;
};

// The "ours" entries in methods() read these two when they run, not when the list is built. main
// changes them only while parsing arguments, before anything is timed.
FillOptions g_options;
FillOptions g_versus;  // the "ours'" column: ours with --versus changes

// Sets one fill option from text of the form name=value. False means there is no '=' or the name
// is unknown; the value itself is not checked. Without a second argument the change goes to
// g_options.
bool setOption(const std::string& assignment, FillOptions& o = g_options)
{
    const auto eq = assignment.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string key = assignment.substr(0, eq);
    // Every value is read as a number: text that is not one counts as 0, integer options drop the
    // fraction (2.9 becomes 2), and switches are on for anything but 0, so they are written as 1
    // or 0 rather than true or false.
    const double v = std::atof(assignment.c_str() + eq + 1);
    // Most names are those of the FillOptions fields. The exceptions are lowSigma, lowRobust,
    // rimSigma, lowGhost, lowMaterial and lowRegionHue, which go to the nested lowFrequency
    // settings. A new option can't be reached from the command line until it has a line in this
    // chain.
    if (key == "coarsestRounds") o.coarsestRounds = int(v);
    else if (key == "coarseInit") o.coarseInit = int(v);
    else if (key == "continueLines") o.continueLines = v != 0;
    else if (key == "middleRounds") o.middleRounds = int(v);
    else if (key == "finestRounds") o.finestRounds = int(v);
    else if (key == "searchSweeps") o.searchSweeps = int(v);
    else if (key == "distancePenalty") o.distancePenalty = float(v);
    else if (key == "confidenceBase") o.confidenceBase = float(v);
    else if (key == "coarsestHoleDepth") o.coarsestHoleDepth = v;
    else if (key == "coarsestSide") o.coarsestSide = int(v);
    else if (key == "textureWeight") o.textureWeight = float(v);
    else if (key == "textureSurplus") o.textureSurplus = float(v);
    else if (key == "lowBlend") o.lowBlend = float(v);
    else if (key == "lowTrustRms") o.lowTrustRms = float(v);
    else if (key == "bestPatchCoarsest") o.bestPatchCoarsest = v != 0;
    else if (key == "lowSigma") o.lowFrequency.lowSigma = float(v);
    else if (key == "lowRobust") o.lowFrequency.robust = float(v);
    else if (key == "voteSharpness") o.voteSharpness = float(v);
    else if (key == "bestPatchFine") o.bestPatchFine = v != 0;
    else if (key == "bestPatchFinal") o.bestPatchFinal = v != 0;
    else if (key == "seamCorrection") o.seamCorrection = v != 0;
    else if (key == "minMargin") o.minMargin = int(v);
    else if (key == "rimRegions") o.rimRegions = float(v);
    else if (key == "seed") o.seed = std::uint64_t(v);
    else if (key == "rimRegionsLike") o.rimRegionsLike = float(v);
    else if (key == "looseShare") o.looseShare = float(v);
    else if (key == "looseWhole") o.looseWhole = float(v);
    else if (key == "looseContrast") o.looseContrast = float(v);
    else if (key == "looseMost") o.looseMost = float(v);
    else if (key == "looseRounds") o.looseRounds = int(v);
    else if (key == "looseFinal") o.looseFinal = v != 0;
    else if (key == "looseOutOfPlace") o.looseOutOfPlace = v != 0;
    else if (key == "jumbleShare") o.jumbleShare = float(v);
    else if (key == "sideWise") o.sideWise = v != 0;
    else if (key == "rimSigma") o.lowFrequency.rimSigma = float(v);
    else if (key == "lowGhost") o.lowFrequency.ghost = float(v);
    else if (key == "lowMaterial") o.lowFrequency.material = float(v);
    else if (key == "lowRegionHue") o.lowFrequency.regionHue = float(v);
    else if (key == "pinLines") o.pinLines = v != 0;
    else if (key == "reusePenalty") o.reusePenalty = float(v);
    else if (key == "gradientScreen") o.gradientScreen = float(v);
    else if (key == "gradientIterations") o.gradientIterations = int(v);
    else if (key == "sliverContrast") o.sliverContrast = float(v);
    else return false;
    return true;
}

// The order here is the order of the table rows and of the tiles on the sheets, whatever order
// --methods names them in.
std::vector<NamedMethod> methods()
{
    return {
        {"ours", [](const cv::Mat& img, const cv::Mat& mask) { return BuiltinFillModel::complete(img, mask, g_options); }},
        {"ours'", [](const cv::Mat& img, const cv::Mat& mask) { return BuiltinFillModel::complete(img, mask, g_versus); }},
        {"telea", [](const cv::Mat& img, const cv::Mat& mask) {
             cv::Mat out;
             // The 3 is the radius in pixels of the neighbourhood each filled pixel is computed
             // from; both OpenCV methods get the same one.
             cv::inpaint(img, mask, out, 3, cv::INPAINT_TELEA);
             return out;
         }},
        {"ns", [](const cv::Mat& img, const cv::Mat& mask) {
             cv::Mat out;
             cv::inpaint(img, mask, out, 3, cv::INPAINT_NS);
             return out;
         }},
        // Shift-map wants a Lab-like image and marks the known pixels.
        {"shiftmap", [](const cv::Mat& img, const cv::Mat& mask) {
             cv::Mat lab, out;
             cv::cvtColor(img, lab, cv::COLOR_BGR2Lab);
             // The mask is inverted because here non-zero means known, the opposite of
             // cv::inpaint.
             cv::xphoto::inpaint(lab, mask == 0, out, cv::xphoto::INPAINT_SHIFTMAP);
             cv::cvtColor(out, out, cv::COLOR_Lab2BGR);
             // Going to 8-bit Lab and back rounds the colours of known pixels too. Putting the
             // original ones back leaves differences in the hole alone; otherwise the rounding
             // would lower this method's scores.
             img.copyTo(out, mask == 0);
             return out;
         }},
    };
}

// ---- metrics -------------------------------------------------------------

double psnr(const cv::Mat& a, const cv::Mat& b)
{
    // The squared error is averaged over pixels and channels. An error of 5 everywhere gives 25,
    // and 65025 / 25 = 2601 is about 34.2 dB. Equal images would divide by zero, so they get 99,
    // which also keeps the mean over photos finite.
    const double mse = cv::norm(a, b, cv::NORM_L2SQR) / double(a.total() * a.channels());
    return mse <= 1e-10 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Structural similarity on gray values: means, variances and covariance are taken in a small
// Gaussian window around each pixel, combined into one value per pixel, then averaged. Equal
// images give 1. Doubles are used because the variances are small differences of large squares.
double ssim(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat x, y;
    cv::cvtColor(a, x, cv::COLOR_BGR2GRAY);
    cv::cvtColor(b, y, cv::COLOR_BGR2GRAY);
    x.convertTo(x, CV_64F);
    y.convertTo(y, CV_64F);
    // The usual stabilizing constants for 8-bit values, (0.01 * 255) squared and (0.03 * 255)
    // squared. They keep the division defined in flat black areas, where the means and variances
    // are 0.
    const double c1 = 6.5025, c2 = 58.5225;
    auto blur = [](const cv::Mat& m) {
        cv::Mat r;
        cv::GaussianBlur(m, r, cv::Size(11, 11), 1.5);
        return r;
    };
    const cv::Mat mx = blur(x), my = blur(y);
    // Variance as the mean of the squares minus the square of the mean, and the covariance in the
    // same way.
    const cv::Mat sxx = blur(x.mul(x)) - mx.mul(mx), syy = blur(y.mul(y)) - my.mul(my), sxy = blur(x.mul(y)) - mx.mul(my);
    cv::Mat num = (2 * mx.mul(my) + c1).mul(2 * sxy + c2);
    cv::Mat den = (mx.mul(mx) + my.mul(my) + c1).mul(sxx + syy + c2);
    cv::Mat map;
    cv::divide(num, den, map);
    return cv::mean(map)[0];
}

// Mean gradient magnitude inside the hole over that in a ring around it:
// a blurry fill scores low, about 1 is right.
double textureScore(const cv::Mat& img, const cv::Mat& hole)
{
    cv::Mat gray, gx, gy, mag;
    cv::cvtColor(img, gray, cv::COLOR_BGR2GRAY);
    // Derivatives are signed, so they need a float result; in 8 bits the negative ones would be
    // cut to 0.
    cv::Sobel(gray, gx, CV_32F, 1, 0);
    cv::Sobel(gray, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, mag);
    cv::Mat ring;
    // The 31-pixel ellipse widens the hole by 15 pixels, and clearing the hole itself leaves just
    // the band around it. Comparing with nearby texture makes the score fit smooth and busy photos
    // alike.
    cv::dilate(hole, ring, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(31, 31)));
    ring.setTo(0, hole);
    const double in = cv::mean(mag, hole)[0], out = cv::mean(mag, ring)[0];
    // A ring without any gradient, such as a plain background, would divide by zero and scores 0
    // instead.
    return out > 1e-6 ? in / out : 0.0;
}

// Takes its own copy because it sorts. With an even count it averages the middle two: 1, 2, 3, 10
// gives 2.5.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// Wall time from a clock that does not jump when the system time is set.
double seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// User plus system time of all the process's threads together, so for a fill that runs on several
// cores it can exceed the wall time.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Linux reports this in kilobytes. It is the highest value since the process started and does not
// go down, so each figure includes whatever ran before it.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// ---- contact sheets ------------------------------------------------------

cv::Mat tile(const cv::Mat& img, const cv::Rect& view, const char* label, int height)
{
    cv::Mat t;
    // Cuts out the view and scales it to the given height, keeping its proportions. The view has
    // to lie inside the image, which the callers ensure by clipping it.
    const double s = double(height) / view.height;
    // Enlarging repeats pixels rather than smoothing them, so that a blurry fill on the sheet is
    // the method's doing and not the scaling's.
    cv::resize(img(view), t, cv::Size(std::max(1, int(view.width * s)), height), 0, 0,
               s > 1 ? cv::INTER_NEAREST : cv::INTER_AREA);
    // A thick black label under a thin white one stays readable on any background.
    cv::putText(t, label, cv::Point(4, 16), cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(0, 0, 0), 3);
    cv::putText(t, label, cv::Point(4, 16), cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(255, 255, 255), 1);
    cv::Mat framed;
    // The frame makes each tile 4 pixels higher than asked. Tiles joined into one row need equal
    // heights, so a row has to use one height throughout.
    cv::copyMakeBorder(t, framed, 2, 2, 2, 2, cv::BORDER_CONSTANT, cv::Scalar(40, 40, 40));
    return framed;
}

// Stacks rows of tiles (padded to the widest) into one picture and writes it.
void writeSheet(std::vector<cv::Mat> rows, const std::string& path)
{
    // vconcat wants equal widths, and rows differ because each photo's view has its own
    // proportions. The list must not be empty.
    int width = 0;
    for (const auto& r : rows)
        width = std::max(width, r.cols);
    for (auto& r : rows)
        cv::copyMakeBorder(r, r, 0, 0, 0, width - r.cols, cv::BORDER_CONSTANT, cv::Scalar(40, 40, 40));
    cv::Mat sheet;
    cv::vconcat(rows, sheet);
    if (!cv::imwrite(path, sheet))
        std::fprintf(stderr, "could not write %s\n", path.c_str());
}

void runSpeed(const std::vector<Photo>& photos)
{
    const int runs = 5;
    // One blob, and at 768 also a mask of 20,000 specks a pixel or two across
    // (a dust mask): many small holes with a long edge between them and the
    // picture, which some smooth fills handle in quadratic time.
    for (int side : {512, 768, -768}) {
        // The minus sign only marks the second 768 run as the one with specks; the side is made
        // positive before it is used.
        const bool specks = side < 0;
        side = std::abs(side);
        cv::Mat img;
        // The first photo is stretched to a square, since just the time matters here. The list of
        // photos must not be empty.
        cv::resize(photos.front().image, img, cv::Size(side, side), 0, 0, cv::INTER_CUBIC);
        cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
        // The same seed for each size and each start keeps timings comparable between runs.
        cv::RNG rng(1234);
        // The radius comes out as 0 or 1. Specks may overlap, so the share of the picture they
        // cover is counted for the printout rather than computed.
        if (specks)
            for (int i = 0; i < 20000; ++i)
                cv::circle(mask, cv::Point(rng.uniform(0, side), rng.uniform(0, side)), rng.uniform(0, 2),
                           cv::Scalar(255), cv::FILLED);
        else
            drawBlob(mask, rng, 0.10);
        std::vector<double> t, cpu;
        for (int i = 0; i < runs; ++i) {
            const double c0 = cpuSeconds();
            t.push_back(seconds([&] { BuiltinFillModel::complete(img, mask, g_options); }));
            cpu.push_back(cpuSeconds() - c0);
        }
        // CPU time shows the work when other processes share the cores.
        std::printf("speed %dx%d, %s %.1f%%: median %.3f s wall (min %.3f, max %.3f), %.3f s CPU, over %d runs; "
                    "peak RSS %.0f MB\n",
                    side, side, specks ? "specks" : "hole", 100.0 * cv::countNonZero(mask) / mask.total(), median(t),
                    *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()), median(cpu), runs,
                    peakMegabytes());
    }
}

// ---- whole objects ---------------------------------------------------------

// Objects selected the way a person would select them for removal: the whole
// object and a little around it. There is no truth behind them to score, so
// these are only looked at (a contact sheet) and timed.
struct Shape {
    // The count of numbers has to fit the kind: sceneMask reads 3 for a circle and 5 for a line by
    // position, without checking.
    char kind;               // 'c' circle x y r, 'p' polygon x y ..., 'l' line x1 y1 x2 y2 width
    std::vector<int> v;      // in the photo's own pixels
};
// The shapes of a scene are all removed together, in one fill with one mask.
struct Scene {
    const char* dir;
    const char* name;
    std::vector<Shape> shapes;
};

// Coordinates refer to the photo as decoded, before fitLongSide. A scene whose photo is not
// installed is skipped.
std::vector<Scene> scenes()
{
    return {
        {kOpenCvData, "stuff.jpg",
         {{'p', {306, 304, 366, 304, 366, 466, 306, 466}}, {'c', {398, 188, 72}}, {'l', {52, 90, 345, 254, 20}},
          {'c', {209, 307, 27}}, {'c', {229, 60, 46}}}},
        {kOpenCvData, "home.jpg",
         {{'c', {134, 68, 13}}, {'c', {194, 53, 12}}, {'c', {236, 106, 12}}, {'c', {254, 133, 12}},
          {'c', {162, 142, 13}}, {'c', {358, 46, 12}}, {'c', {329, 87, 10}}, {'c', {118, 185, 9}}, {'c', {45, 203, 9}},
          {'c', {484, 22, 12}}}},
        {kOpenCvData, "basketball1.png", {{'c', {150, 121, 41}}}},
        {kOpenCvData, "messi5.jpg", {{'c', {366, 311, 34}}}},
        {kOpenCvData, "leuvenA.jpg",
         {{'p', {115, 232, 181, 232, 181, 288, 115, 288}}, {'p', {466, 282, 531, 282, 531, 452, 466, 452}}}},
        {kSkimageData, "rocket.jpg", {{'p', {290, 116, 355, 116, 355, 397, 290, 397}}}},
        {kSkimageData, "astronaut.png",
         {{'p', {382, 0, 446, 0, 462, 180, 470, 262, 479, 266, 479, 292, 350, 292, 352, 180}}}},
        // A sweet lying against two others, and a hair across two coins' rims.
        {kOpenCvData, "smarties.png", {{'c', {148, 272, 34}}}},
        {kSkimageData, "coins.png", {{'l', {236, 70, 300, 124, 8}}}},
        // An elastic band across a notebook's edge of pages, and a leaf over a
        // printed cloth.
        {kOpenCvData, "ela_original.jpg",
         {{'p', {530, 0, 632, 0, 700, 300, 768, 515, 766, 612, 748, 640, 606, 642, 608, 590, 640, 520}}}},
        {kOpenCvData, "aloeL.jpg",
         {{'l', {0, 492, 120, 528, 84}}, {'l', {120, 528, 250, 568, 84}}, {'l', {250, 568, 450, 600, 84}},
          {'l', {450, 600, 725, 630, 84}}}},
        // A spoon lying against a cup and across a saucer's rim: the cup's
        // white rim and the saucer's edge run on behind it, and the shadow
        // at the cup's foot meets its bowl.
        {kSkimageData, "coffee.png",
         {{'p', {392, 58, 428, 66, 424, 150, 414, 240, 422, 300, 404, 338, 358, 344, 316, 322, 312, 280, 336, 242, 376,
                 226, 390, 150}}}},
        // A cable across thick drawn outlines: each is crossed at a slant,
        // one near a corner.
        {kOpenCvData, "pic3.png", {{'l', {20, 270, 380, 30, 14}}}},
    };
}

cv::Mat sceneMask(const Scene& scene, cv::Size size, double scale)
{
    cv::Mat mask(size, CV_8UC1, cv::Scalar(0));
    // With a scale of 0.5 the circle 398, 188, 72 gets its centre at (199, 94) and a radius of 36.
    auto at = [&](int a, int b) { return cv::Point(int(std::lround(a * scale)), int(std::lround(b * scale))); };
    for (const Shape& shape : scene.shapes) {
        const std::vector<int>& v = shape.v;
        if (shape.kind == 'c') {
            cv::circle(mask, at(v[0], v[1]), int(std::lround(v[2] * scale)), cv::Scalar(255), cv::FILLED);
        } else if (shape.kind == 'l') {
            // A width that rounds to 0 is raised to 1, as a line needs a positive thickness.
            cv::line(mask, at(v[0], v[1]), at(v[2], v[3]), cv::Scalar(255), std::max(1, int(std::lround(v[4] * scale))));
        } else {
            std::vector<cv::Point> poly;
            for (size_t i = 0; i + 1 < v.size(); i += 2)
                poly.push_back(at(v[i], v[i + 1]));
            cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(255));
        }
    }
    return mask;
}

void runObjects(const std::vector<NamedMethod>& methods, const std::string& outDir, bool verbose)
{
    std::map<std::string, std::vector<double>> times;
    std::vector<cv::Mat> rows;
    for (const Scene& scene : scenes()) {
        cv::Mat img = readImage(std::string(scene.dir) + scene.name);
        if (img.empty())
            continue;
        // The shapes have to be scaled by exactly this factor, or the mask would miss its objects.
        const double s = fitLongSide(img);
        // Widened as the app widens a selection before the fill: the object's
        // soft edge and shadow just outside what was marked go with it.
        cv::Mat mask;
        const int r = BuiltinInpainter::kGrowPixels;
        // The kernel has an odd side so that it is centred and grows the selection by r pixels in
        // every direction.
        cv::dilate(sceneMask(scene, img.size(), s), mask,
                   cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1)));
        const cv::Rect box = cv::boundingRect(mask);
        // The view shows a margin of a third of the box's longer side, at least 24 pixels, clipped
        // to the photo. A 60 x 30 box at x = 10 gets a margin of 24, so its view starts at 0
        // instead of -14 and is 94 pixels wide.
        const int grow = std::max(24, std::max(box.width, box.height) / 3);
        const cv::Rect view = cv::Rect(box.x - grow, box.y - grow, box.width + 2 * grow, box.height + 2 * grow)
                            & cv::Rect(cv::Point(0, 0), img.size());
        // The selection is painted magenta on a copy, since the methods still need the untouched
        // photo.
        cv::Mat shown = img.clone();
        shown.setTo(cv::Scalar(255, 0, 255), mask);
        if (verbose)
            cv::imwrite(outDir + "/objects_" + scene.name + "_mask.png", mask);
        std::vector<cv::Mat> tiles{tile(img, view, scene.name, 240), tile(shown, view, "selected", 240)};
        for (const auto& m : methods) {
            cv::Mat out;
            times[m.name].push_back(seconds([&] { out = m.run(img, mask); }));
            if (verbose)
                cv::imwrite(outDir + "/objects_" + scene.name + "_" + m.name + ".png", out(view));
            tiles.push_back(tile(out, view, m.name, 240));
        }
        cv::Mat row;
        cv::hconcat(tiles, row);
        rows.push_back(row);
    }
    if (rows.empty())
        return;
    // The score columns stay blank, but their widths match main's table so that the times line up.
    for (const auto& m : methods)
        std::printf("%-9s %-9s %7s %6s %8s %7.3fs\n", "objects", m.name, "", "", "", median(times[m.name]));
    writeSheet(rows, outDir + "/sheet_objects.png");
}

}  // namespace

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemory();  // measured as the app runs
    std::string outDir;
    bool quick = false, speedOnly = false, verbose = false, versusSet = false;
    std::string chosen = "ours,telea,ns,shiftmap";
    for (int i = 1; i < argc; ++i) {
        // An option that takes a value but comes last without one matches no branch and is
        // skipped, as is an unknown option.
        if (!std::strcmp(argv[i], "--methods") && i + 1 < argc)
            chosen = argv[++i];
        else if (!std::strcmp(argv[i], "--set") && i + 1 < argc) {
            if (!setOption(argv[++i])) {
                std::fprintf(stderr, "unknown option assignment: %s\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--versus") && i + 1 < argc) {
            // The first --versus starts from ours as set so far, also when
            // --methods already named the column.
            if (!versusSet)
                g_versus = g_options;
            // Further --versus options add to the same g_versus, so there is one extra column with
            // all changes combined. A --set that follows the first --versus changes "ours" alone.
            versusSet = true;
            if (!setOption(argv[++i], g_versus)) {
                std::fprintf(stderr, "unknown option assignment: %s\n", argv[i]);
                return 2;
            }
            if (chosen.find("ours'") == std::string::npos)
                chosen += ",ours'";
        } else if (!std::strcmp(argv[i], "--verbose"))
            verbose = true;
        else if (!std::strcmp(argv[i], "--quick"))
            quick = true;
        else if (!std::strcmp(argv[i], "--speed-only"))
            speedOnly = true;
        else if (argv[i][0] != '-')
            outDir = argv[i];
    }
    // With --speed-only no picture is written, so no directory is needed.
    if (outDir.empty() && !speedOnly) {
        std::fprintf(stderr,
                     "usage: %s OUT_DIR [--quick] [--speed-only] [--methods ours,telea,ns,shiftmap] [--set option=value] [--versus option=value] [--verbose]\n"
                     "Needs the photos of two Debian packages: apt-get install -y opencv-doc python3-skimage\n",
                     argv[0]);
        return 2;
    }
    if (!outDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(outDir, ec);
    }
    const std::vector<Photo> photos = loadPhotos(quick);
    if (photos.empty()) {
        std::fprintf(stderr, "no photos found under %s or %s\n"
                             "install them with: apt-get install -y opencv-doc python3-skimage\n",
                     kOpenCvData, kSkimageData);
        return 1;
    }
    std::printf("%zu photos, long side %d px\n", photos.size(), kLongSide);
    runSpeed(photos);  // first, so that the peak memory is ours alone
    if (speedOnly)
        return 0;

    std::vector<NamedMethod> all;
    // The commas on both sides make whole names match: ",ours," is not found in ",ours',". Names
    // that match no method are ignored.
    for (const auto& m : methods())
        if (("," + chosen + ",").find(std::string(",") + m.name + ",") != std::string::npos)
            all.push_back(m);
    const Kind kinds[] = {Kind::Strokes, Kind::Lasso, Kind::Rectangle, Kind::Large};
    std::printf("\n%-9s %-9s %7s %6s %8s %8s\n", "kind", "method", "PSNR", "SSIM", "texture", "time");
    for (Kind kind : kinds) {
        // Each list gets one entry per photo.
        struct Acc { std::vector<double> psnr, ssim, tex, time; };
        std::map<std::string, Acc> acc;
        std::vector<double> origTex;
        std::vector<cv::Mat> rows;
        for (size_t p = 0; p < photos.size(); ++p) {
            const cv::Mat& img = photos[p].image;
            // Each kind and photo gets its own seed: the third photo has 1002 for strokes and 4002
            // for large. All methods are given the same mask, so their scores can be compared
            // directly.
            const cv::Mat mask = makeMask(img.size(), kind, 1000 * (int(kind) + 1) + p);
            const cv::Rect box = cv::boundingRect(mask);
            // The photo's own score is the yardstick for the fills, since what was really in the
            // hole may be smoother or busier than its surroundings.
            origTex.push_back(textureScore(img, mask));
            const int grow = std::max(24, std::max(box.width, box.height) / 4);
            const cv::Rect view = cv::Rect(box.x - grow, box.y - grow, box.width + 2 * grow, box.height + 2 * grow)
                                & cv::Rect(cv::Point(0, 0), img.size());
            cv::Mat shown = img.clone();
            shown.setTo(cv::Scalar(255, 0, 255), mask);
            if (verbose)
                cv::imwrite(outDir + "/" + kindName(kind) + "_" + photos[p].name + "_mask.png", mask);
            std::vector<cv::Mat> tiles{tile(shown, view, photos[p].name.c_str(), 200)};
            for (const auto& m : all) {
                cv::Mat out;
                const double t = seconds([&] { out = m.run(img, mask); });
                Acc& a = acc[m.name];
                // Measured in the hole's bounding box, because the unchanged rest of the photo
                // would lift every method's score and hide the differences. The box still holds
                // some known pixels unless the hole is a rectangle.
                a.psnr.push_back(psnr(out(box), img(box)));
                a.ssim.push_back(ssim(out(box), img(box)));
                // This one needs the whole picture, as the ring it compares with lies partly
                // outside the box.
                a.tex.push_back(textureScore(out, mask));
                a.time.push_back(t);
                if (verbose)
                    cv::imwrite(outDir + "/" + kindName(kind) + "_" + photos[p].name + "_" + m.name + ".png", out(view));
                if (verbose)
                    std::printf("  %-9s %-16s %-9s %7.2f %6.3f %8.3f (photo %.3f) %7.3fs\n", kindName(kind),
                                photos[p].name.c_str(), m.name, a.psnr.back(), a.ssim.back(), a.tex.back(),
                                origTex.back(), t);
                tiles.push_back(tile(out, view, m.name, 200));
            }
            tiles.push_back(tile(img, view, "original", 200));
            cv::Mat row;
            cv::hconcat(tiles, row);
            rows.push_back(row);
        }
        for (const auto& m : all) {
            const Acc& a = acc[m.name];
            auto mean = [](const std::vector<double>& v) {
                double s = 0;
                for (double x : v)
                    s += x;
                return v.empty() ? 0.0 : s / v.size();
            };
            // Scores are averaged, but the time is a median so that one slow photo or a busy
            // moment does not distort it.
            std::printf("%-9s %-9s %7.2f %6.3f %8.3f %7.3fs\n", kindName(kind), m.name, mean(a.psnr), mean(a.ssim),
                        mean(a.tex), median(a.time));
        }
        double ot = 0;
        for (double x : origTex)
            ot += x;
        // There is one entry per photo and main has already stopped if there were none, so this
        // does not divide by zero.
        std::printf("%-9s %-9s %7s %6s %8.3f\n", kindName(kind), "(photo)", "", "", ot / origTex.size());
        writeSheet(rows, outDir + "/sheet_" + kindName(kind) + ".png");
    }
    runObjects(all, outDir, verbose);
    return 0;
}
