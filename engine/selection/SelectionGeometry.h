#pragma once
// What the three selection models share: the blank mask they paint on and the
// way a base box becomes a normalized crop or merge rectangle.
//
// blankMask gives an opaque black ARGB32-premultiplied image of the overlay's
// bounds (points) at the given scale, with devicePixelRatio = scale so that a
// painter on it draws in points. Its pixel size is bounds x scale rounded up
// (after forgiving floating-point noise), so a fractional edge pixel still
// belongs to the overlay. It fails (nullopt) for an empty or non-finite size
// or scale and when the image cannot be allocated.
//
// outsetNormalized grows a box by a pad on all sides, pulls it back inside
// the bounds (left and top by moving it, keeping its size; right and bottom
// by trimming it) and divides by the bounds. Empty bounds give the zero
// rectangle rather than a division by zero.

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace selection {

std::optional<QImage> blankMask(QSizeF bounds, double scale);

QRectF outsetNormalized(const QRectF& base, double pad, QSizeF bounds);

}  // namespace selection
