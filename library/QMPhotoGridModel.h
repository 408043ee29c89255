#pragma once
// The grid's items: one row per QMAssert of the shown album, in album order,
// and the thumbnails that have arrived for them. Thumbnails are asked of the
// asset manager only for the rows the grid says are on screen, once the
// scrolling pauses, so a fast scroll through a big library queues no work
// for rows the user never stopped at. Requests are never cancelled; an image
// that arrives for an asset no longer in the list is dropped, and one that
// arrives for a listed asset lands on that asset's row wherever it now is.
// Decoding happens on the library's pool; here an arrived image is only
// cropped and scaled to the cell. A thumbnail that never arrives leaves the
// row without one (the cell shows its placeholder colour).

#include "library/QMAssert.h"
#include "library/QMPhotoAssetManager.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QTimer>

class QMPhotoGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ThumbnailRole = Qt::UserRole + 1, IdentifierRole };

    explicit QMPhotoGridModel(std::shared_ptr<photos::PhotoLibrary> library, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setModels(const QList<QMAssertRef>& models);
    // Another library: forgets every thumbnail and asks the new one from now on.
    void setLibrary(std::shared_ptr<photos::PhotoLibrary> library);
    const QList<QMAssertRef>& models() const { return m_models; }
    QMAssertRef record(int row) const;

    // The cells' side in device pixels; thumbnails are kept at this size.
    void setCellPixels(int pixels);
    // The rows now on screen; their missing thumbnails are requested once
    // the range has held still for a moment.
    void setVisibleRows(int first, int last);
    // Requests for the visible rows at once (tests, benchmarks).
    void requestVisibleNow();

    // The width in pixels asked of the library for one cell: twice its points.
    static float requestWidthFor(double sidePoints) { return float(2 * sidePoints); }
    void setRequestWidth(float width) { m_requestWidth = width; }

    int requestsMade() const { return m_requestsMade; }
    bool hasThumbnail(int row) const;

private:
    struct Thumb {
        QPixmap pixmap;
        bool degraded = false;
        int cellPixels = 0;  // the cell size it was cut for (a small photo gives a smaller pixmap)
    };
    void deliver(const QString& identifier, const QImage& image, bool degraded);
    QString identifierAt(int row) const;

    QMPhotoAssetManager m_photoManager;
    QList<QMAssertRef> m_models;
    QHash<QString, int> m_rowOf;
    mutable QCache<QString, Thumb> m_thumbnails;
    QSet<QString> m_requested;
    int m_cellPixels = 120;
    float m_requestWidth = 240;
    int m_firstVisible = 0;
    int m_lastVisible = -1;
    int m_requestsMade = 0;
    QTimer m_settle;
};
