/*
 * Shifts filled pixels by a smooth colour offset so that they meet their surroundings without a
 * step. Both entry points measure actual minus predicted colour at scattered pixels, mark those
 * with weight 1, and let addSpread interpolate the offsets and add them inside one mask. They
 * differ in where the prediction comes from and in how they treat large steps: correct limits
 * them, correctPieces discards them.
 */
#include "engine/fill/SeamCorrector.h"

#include "engine/fill/PullPush.h"

#include <algorithm>
#include <cmath>

namespace {

// A larger difference is a structure the fill did not continue, not a colour
// drift; pushing it inwards would only smear it.
constexpr float kMaxStep = 40.f;

// Interpolates the differences known where weight is set over the picture
// (pull-push) and adds them to the pixels of `where`.
void addSpread(cv::Mat& image, const cv::Mat& err, const cv::Mat& weight, const cv::Mat& where)
{
    // The interpolation covers the whole picture, but just the masked pixels take it up. With no
    // weight set it is zero and the image stays as it was.
    const cv::Mat spread = PullPush::interpolate(err, weight);
    for (int y = 0; y < image.rows; ++y) {
        const uchar* h = where.ptr<uchar>(y);
        const cv::Vec3f* e = spread.ptr<cv::Vec3f>(y);
        cv::Vec3b* a = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x) {
            if (!h[x])
                continue;
            for (int c = 0; c < 3; ++c)
                a[x][c] = cv::saturate_cast<uchar>(float(a[x][c]) + e[x][c]);
        }
    }
}

}  // namespace

void SeamCorrector::correct(cv::Mat& image, const cv::Mat& predicted, const cv::Mat& ring, const cv::Mat& hole)
{
    cv::Mat err(image.size(), CV_32FC3, cv::Scalar::all(0));
    cv::Mat weight(image.size(), CV_32F, cv::Scalar(0));
    for (int y = 0; y < image.rows; ++y) {
        const uchar* r = ring.ptr<uchar>(y);
        const cv::Vec3b* a = image.ptr<cv::Vec3b>(y);
        const cv::Vec3b* p = predicted.ptr<cv::Vec3b>(y);
        cv::Vec3f* e = err.ptr<cv::Vec3f>(y);
        float* w = weight.ptr<float>(y);
        for (int x = 0; x < image.cols; ++x) {
            if (!r[x])
                continue;
            // Actual 120 against predicted 110 gives +10, which brightens the fill. A difference
            // of 90 is cut to 40 but still counts with full weight.
            for (int c = 0; c < 3; ++c)
                e[x][c] = std::clamp(float(a[x][c]) - float(p[x][c]), -kMaxStep, kMaxStep);
            w[x] = 1.f;
        }
    }

    addSpread(image, err, weight, hole);
}

void SeamCorrector::correctPieces(cv::Mat& image, const cv::Mat& from, const cv::Mat& hole, const cv::Mat& sourceMap,
                                  const cv::Mat& pieces)
{
    const cv::Rect all(cv::Point(0, 0), image.size());
    cv::Mat sum(image.size(), CV_32FC3, cv::Scalar::all(0));
    cv::Mat count(image.size(), CV_32F, cv::Scalar(0));
    const cv::Point steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x) {
            const cv::Point p(x, y);
            if (!pieces.at<uchar>(p))
                continue;
            const cv::Vec2i s = sourceMap.at<cv::Vec2i>(p);
            if (s[0] < 0)
                continue;
            for (const cv::Point& d : steps) {
                // q is the pixel beside the piece and t the same step from the source: for p (5,
                // 5), source (20, 8) and step (1, 0), they are (6, 5) and (21, 8).
                const cv::Point q = p + d, t = cv::Point(s[0], s[1]) + d;
                // q must belong to the fill but to no piece, and t must be known, since inside the
                // hole `from` offers no real colour to predict with.
                if (!all.contains(q) || !hole.at<uchar>(q) || pieces.at<uchar>(q) || !all.contains(t)
                    || hole.at<uchar>(t))
                    continue;
                const cv::Vec3b a = image.at<cv::Vec3b>(q), b = from.at<cv::Vec3b>(t);
                cv::Vec3f& e = sum.at<cv::Vec3f>(q);
                for (int c = 0; c < 3; ++c)
                    e[c] += float(a[c]) - float(b[c]);
                // One q can border up to four piece pixels, so differences are summed here and
                // averaged below.
                count.at<float>(q) += 1.f;
            }
        }
    cv::Mat err(image.size(), CV_32FC3, cv::Scalar::all(0));
    cv::Mat weight(image.size(), CV_32F, cv::Scalar(0));
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x) {
            const float n = count.at<float>(y, x);
            if (n <= 0.f)
                continue;
            // A bigger step is an edge the piece meets (the rim of the hole
            // beside a suit, a table's top), not a level to take up.
            const cv::Vec3f e = sum.at<cv::Vec3f>(y, x) / n;
            // One channel over the limit drops the whole pixel: (10, 5, -50) leaves weight 0, and
            // the interpolation bridges it from other pixels.
            if (std::max({std::abs(e[0]), std::abs(e[1]), std::abs(e[2])}) > kMaxStep)
                continue;
            err.at<cv::Vec3f>(y, x) = e;
            weight.at<float>(y, x) = 1.f;
        }
    addSpread(image, err, weight, pieces);
}
