#pragma once
// Told by the lasso overlay that a loop has been closed and its selection is
// ready to be erased. Implemented by the edit screen.

class DrawingLassoViewDelegate {
public:
    virtual ~DrawingLassoViewDelegate() = default;
    virtual void lassoRun() = 0;
};
