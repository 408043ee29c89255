#pragma once
// Where the photo grid puts its items: square items in rows, newest first,
// with a 10-point inset above the first row and 59 points below the last.
// Tablet idiom: 120-point items, as many columns as fit with at least 10
// points between them, the spare width shared out between the columns.
// Phone idiom: three columns of (width - 12) / 3 with 5-point line spacing.
// In: the grid's width (the window can be resized, so the width is the
// grid's own, not the screen's), the idiom and the number of items.
// Out: rectangles in content coordinates (y grows down the whole list), the
// content height and the item at a point. Pure; no Qt widgets.

#include <QRect>

#include <utility>

class QMPhotoGridLayout {
public:
    static constexpr double kTopInset = 10;
    static constexpr double kBottomInset = 59;
    static constexpr double kPadSide = 120;
    static constexpr double kPadSpacing = 10;
    static constexpr double kPhoneSpacing = 5;
    static constexpr int kPhoneColumns = 3;

    QMPhotoGridLayout() = default;
    QMPhotoGridLayout(double width, bool pad, int count);

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    double side() const { return m_side; }
    double lineSpacing() const { return m_lineSpacing; }
    double columnStep() const { return m_columnStep; }
    int count() const { return m_count; }

    QRectF itemRect(int index) const;
    int contentHeight() const;
    // The item under `point` (content coordinates), or -1 in a gap or past the end.
    int itemAt(QPointF point) const;
    // The first and last item intersecting the rows from y0 to y1 (content
    // coordinates); first > last when none.
    std::pair<int, int> itemsBetween(double y0, double y1) const;

private:
    double m_width = 0;
    int m_count = 0;
    int m_columns = 1;
    int m_rows = 0;
    double m_side = kPadSide;
    double m_lineSpacing = kPadSpacing;
    double m_columnStep = kPadSide;  // left edge of one column to the next
    double m_leftInset = 0;
};
