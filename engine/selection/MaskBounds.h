#pragma once
// The selection a mask stands for, as the app's selection models would give
// it; for masks that come from outside (the command-line tool). In: a mask
// image (white = erase, any size; it is taken as the overlay at one point per
// pixel), the tool and the brush width. Out: the
// binarized mask (Grayscale8, 255 = selected) and the normalized crop and
// merge rectangles from the base box of the white pixels, grown by the tool's
// pads. Fails (nullopt, reason in *error) when nothing is selected.
//
// Greys count as selected from the middle up, so that a mask saved as JPEG
// does not select its compression noise.

#include "engine/EraseTypes.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class MaskBounds {
public:
    static constexpr double kDefaultBrushWidth = 40;  // the edit screen's starting brush

    struct Selection {
        QImage mask;
        QRectF baseBox;  // mask pixels
        QRectF cropRect;
        QRectF mergeRect;
    };

    static std::optional<Selection> fromMask(const QImage& mask, BrushMode tool, double brushWidth,
                                             QString* error = nullptr);
};
