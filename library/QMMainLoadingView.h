#pragma once
// The loading placeholder: a 3 x 3 grid of dark squares (hex 1d1d1d) with
// 6-point gaps that fill the view, so a 180-point view has 56-point squares.
// Its owner places and sizes it, and covers it with the shared shimmer while
// something loads. The view's own background stays clear.

#include <QWidget>

class QMMainLoadingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int numberOfRows = 3;
    static constexpr int numberOfColumns = 3;
    static constexpr int gap = 6;

    explicit QMMainLoadingView(QWidget* parent = nullptr);

    // The squares, row by row, left to right.
    QList<QWidget*> squares() const { return m_squares; }

private:
    QList<QWidget*> m_squares;
};
