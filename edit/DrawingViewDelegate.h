#pragma once
// Told by the brush overlay that a stroke has ended and its selection is ready
// to be erased. Implemented by the edit screen.

class DrawingViewDelegate {
public:
    virtual ~DrawingViewDelegate() = default;
    virtual void run() = 0;
};
