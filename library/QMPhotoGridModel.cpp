#include "library/QMPhotoGridModel.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

// About 400 thumbnails of 256 pixels: several screens' worth on any window.
constexpr int kCacheKiB = 100 * 1024;
// Scrolling that pauses this long counts as looking at the rows.
constexpr int kSettleMs = 40;

// The centre square of `image`, scaled to `pixels` (aspect fill).
QPixmap cellPixmap(const QImage& image, int pixels)
{
    const int side = std::min(image.width(), image.height());
    const QRect square((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    // Exactly the cell's size, even from a smaller photo: painting is then a plain copy.
    QImage cut = image.copy(square);
    if (side != pixels)
        cut = cut.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    cut.setDevicePixelRatio(1);
    return QPixmap::fromImage(std::move(cut));
}

}  // namespace

QMPhotoGridModel::QMPhotoGridModel(std::shared_ptr<photos::PhotoLibrary> library, QObject* parent)
    : QAbstractListModel(parent)
    , m_photoManager(std::move(library))
    , m_thumbnails(kCacheKiB)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &QMPhotoGridModel::requestVisibleNow);
}

int QMPhotoGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_models.size());
}

QString QMPhotoGridModel::identifierAt(int row) const
{
    const QMAssertRef r = record(row);
    return r && r->asset ? r->asset->localIdentifier : QString();
}

QVariant QMPhotoGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_models.size())
        return {};
    switch (role) {
    case ThumbnailRole: {
        const Thumb* t = m_thumbnails.object(identifierAt(index.row()));
        return t ? QVariant(t->pixmap) : QVariant();
    }
    case IdentifierRole:
        return identifierAt(index.row());
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        const QMAssertRef r = record(index.row());
        return r && r->asset ? r->asset->nativePath.isEmpty() ? r->asset->localIdentifier
                                                              : QString::fromLocal8Bit(r->asset->nativePath)
                             : QVariant();
    }
    default:
        return {};
    }
}

QMAssertRef QMPhotoGridModel::record(int row) const
{
    return row >= 0 && row < m_models.size() ? m_models.at(row) : nullptr;
}

bool QMPhotoGridModel::hasThumbnail(int row) const
{
    return m_thumbnails.contains(identifierAt(row));
}

void QMPhotoGridModel::setModels(const QList<QMAssertRef>& models)
{
    beginResetModel();
    m_models = models;
    m_rowOf.clear();
    m_rowOf.reserve(models.size());
    for (int i = 0; i < m_models.size(); ++i) {
        const QString id = identifierAt(i);
        if (!id.isEmpty() && !m_rowOf.contains(id))
            m_rowOf.insert(id, i);
    }
    // A changed file keeps its identifier; ask again so its new look shows.
    m_requested.clear();
    endResetModel();
}

void QMPhotoGridModel::setLibrary(std::shared_ptr<photos::PhotoLibrary> library)
{
    m_photoManager = QMPhotoAssetManager(std::move(library));
    m_thumbnails.clear();
    m_requested.clear();
    setModels({});
}

void QMPhotoGridModel::setCellPixels(int pixels)
{
    pixels = std::max(1, pixels);
    if (pixels == m_cellPixels)
        return;
    m_cellPixels = pixels;
    // Kept thumbnails were cut for the old size; the cells scale them until
    // fresh ones arrive.
    m_requested.clear();
}

void QMPhotoGridModel::setVisibleRows(int first, int last)
{
    if (first == m_firstVisible && last == m_lastVisible)
        return;
    m_firstVisible = first;
    m_lastVisible = last;
    m_settle.start();
}

void QMPhotoGridModel::requestVisibleNow()
{
    m_settle.stop();
    const int last = std::min<int>(m_lastVisible, int(m_models.size()) - 1);
    for (int row = std::max(0, m_firstVisible); row <= last; ++row) {
        const QMAssertRef r = m_models.at(row);
        if (!r || !r->asset)
            continue;
        const photos::PhotoAsset asset = *r->asset;
        const QString id = asset.localIdentifier;
        if (m_requested.contains(id))
            continue;
        const Thumb* have = m_thumbnails.object(id);
        if (have && !have->degraded && have->cellPixels == m_cellPixels)
            continue;
        m_requested.insert(id);
        ++m_requestsMade;
        QPointer<QMPhotoGridModel> self(this);
        m_photoManager.requestPhoto(
            asset, m_requestWidth, true,
            [self, id](const QImage& image, const QVariantMap&, bool degraded) {
                if (self)
                    self->deliver(id, image, degraded);
            },
            [](double, const QString&, bool&, const QVariantMap&) {});
    }
}

void QMPhotoGridModel::deliver(const QString& identifier, const QImage& image, bool degraded)
{
    if (image.isNull())
        return;
    // A final image ends the request; once evicted the thumbnail may be asked again.
    if (!degraded)
        m_requested.remove(identifier);
    const auto row = m_rowOf.constFind(identifier);
    // The asset left the list while its image was on the way.
    if (row == m_rowOf.cend())
        return;
    const Thumb* have = m_thumbnails.object(identifier);
    if (degraded && have && !have->degraded)
        return;
    auto* thumb = new Thumb {cellPixmap(image, m_cellPixels), degraded, m_cellPixels};
    const int cost = std::max<qint64>(1, qint64(thumb->pixmap.width()) * thumb->pixmap.height() * 4 / 1024);
    m_thumbnails.insert(identifier, thumb, cost);
    const QModelIndex at = index(*row);
    emit dataChanged(at, at, {ThumbnailRole});
}
