#pragma once
// How one grid item looks: a square filled with the "imgplaceholder" colour
// until its thumbnail arrives, then the thumbnail cut to fill the square
// (aspect fill, clipped). The current item of a focused grid gets a ring in
// the accent colour so keyboard users can see where they are. In: the model
// index (its thumbnail role) and the item's rectangle. Draws nothing else.

#include <QStyledItemDelegate>

class QMMainPhotoListCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QMMainPhotoListCell(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor m_placeholder;
    QColor m_ring;
};
