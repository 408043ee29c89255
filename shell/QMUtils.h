#pragma once
// Small pieces several screens share: a colour from a hex text, the redrawing
// of an image so its pixels stand upright, and three process-wide values (the
// primary screen's width, whether the device counts as a tablet, the accent
// colour), each computed once at first use under a once-only guard and never
// recomputed. No other state.

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// How a stored bitmap is shown, numbered as the photo library reports it.
enum class ImageOrientation : int {
    up = 0,
    down = 1,
    left = 2,   // shown turned a quarter counter-clockwise
    right = 3,  // shown turned a quarter clockwise
    upMirrored = 4,
    downMirrored = 5,
    leftMirrored = 6,
    rightMirrored = 7,
};

class QMUtils {
public:
    // Trims whitespace, drops one leading '#', accepts six (opaque) or eight
    // (RRGGBBAA) characters; other lengths give none. Only the leading run of
    // hex digits is read (an optional "0x" first); no digit gives opaque black.
    static std::optional<QColor> colorFromHex(const QString& text);

    // `image` is the stored bitmap (its devicePixelRatio is its scale) and
    // `orientation` how it is shown. Returns an upright image of one pixel per
    // displayed point, orientation up; returns `image` itself for `up`, for a
    // null image, or when drawing is impossible.
    static QImage fixOrientation(const QImage& image, ImageOrientation orientation);

    // The primary screen's width in points at first use (0 without a screen).
    static double screenWidth();
    // True when the primary screen counts as a tablet (see Screen::idiom).
    static bool isPad();
    // The accent colour, hex "F5D546".
    static std::optional<QColor> themeColor();
};
