#pragma once
// Told by the rectangle overlay that a drag has ended and its box is ready to
// be erased. Implemented by the edit screen.

class DrawingRectangleViewDelegate {
public:
    virtual ~DrawingRectangleViewDelegate() = default;
    virtual void rectangleRun() = 0;
};
