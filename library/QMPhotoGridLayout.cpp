/*
 * Fixes every measurement in the constructor from the width, the idiom and the item count; the
 * other methods only read them. itemRect() turns an index into a rectangle, while itemAt() divides
 * a point back into row and column and checks the answer against itemRect().
 */
#include "library/QMPhotoGridLayout.h"

#include <algorithm>
#include <cmath>

QMPhotoGridLayout::QMPhotoGridLayout(double width, bool pad, int count)
    : m_width(std::max(0.0, width))
    , m_count(std::max(0, count))
{
    if (pad) {
        m_side = kPadSide;
        m_lineSpacing = kPadSpacing;
        // n columns need n * 120 + (n - 1) * 10 points, so a width of 1024 gives 1034 / 130,
        // rounded down to 7.
        m_columns = std::max(1, int(std::floor((m_width + kPadSpacing) / (kPadSide + kPadSpacing))));
    } else {
        // Never below one point, so that a collapsed window still lays out.
        m_side = std::max(1.0, (m_width - 6 - 6) / 3);
        m_lineSpacing = kPhoneSpacing;
        m_columns = kPhoneColumns;
    }
    // A flow layout spreads the spare width between the items of a full
    // row; a lone column sits in the middle.
    if (m_columns > 1) {
        m_columnStep = m_side + std::max(0.0, (m_width - m_columns * m_side) / (m_columns - 1));
    } else {
        m_columnStep = m_side;
        m_leftInset = std::max(0.0, (m_width - m_side) / 2);
    }
    // Rounds up so that a part-filled row counts: 10 items in 3 columns make 4 rows.
    m_rows = (m_count + m_columns - 1) / m_columns;
}

QRectF QMPhotoGridLayout::itemRect(int index) const
{
    if (index < 0 || index >= m_count)
        return {};
    const int row = index / m_columns;
    const int column = index % m_columns;
    return QRectF(m_leftInset + column * m_columnStep, kTopInset + row * (m_side + m_lineSpacing), m_side, m_side);
}

int QMPhotoGridLayout::contentHeight() const
{
    if (m_rows == 0)
        return int(std::ceil(kTopInset + kBottomInset));
    return int(std::ceil(kTopInset + m_rows * m_side + (m_rows - 1) * m_lineSpacing + kBottomInset));
}

int QMPhotoGridLayout::itemAt(QPointF point) const
{
    if (m_count == 0 || point.y() < kTopInset || point.x() < m_leftInset)
        return -1;
    const int row = int((point.y() - kTopInset) / (m_side + m_lineSpacing));
    const int column = int((point.x() - m_leftInset) / m_columnStep);
    if (column >= m_columns)
        return -1;
    const int index = row * m_columns + column;
    // The division also lands on an item for points in the gap after it; the rectangle test turns
    // those away.
    if (index >= m_count || !itemRect(index).contains(point))
        return -1;
    return index;
}

std::pair<int, int> QMPhotoGridLayout::itemsBetween(double y0, double y1) const
{
    if (m_count == 0 || y1 < y0)
        return {0, -1};
    const double step = m_side + m_lineSpacing;
    // A row ending exactly at y0 is left out: with a step of 130, row 0 ends at 130, so y0 = 130
    // starts at row 1 but 129 at row 0.
    const int firstRow = std::max(0, int(std::floor((y0 - kTopInset - m_side) / step)) + 1);
    const int lastRow = std::min(m_rows - 1, int(std::floor((y1 - kTopInset) / step)));
    if (lastRow < firstRow)
        return {0, -1};
    return {firstRow * m_columns, std::min(m_count - 1, lastRow * m_columns + m_columns - 1)};
}
