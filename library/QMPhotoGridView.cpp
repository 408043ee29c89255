/*
 * Connects the pure grid layout to Qt's item view machinery. Changes of size, idiom or item count
 * go through relayout(), which rebuilds the layout, passes the cell sizes to the model, resets the
 * scroll range and reports the items on screen. Scrolling only repeats that last report. The
 * layout works in content coordinates, so each method that deals in viewport coordinates adds or
 * subtracts verticalOffset().
 */
#include "library/QMPhotoGridView.h"

#include "library/QMPhotoGridModel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

QMPhotoGridView::QMPhotoGridView(QWidget* parent)
    : QAbstractItemView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    // Opening hangs on clicked, which needs press and release on the same item, so a press that is
    // dragged off opens nothing.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit openRequested(index);
    });
}

void QMPhotoGridView::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    m_gridModel = qobject_cast<QMPhotoGridModel*>(model);
    // Insertions and resets reach the view through virtual methods overridden below; finished
    // removals have no such hook, so the signal is used.
    if (model)
        connect(model, &QAbstractItemModel::rowsRemoved, this, &QMPhotoGridView::relayout);
    // Runs after the cast because relayout() hands the cell sizes to m_gridModel.
    relayout();
}

void QMPhotoGridView::setPad(bool pad)
{
    m_pad = pad;
    relayout();
}

// The order matters. The model gets its sizes before the visible rows are reported, so requests
// use the new width, and the scroll range is set first because shrinking it can move the offset
// that visibleRows() reads. A 121-point cell on a display with ratio 2 asks for a width of 242 and
// is cut to 242 pixels.
void QMPhotoGridView::relayout()
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    m_layout = QMPhotoGridLayout(viewport()->width(), m_pad, count);
    if (m_gridModel) {
        const double side = m_layout.side();
        m_gridModel->setRequestWidth(QMPhotoGridModel::requestWidthFor(side));
        m_gridModel->setCellPixels(int(std::lround(side * devicePixelRatioF())));
    }
    updateGeometries();
    viewport()->update();
    reportVisibleRows();
}

void QMPhotoGridView::reportVisibleRows()
{
    if (!m_gridModel)
        return;
    const auto [first, last] = visibleRows();
    m_gridModel->setVisibleRows(first, last);
}

// The pair holds item indexes, not grid lines, and covers whole lines, including those only partly
// in view.
std::pair<int, int> QMPhotoGridView::visibleRows() const
{
    const double top = verticalOffset();
    return m_layout.itemsBetween(top, top + viewport()->height());
}

QRect QMPhotoGridView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    const QRectF r = m_layout.itemRect(index.row());
    if (r.isNull())
        return {};
    // Whole pixels, edges rounded the same way for every item so the gaps stay even.
    const int x0 = int(std::lround(r.left()));
    const int x1 = int(std::lround(r.right()));
    const int y0 = int(std::lround(r.top())) - verticalOffset();
    // The height reuses the rounded width to keep the cell square. At a width of 320 the side is
    // 102.67: column 0 spans 0 to 103 and column 1 spans 109 to 211, so widths differ by a pixel
    // while both gaps stay at 6.
    return QRect(x0, y0, x1 - x0, x1 - x0);
}

// The rectangle is relative to the viewport, so its distance from the wanted place is added to the
// current scroll value. setValue() clamps the sum to the range, which lets the first and last
// lines ask for more than there is.
void QMPhotoGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect r = visualRect(index);
    if (r.isNull())
        return;
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    int value = bar->value();
    switch (hint) {
    case PositionAtTop: value += r.top() - int(QMPhotoGridLayout::kTopInset); break;
    case PositionAtBottom: value += r.bottom() - height + 1; break;
    case PositionAtCenter: value += r.center().y() - height / 2; break;
    case EnsureVisible:
        if (r.top() < 0)
            value += r.top() - int(QMPhotoGridLayout::kTopInset);
        else if (r.bottom() >= height)
            value += r.bottom() - height + 1 + int(m_layout.lineSpacing());
        break;
    }
    bar->setValue(value);
}

QModelIndex QMPhotoGridView::indexAt(const QPoint& point) const
{
    if (!model())
        return {};
    const int row = m_layout.itemAt(QPointF(point.x(), point.y() + verticalOffset()));
    return row < 0 ? QModelIndex() : model()->index(row, 0, rootIndex());
}

QModelIndex QMPhotoGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    if (!model())
        return {};
    const int count = model()->rowCount(rootIndex());
    if (count == 0)
        return {};
    const int columns = m_layout.columns();
    // A page is the number of whole lines that fit, at least one, times the columns: 700 pixels at
    // a step of 130 with 7 columns moves 35 items.
    const int perPage = std::max(1, int(viewport()->height() / (m_layout.side() + m_layout.lineSpacing()))) * columns;
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : -1;
    // With no current item, whatever the key, the cursor starts at the first one.
    if (row < 0)
        return model()->index(0, 0, rootIndex());
    switch (action) {
    case MoveLeft: case MovePrevious: row -= 1; break;
    case MoveRight: case MoveNext: row += 1; break;
    case MoveUp: row -= columns; break;
    // Stays put when nothing lies directly below: with 10 items in 3 columns, Down from item 8
    // would reach 11, past the end.
    case MoveDown: row = row + columns < count ? row + columns : row; break;
    case MovePageUp: row -= perPage; break;
    case MovePageDown: row += perPage; break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = count - 1; break;
    }
    // Without this, Up from the first line would be clamped to item 0 and slip sideways; Page Up
    // is meant to land there.
    if (action == MoveUp && row < 0)
        row = current.row();
    row = std::clamp(row, 0, count - 1);
    return model()->index(row, 0, rootIndex());
}

// The scroll bar is the only holder of the scroll position, in content pixels.
int QMPhotoGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void QMPhotoGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags)
{
    if (!model() || !selectionModel())
        return;
    // Only the item under the rectangle's centre counts, in keeping with single selection; a
    // centre in a gap clears the selection.
    const QModelIndex at = indexAt(rect.center());
    if (at.isValid())
        selectionModel()->select(at, flags);
    else
        selectionModel()->clearSelection();
}

QRegion QMPhotoGridView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QModelIndex& index : selection.indexes())
        region += visualRect(index);
    return region;
}

void QMPhotoGridView::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    // Content shorter than the viewport gives an empty range, so the offset stays 0. On a tablet,
    // 40 items in 7 columns are 839 high, which in a viewport of 600 scrolls from 0 to 239.
    bar->setRange(0, std::max(0, m_layout.contentHeight() - height));
    bar->setPageStep(std::max(1, height));
    bar->setSingleStep(std::max(1, int(m_layout.side() / 3)));
    QAbstractItemView::updateGeometries();
}

void QMPhotoGridView::paintEvent(QPaintEvent* event)
{
    if (!model())
        return;
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().base());
    const auto [first, last] = visibleRows();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() && m_keyboardUsed;
    // An empty grid reports 0 and -1, so the loop does not run.
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        if (!option.rect.intersects(event->rect()))
            continue;
        // Set afresh for each item because the option is shared; otherwise the focus flag would
        // carry over to the items after the current one.
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        if (focused && index == current)
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void QMPhotoGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // Must be read before relayout(), while m_layout still describes the old columns; afterwards
    // the same point would name a different photo.
    const QModelIndex keep = indexAt(QPoint(viewport()->width() / 2, int(QMPhotoGridLayout::kTopInset)));
    relayout();
    // The row the user was looking at stays in view while the columns change.
    if (keep.isValid() && verticalOffset() > 0)
        scrollTo(keep, PositionAtTop);
}

void QMPhotoGridView::mousePressEvent(QMouseEvent* event)
{
    if (m_keyboardUsed) {
        m_keyboardUsed = false;
        viewport()->update();
    }
    QAbstractItemView::mousePressEvent(event);
}

void QMPhotoGridView::keyPressEvent(QKeyEvent* event)
{
    if (!m_keyboardUsed) {
        m_keyboardUsed = true;
        viewport()->update();
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Handled here without reaching the base class; with no current item the key is passed on.
        if (currentIndex().isValid()) {
            emit openRequested(currentIndex());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractItemView::keyPressEvent(event);
}

void QMPhotoGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click already opened the photo; the second must not open it again.
    event->accept();
}

void QMPhotoGridView::scrollContentsBy(int dx, int dy)
{
    QAbstractItemView::scrollContentsBy(dx, dy);
    // The scroll bar already has its new value here, so the report describes the rows after the
    // scroll.
    reportVisibleRows();
}

void QMPhotoGridView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    relayout();
}

void QMPhotoGridView::reset()
{
    // The base class goes first because it resets the root index, which relayout() uses to count
    // the items. QMPhotoGridModel::setModels() arrives by this path, as it replaces its list in a
    // model reset.
    QAbstractItemView::reset();
    relayout();
}
