#pragma once
// The yellow every selection overlay draws in, and its translucent form for
// fills and brush strokes. The target has no system yellow of its own, so the
// pure yellow of the original palette stands in for it.

#include <QColor>

namespace overlay {

inline QColor yellow()
{
    return QColor(255, 255, 0);
}

inline QColor translucentYellow()
{
    QColor color = yellow();
    color.setAlphaF(0.5f);
    return color;
}

}  // namespace overlay
