/*
 * Paints one grid cell: the model's thumbnail, or a plain fill while there is none, and a ring on
 * the focused cell. Both colours are looked up once at construction, so painting only reads them.
 */
#include "library/QMMainPhotoListCell.h"

#include "library/QMPhotoGridModel.h"
#include "shell/QMResources.h"
#include "shell/QMUtils.h"

#include <QPainter>
#include <QPixmap>

QMMainPhotoListCell::QMMainPhotoListCell(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_placeholder(QMResources::color(QStringLiteral("imgplaceholder")).value_or(QColor(0x1d, 0x1d, 0x1d)))
    , m_ring(QMUtils::themeColor().value_or(QColor(0xF5, 0xD5, 0x46)))
{
}

void QMMainPhotoListCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const QVariant thumb = index.data(QMPhotoGridModel::ThumbnailRole);
    if (thumb.isValid()) {
        const QPixmap pm = thumb.value<QPixmap>();
        // A pixmap as wide as the cell in device pixels, such as 200 for a 100-point cell at ratio
        // 2, needs no scaling and skips the smoothing. The save and restore below keep the hint
        // from reaching the next cell.
        if (pm.width() == r.width() * painter->device()->devicePixelRatio())
            painter->drawPixmap(r, pm);
        else {
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawPixmap(r, pm);
            painter->restore();
        }
    } else {
        painter->fillRect(r, m_placeholder);
    }
    // The ring also needs an active window, so it goes away when another one takes over.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active)) {
        painter->save();
        painter->setPen(QPen(m_ring, 3));
        painter->setBrush(Qt::NoBrush);
        // A 3-point pen is centred on its line, so an inset of 1.5 keeps the ring within the cell.
        painter->drawRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5));
        painter->restore();
    }
}

QSize QMMainPhotoListCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return option.rect.size();
}
