#pragma once
// The primary screen as the screens see it: its bounds in points, its scale
// (device pixel ratio) and its idiom. Without a screen (a headless run) the
// bounds are empty, the scale is 1 and the idiom is phone.

#include <QRectF>

class Screen {
public:
    enum class Idiom { phone = 0, pad = 1 };

    static QRectF bounds();
    static double scale();
    // Tablet when the primary screen's short side is at least 768 points.
    static Idiom idiom();
};
