/*
 * Turns the library's albums into a table and hands back the one that is picked. viewDidLoad
 * builds the widgets and ends in loadAlbums, which runs gatherAlbums on a pool thread and queues
 * install back to the application object's thread. install fills m_albums and the table from the
 * same rows in one pass, and the rest leans on that pairing: a table row number is used directly
 * as an index into m_albums.
 */
#include "library/QMAlbumLIstVC.h"

#include "library/AlbumTableViewCell.h"
#include "library/LoadingShimmer.h"
#include "platform/system/WorkPool.h"
#include "platform/ui/NavigationItem.h"
#include "shell/QMResources.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QThreadPool>
#include <QToolButton>

using namespace photos;

// A null library falls back to the shared one. m_photoManager is built from m_library, so
// m_library has to stay declared ahead of it in the class.
QMAlbumLIstVC::QMAlbumLIstVC(std::shared_ptr<PhotoLibrary> library, QWidget* parent)
    : ViewController(parent)
    , m_library(library ? std::move(library) : PhotoLibrary::shared())
    , m_photoManager(m_library)
    , m_loadingView(new QMMainLoadingView)
{
}

// Static and given its library as an argument, so it touches no member of the screen and can go on
// running on the pool after the screen is gone.
QList<QMAlbumLIstVC::Row> QMAlbumLIstVC::gatherAlbums(const std::shared_ptr<PhotoLibrary>& library)
{
    const QMPhotoAssetManager manager(library);
    const auto myPhotoStream = library->fetchAssetCollections(CollectionType::Album, subtype::AlbumMyPhotoStream);
    const auto synced = library->fetchAssetCollections(CollectionType::Album, subtype::AlbumSyncedAlbum);
    const auto cloudShared = library->fetchAssetCollections(CollectionType::Album, subtype::AlbumCloudShared);
    const auto topLevel = library->fetchTopLevelUserCollections();
    const auto smart = library->fetchAssetCollections(CollectionType::SmartAlbum, subtype::Any);

    // The order of these appends is the order of the list: photo stream, smart albums, top-level
    // albums, shared, synced. Only the camera roll is moved afterwards.
    QList<PhotoAssetCollection> candidates;
    candidates << myPhotoStream << smart;
    for (const PhotoAssetCollection& c : topLevel)
        if (c.isAssetCollection())
            candidates << c;
    candidates << cloudShared << synced;

    QList<Row> rows;
    for (const PhotoAssetCollection& c : candidates) {
        const bool cameraRoll = c.subtype == subtype::SmartAlbumUserLibrary;
        // The estimate is an early exit that spares a fetch; the count under the options decides
        // below. An album estimated at 5 whose fetch returns 0 passes here and is dropped there.
        // The camera roll skips both tests, so it is listed even when empty.
        if (c.estimatedAssetCount < 1 && !cameraRoll)
            continue;
        const PhotoFetchOptions options = QMPhotoAssetManager::albumFetchOptions();
        const PhotoFetchResult result = library->fetchAssets(c, options);
        if (result.count() < 1 && !cameraRoll)
            continue;
        if (c.subtype == subtype::SmartAlbumAllHidden || c.subtype == subtype::SmartAlbumRecentlyDeleted)
            continue;
        // The cover comes from a separate fetch without options, so it can be an asset that the
        // album's own records do not include.
        Row row {manager.makeAlbum(result, c, cameraRoll, true, options), library->fetchAssets(c, std::nullopt).lastObject()};
        if (cameraRoll)
            rows.prepend(row);
        else
            rows.append(row);
    }
    return rows;
}

void QMAlbumLIstVC::viewDidLoad()
{
    const QColor text = QMResources::color(QStringLiteral("mainText")).value_or(Qt::white);
    m_cancelBtn = NavigationItem::makeButton(QIcon(), QMResources::localizedString("navi_cancel"));
    // Appended to the sheet makeButton gave the button, so the rules already in it stay.
    m_cancelBtn->setStyleSheet(m_cancelBtn->styleSheet()
                               + QStringLiteral(" QToolButton { color: %1; }").arg(text.name()));
    connect(m_cancelBtn, &QToolButton::clicked, this, &QMAlbumLIstVC::leftButtonTapped);
    navigationItem()->setLeftItem(m_cancelBtn);
    navigationItem()->setTitle(QMResources::localizedString("album_list_title"));

    m_tableView = new QListWidget(this);
    m_tableView->setObjectName(QStringLiteral("albumTable"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setUniformItemSizes(true);
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setStyleSheet(QStringLiteral("QListWidget { background: black; outline: none; }"
                                              "QListWidget::item { border-bottom: 1px solid #1F1F1F; }"
                                              "QListWidget::item:selected, QListWidget::item:hover { background: #1C1C1E; }"));
    m_tableView->viewport()->setCursor(Qt::PointingHandCursor);
    connect(m_tableView, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { didSelectRow(m_tableView->row(item)); });
    connect(m_tableView, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { didSelectRow(m_tableView->row(item)); });

    m_loadingView->setParent(this);
    m_loadingView->resize(180, 180);
    // setParent leaves a widget hidden, hence the explicit show.
    m_loadingView->show();
    // Called by hand so that the placeholder is in position before loadAlbums covers it.
    viewDidLayoutSubviews();
    loadAlbums();
}

void QMAlbumLIstVC::viewDidLayoutSubviews()
{
    if (m_tableView)
        m_tableView->setGeometry(rect());
    // 90 is half the placeholder's 180 points, and the further 40 lifts it above the middle: in a
    // 400 x 800 view it lands at (110, 270), with its centre at y 360.
    m_loadingView->move(width() / 2 - 90, height() / 2 - 40 - 90);
    m_loadingView->raise();
}

void QMAlbumLIstVC::loadAlbums()
{
    LoadingShimmer::shared().startCovering(m_loadingView);
    // The job carries a guarded pointer and its own share of the library, so it does not need the
    // screen to stay alive. The pointer is tested inside the queued call, on the thread where
    // widgets live and are deleted; tested on the pool thread, the screen could vanish between the
    // test and the use.
    QPointer<QMAlbumLIstVC> self(this);
    const std::shared_ptr<PhotoLibrary> library = m_library;
    WorkPool::shared().start(
        [self, library] {
            QList<Row> rows = gatherAlbums(library);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [self, rows = std::move(rows)] {
                    if (self)
                        self->install(rows);
                },
                Qt::QueuedConnection);
        },
        1);
}

void QMAlbumLIstVC::install(const QList<Row>& rows)
{
    // Cleared and refilled together, since didSelectRow looks up m_albums by table row.
    m_albums.clear();
    m_tableView->clear();
    for (const Row& row : rows) {
        m_albums.append(row.album);
        auto* item = new QListWidgetItem(m_tableView);
        item->setSizeHint(QSize(0, AlbumTableViewCell::kRowHeight));
        auto* cell = new AlbumTableViewCell(m_library);
        cell->setAlbum(row.album->name.value_or(QString()), row.album->count.value_or(0));
        m_tableView->setItemWidget(item, cell);
        cell->configure(row.cover);
    }
    LoadingShimmer::shared().stopCovering(m_loadingView);
    m_loadingView->hide();
    m_loaded = true;
    if (m_tableView->count() > 0) {
        // NoUpdate makes the first row current without selecting it: the arrow keys and Enter
        // start there, yet nothing looks chosen.
        m_tableView->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        m_tableView->setFocus();
    }
}

AlbumTableViewCell* QMAlbumLIstVC::cellAt(int row) const
{
    // Gives null before the table exists and for a row outside it, so callers have to check the
    // result.
    if (!m_tableView || row < 0 || row >= m_tableView->count())
        return nullptr;
    return qobject_cast<AlbumTableViewCell*>(m_tableView->itemWidget(m_tableView->item(row)));
}

void QMAlbumLIstVC::leftButtonTapped()
{
    dismiss(true);
}

void QMAlbumLIstVC::didSelectRow(int row)
{
    // A double click is a click and an activation: one choice only.
    if (m_chosen || row < 0 || row >= m_albums.size())
        return;
    // Set before the callback runs, so a second signal that arrives during albumSelected is turned
    // away.
    m_chosen = true;
    m_tableView->clearSelection();
    // A copy of the shared pointer, which keeps the album alive through the callback whatever
    // happens to m_albums.
    const QMAlbumRef album = m_albums.at(row);
    // Dismissing deletes this screen once its slide ends; the choice is made first.
    if (albumSelected)
        albumSelected(album);
    dismiss(true);
}

void QMAlbumLIstVC::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        leftButtonTapped();
        return;
    }
    ViewController::keyPressEvent(event);
}
