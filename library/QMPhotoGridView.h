#pragma once
// The virtual photo grid: draws only the items on screen (a model of 40,000
// rows costs no more than one of 40), lays them out with QMPhotoGridLayout
// at its own width so any window size reflows it, and scrolls with the wheel,
// the scroll bar and the keyboard (arrows, Page Up/Down, Home/End). A click
// on an item, or Enter/Return/Space on the current one, asks to open it;
// the current item is ringed once the keyboard is used.
// It tells a QMPhotoGridModel which rows are on screen so that their
// thumbnails are requested. In: a model and the idiom. Out: openRequested.

#include "library/QMPhotoGridLayout.h"

#include <QAbstractItemView>

class QMPhotoGridModel;

class QMPhotoGridView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit QMPhotoGridView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setPad(bool pad);
    const QMPhotoGridLayout& gridLayout() const { return m_layout; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // The rows intersecting the viewport, first > last when none.
    std::pair<int, int> visibleRows() const;

signals:
    void openRequested(const QModelIndex& index);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void reset() override;

private:
    void relayout();
    void reportVisibleRows();

    QMPhotoGridLayout m_layout;
    QMPhotoGridModel* m_gridModel = nullptr;
    bool m_pad = true;
    bool m_keyboardUsed = false;  // the focus ring shows only for keyboard users
};
