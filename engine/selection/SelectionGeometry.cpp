#include "engine/selection/SelectionGeometry.h"

#include <cmath>
#include <limits>

namespace selection {

namespace {

// A product such as 300 x 3 may come out a hair above 900; that must not
// add a pixel column.
constexpr double kRoundingSlack = 1e-6;

std::optional<int> pixels(double points, double scale)
{
    const double px = std::ceil(points * scale - kRoundingSlack);
    if (!std::isfinite(px) || px < 1 || px > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(px);
}

}  // namespace

std::optional<QImage> blankMask(QSizeF bounds, double scale)
{
    if (!(scale > 0) || !(bounds.width() > 0) || !(bounds.height() > 0))
        return std::nullopt;
    const auto w = pixels(bounds.width(), scale);
    const auto h = pixels(bounds.height(), scale);
    if (!w || !h)
        return std::nullopt;

    QImage mask(*w, *h, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return std::nullopt;
    mask.setDevicePixelRatio(scale);
    mask.fill(Qt::black);
    return mask;
}

QRectF outsetNormalized(const QRectF& base, double pad, QSizeF bounds)
{
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return QRectF(0, 0, 0, 0);

    double x = base.x() - pad;
    double y = base.y() - pad;
    double width = base.width() + 2 * pad;
    double height = base.height() + 2 * pad;

    // Left and top keep the grown size, so a box at the edge reaches further
    // in; right and bottom are trimmed. The order matters for boxes wider
    // than the bounds.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    if (x + width > bounds.width())
        width = bounds.width() - x;
    if (y + height > bounds.height())
        height = bounds.height() - y;

    return QRectF(x / bounds.width(), y / bounds.height(),
                  width / bounds.width(), height / bounds.height());
}

}  // namespace selection
