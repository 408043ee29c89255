#pragma once
// Follows the finger on any overlay so that the loupe can show what lies under
// it: the touch location in overlay points while a touch begins or moves, and
// (0, 0) when it ends, which means "hide the loupe".

#include <QPointF>

class BaseDrawingViewTouchPointDelegate {
public:
    virtual ~BaseDrawingViewTouchPointDelegate() = default;
    virtual void touchPointChanged(QPointF point) = 0;
};
