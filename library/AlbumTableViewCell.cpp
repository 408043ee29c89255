/*
 * Lays out an album row by hand and fills it in two steps. setAlbum() sets the name and count and
 * reruns the layout, as a resize does; configure() requests the cover, and its callback crops the
 * image and shows it. The full name is kept as a property of its label, so each layout can shorten
 * it afresh for the current width.
 */
#include "library/AlbumTableViewCell.h"

#include "shell/QMResources.h"

#include <QLabel>
#include <QPointer>

namespace {

constexpr int kThumb = 60;

// Cuts the largest centred square and scales it to device pixels. A 400 x 300 image is cut from x
// = 50 to 300 x 300; side 60 at ratio 2 then gives 120 x 120 pixels.
QPixmap fillSquare(const QImage& image, int side, double dpr)
{
    const int px = int(side * dpr);
    const int s = std::min(image.width(), image.height());
    QImage cut = image.copy((image.width() - s) / 2, (image.height() - s) / 2, s, s)
                     .scaled(px, px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pm = QPixmap::fromImage(cut);
    // Makes those 120 pixels measure 60 points; without the ratio the pixmap would be twice as
    // wide as its label.
    pm.setDevicePixelRatio(dpr);
    return pm;
}

}  // namespace

AlbumTableViewCell::AlbumTableViewCell(std::shared_ptr<photos::PhotoLibrary> library, QWidget* parent)
    : QWidget(parent)
    , m_photoManager(std::move(library))
    , m_thumbnailImageView(new QLabel(this))
    , m_albumNameLabel(new QLabel(this))
    , m_photoCountLabel(new QLabel(this))
{
    const QColor text = QMResources::color(QStringLiteral("mainText")).value_or(Qt::white);
    const QColor placeholder = QMResources::color(QStringLiteral("imgplaceholder")).value_or(QColor(0x1d, 0x1d, 0x1d));
    m_thumbnailImageView->setObjectName(QStringLiteral("thumbnailImageView"));
    m_thumbnailImageView->setStyleSheet(QStringLiteral("QLabel { background: %1; }").arg(placeholder.name()));
    m_thumbnailImageView->setScaledContents(false);
    m_albumNameLabel->setObjectName(QStringLiteral("albumNameLabel"));
    m_albumNameLabel->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: 15px; font-weight: bold; background: transparent; }").arg(text.name()));
    m_photoCountLabel->setObjectName(QStringLiteral("photoCountLabel"));
    m_photoCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_photoCountLabel->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: 15px; background: transparent; }").arg(text.name()));
    // Mouse events pass by the row and its labels to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AlbumTableViewCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutRow();
}

void AlbumTableViewCell::layoutRow()
{
    const QRect thumb(20, 10, kThumb, kThumb);
    m_thumbnailImageView->setGeometry(thumb);
    // QRect's bottom is inclusive, so the centre of rows 10 to 69 comes out as 39. Adding 1 gives
    // the true middle, 40, and the 30-point labels start at 25.
    const int labelTop = thumb.center().y() - 15 + 1;
    const int countLeft = width() - 20 - 100;
    m_photoCountLabel->setGeometry(countLeft, labelTop, 100, 30);
    const int nameLeft = thumb.right() + 1 + 15;
    // At width 320 the count starts at 200 and the name at 95, which leaves 85 points for the
    // name. A very narrow row would go negative, hence the floor of zero.
    m_albumNameLabel->setGeometry(nameLeft, labelTop, std::max(0, countLeft - 20 - nameLeft), 30);
    // Long names end in an ellipsis rather than running under the count.
    const QString full = m_albumNameLabel->property("fullText").toString();
    // Eliding starts from the full name, not from the label's text, which may already be cut and
    // could not grow back when the row widens.
    m_albumNameLabel->setText(m_albumNameLabel->fontMetrics().elidedText(full, Qt::ElideRight, m_albumNameLabel->width()));
}

void AlbumTableViewCell::setAlbum(const QString& name, qint64 count)
{
    // Must be set before layoutRow(), which reads it and replaces the text below with the elided
    // form.
    m_albumNameLabel->setProperty("fullText", name);
    m_albumNameLabel->setText(name);
    m_albumNameLabel->setToolTip(name);
    m_photoCountLabel->setText(QString::number(count));
    layoutRow();
}

bool AlbumTableViewCell::hasThumbnail() const
{
    return !m_thumbnailImageView->pixmap().isNull();
}

void AlbumTableViewCell::configure(const std::optional<photos::PhotoAsset>& cover)
{
    if (!cover || !cover->isValid())
        return;
    // Recorded before the request, so that a callback running during the call would already find
    // its own identifier here.
    m_representedAssetIdentifier = cover->localIdentifier;
    // The pointer turns null when the row is destroyed, so a late image is dropped instead of
    // reaching a dead widget.
    QPointer<AlbumTableViewCell> self(this);
    const QString id = cover->localIdentifier;
    m_imageRequestID = m_photoManager.requestPhoto(
        *cover, 80, true,
        [self, id](const QImage& image, const QVariantMap&, bool) {
            if (!self || image.isNull() || self->m_representedAssetIdentifier != id)
                return;
            self->m_thumbnailImageView->setPixmap(fillSquare(image, kThumb, self->devicePixelRatioF()));
        },
        [](double, const QString&, bool&, const QVariantMap&) {});
}
