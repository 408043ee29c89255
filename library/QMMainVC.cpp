/*
 * Drives the photo grid screen through a chain of asynchronous answers: the access check yields a
 * status, the status starts the camera-roll load, and the loaded album fills the grid, the title
 * and the empty panel. Answers about access and the camera roll carry the library generation they
 * were asked under and are dropped once switchLibrary has raised it. The shown album is held
 * twice, once for the main thread and once under a mutex for the change callback. Status, loading
 * flag, models and request view must be up to date before updateEmptyState runs, because it
 * derives the panel from them.
 */
#include "library/QMMainVC.h"

#include "edit/QMEditVC.h"
#include "engine/Log.h"
#include "library/LoadingShimmer.h"
#include "library/QMAlbumLIstVC.h"
#include "library/QMAuthReqView.h"
#include "library/QMAuthTipView.h"
#include "library/QMLibraryEmptyView.h"
#include "library/QMMainLoadingView.h"
#include "library/QMMainPhotoListCell.h"
#include "library/QMPhotoGridModel.h"
#include "library/QMPhotoGridView.h"
#include "library/QMReviewPrompt.h"
#include "platform/photos/FolderPhotoLibrary.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/EdgePin.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowLookup.h"
#include "shell/QMResources.h"
#include "shell/QMSettingVC.h"
#include "shell/QMUtils.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

using namespace photos;

const QString QMMainVC::kReviewPopShowedKey = QStringLiteral("reviewPopShowed");

namespace {

// Sets only the asset; didSelectItem supplies the library and the user defaults afterwards. The
// record must not be null, which didSelectItem checks before it calls the factory.
ViewController* makeEditScreen(const QMAssertRef& record)
{
    auto* edit = new QMEditVC;
    edit->asset = record->asset;
    return edit;
}

// One factory is shared by all instances of the screen. It is built on first use, so it doesn't
// depend on the order in which static objects are initialised.
QMMainVC::EditScreenFactory& editFactory()
{
    static QMMainVC::EditScreenFactory factory = makeEditScreen;
    return factory;
}

// The panel keeps a readable line length on a wide window.
constexpr int kTipMaxWidth = 600;

QString defaultChooseFolder(QWidget* parent, const QString& current)
{
    //% "Choose a Photo Folder"
    return QFileDialog::getExistingDirectory(parent, qtTrId("library_choose_folder_title"), current);
}

std::shared_ptr<PhotoLibrary> defaultOpenLibrary(const QString& folder)
{
    QSettings().setValue(QLatin1String(FolderPhotoLibrary::kRootSetting), folder);
    auto library = std::make_shared<FolderPhotoLibrary>(
        FolderPhotoLibrary::Config::standard({QStringLiteral("--library"), folder}));
    library->startInitialScan();
    PhotoLibrary::setShared(library);
    return library;
}

}  // namespace

void QMMainVC::setEditScreenFactory(EditScreenFactory factory)
{
    // An empty std::function throws when called, so the default takes its place here.
    editFactory() = factory ? std::move(factory) : QMMainVC::EditScreenFactory(makeEditScreen);
}

// Members are initialised in the order the header declares them, so m_library is ready for
// m_photoManager and m_observedLibrary. The parameter may have been moved from by then, which is
// why those two read the member. The grid, its model and the empty panel stay null until
// viewDidLoad.
QMMainVC::QMMainVC(std::shared_ptr<PhotoLibrary> library, QWidget* parent)
    : ViewController(parent)
    , m_library(library ? std::move(library) : PhotoLibrary::shared())
    , m_titleNameBtn(new QPushButton(this))
    , m_photoManager(m_library)
    , m_authTipView(new QMAuthTipView(this))
    , m_loadingView(new QMMainLoadingView(this))
    , m_defaults(&UserDefaults::shared())
    , m_folderChooser(defaultChooseFolder)
    , m_libraryOpener(defaultOpenLibrary)
    , m_observedLibrary(m_library)
{
    m_titleNameBtn->hide();
    m_authTipView->hide();
    m_loadingView->hide();
}

QMMainVC::~QMMainVC()
{
    // The library calls observers from its own thread; after this returns no
    // call is in flight and none will come.
    m_library->unregisterChangeObserver(this);
    // The request view is normally a child of the window, not of this screen, and would outlive
    // it. The QPointer is null if the window has already destroyed the view.
    if (m_authView)
        delete m_authView.data();
    // A tip view with a parent is destroyed by that parent; only a parentless one has to be
    // deleted here.
    if (m_authTipView && !m_authTipView->parent())
        delete m_authTipView.data();
}

// Builds the widgets first and starts the access check last, because its answers reach the grid,
// the empty panel and the loading view.
void QMMainVC::viewDidLoad()
{
    m_settingBtn = NavigationItem::makeButton(QMResources::image(QStringLiteral("navi_setting")),
                                              QMResources::localizedString("setting_title"));
    m_settingBtn->setObjectName(QStringLiteral("settingBtn"));
    connect(m_settingBtn, &QToolButton::clicked, this, &QMMainVC::settingBtnTapped);
    navigationItem()->setRightItem(m_settingBtn);

    const QColor text = QMResources::color(QStringLiteral("mainText")).value_or(Qt::white);
    m_titleNameBtn->setObjectName(QStringLiteral("titleNameBtn"));
    m_titleNameBtn->setFlat(true);
    m_titleNameBtn->setCursor(Qt::PointingHandCursor);
    // The hover colour divides the brightness by 1.3: with the white fallback, each channel falls
    // from 255 to about 196.
    m_titleNameBtn->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 17px; border: none;"
                                                 " background: transparent; padding: 2px 6px; }"
                                                 "QPushButton:hover { color: %2; }")
                                      .arg(text.name(), text.darker(130).name()));
    setTitleText(QMResources::localizedString("top_loading_text"));
    connect(m_titleNameBtn, &QPushButton::clicked, this, &QMMainVC::titleNameBtnTapped);
    navigationItem()->setTitleView(m_titleNameBtn);

    m_gridModel = new QMPhotoGridModel(m_library, this);
    m_collectionView = new QMPhotoGridView(this);
    m_collectionView->setObjectName(QStringLiteral("photoGrid"));
    m_collectionView->setPad(QMUtils::isPad());
    m_cellDelegate = new QMMainPhotoListCell(m_collectionView);
    m_collectionView->setItemDelegate(m_cellDelegate);
    m_collectionView->setModel(m_gridModel);
    QPalette pal = m_collectionView->palette();
    pal.setColor(QPalette::Base, Qt::black);
    m_collectionView->setPalette(pal);
    // The row is used as a position in m_models, so the grid model has to keep the order of the
    // list it is given.
    connect(m_collectionView, &QMPhotoGridView::openRequested, this,
            [this](const QModelIndex& index) { didSelectItem(index.row()); });
    m_collectionView->show();

    m_emptyView = new QMLibraryEmptyView(this);
    m_emptyView->hide();

    m_loadingView->resize(180, 180);
    m_loadingView->show();
    m_loadingView->raise();
    // Places the widgets just made; any earlier layout pass returned at once because the grid did
    // not exist yet.
    viewDidLayoutSubviews();
    checkAccess();
}

void QMMainVC::viewDidLayoutSubviews()
{
    if (!m_collectionView)
        return;
    m_collectionView->setGeometry(rect());
    m_emptyView->setGeometry(rect());
    // The loading view is 180 by 180, so 90 is half its side, and it sits 40 above the middle: on
    // an 800 by 600 screen its corner goes to (310, 170).
    m_loadingView->move(width() / 2 - 90, height() / 2 - 40 - 90);
    if (m_authTipView && m_authTipView->parent() == this) {
        // Leaves 10 at each side until the maximum applies: at a width of 400 the panel is 380
        // wide and starts at 10, at 800 it is 600 wide and starts at 100.
        const int w = std::min(width() - 20, kTipMaxWidth);
        const int h = m_authTipView->heightForWidth(w);
        m_authTipView->setGeometry((width() - w) / 2, height() - h - 10, w, h);
    }
}

// ---- access -----------------------------------------------------------------

int QMMainVC::readWriteStatus() const
{
    return int(m_library->authorizationStatus(AccessLevel::ReadWrite));
}

// A status other than 0 is already decided, yet access is still requested so that the answer takes
// the usual route through handleAuthorizationStatus. Status 0 brings up the explanation first, and
// the question is put only when the user acts on it.
void QMMainVC::checkAccess()
{
    const int status = int(m_library->authorizationStatus());
    QPointer<QMMainVC> self(this);
    const quint64 generation = m_libraryGeneration;
    // The QPointer covers a screen destroyed before the answer, the generation a screen that has
    // moved to another library: an answer asked for under generation 2 is ignored once the counter
    // is at 3.
    auto handle = [self, generation](int answer) {
        if (self && self->m_libraryGeneration == generation)
            self->handleAuthorizationStatus(answer);
    };
    if (status != 0) {
        m_photoManager.requestPhotoAccess(handle);
        return;
    }
    showAuthRequestView();
}

// The view belongs to its host widget; m_authView only watches it. While it is set,
// updateEmptyState keeps the empty panel hidden and albumLoaded leaves the keyboard focus alone.
void QMMainVC::showAuthRequestView()
{
    // The window this screen is in: the request covers its navigation bar too.
    QWidget* host = window() != this ? window() : WindowLookup::keyWindow();
    if (!host)
        host = this;
    auto* view = new QMAuthReqView(host);
    view->setObjectName(QStringLiteral("authReqView"));
    m_authView = view;
    EdgePin::pin(view);
    view->show();
    view->raise();
    view->setFocus();

    QPointer<QMMainVC> self(this);
    const quint64 generation = m_libraryGeneration;
    auto handle = [self, generation](int answer) {
        if (self && self->m_libraryGeneration == generation)
            self->handleAuthorizationStatus(answer);
    };
    // The view stays up while the question is open; handleAuthorizationStatus arranges its removal
    // when the answer is 2, 3 or 4.
    view->photoAuthAction = [self, handle] {
        if (self)
            self->m_photoManager.requestPhotoAccess(handle);
    };
    view->closeAction = [self, handle] {
        if (!self)
            return;
        self->removeAuthView();
        // Closing the explanation still leads to the question itself.
        if (int(self->m_library->authorizationStatus()) == 0)
            self->m_photoManager.requestPhotoAccess(handle);
    };
}

void QMMainVC::removeAuthView()
{
    if (!m_authView)
        return;
    QMAuthReqView* view = m_authView;
    // Cleared before the view is really gone, so the rest of the screen counts it as closed from
    // here on.
    m_authView = nullptr;
    view->hide();
    // This can run from inside the view's own closeAction, so deleting at once would destroy the
    // closure while it is still executing.
    view->deleteLater();
    if (m_collectionView)
        m_collectionView->setFocus();
}

// Waits for a later turn of the event loop and then asks the library again: if the status is 0 by
// then, the view stays. The empty panel is updated after the removal because it is held back as
// long as m_authView is set.
void QMMainVC::scheduleAuthViewRemoval()
{
    QPointer<QMMainVC> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || int(self->m_library->authorizationStatus()) == 0)
            return;
        self->removeAuthView();
        self->updateEmptyState();
    });
}

// Status 3 is full access, 4 limited, 2 denied, 1 restricted and 0 undecided. The value is stored
// first because updateEmptyState chooses by it, both at the end here and inside albumLoaded.
void QMMainVC::handleAuthorizationStatus(int status)
{
    m_status = status;
    switch (status) {
    case 3:
    case 4:
        if (m_authView) {
            m_authView->showAccessGranted();
            scheduleAuthViewRemoval();
        }
        // A change reported before the album has arrived does nothing, since photoLibraryDidChange
        // returns while m_observedAlbum is null.
        m_library->registerChangeObserver(this);
        loadPhotos();
        if (status == 4)
            showTipView(4);
        break;
    case 2:
        if (m_authView)
            scheduleAuthViewRemoval();
        showTipView(2);
        break;
    default:
        // Restricted, or still undecided: a request view stays until closed.
        break;
    }
    updateEmptyState();
}

// Makes the tip view again if it has been destroyed and takes it back as a child if its parent is
// another one. setParent hides a widget, so show has to follow it.
void QMMainVC::showTipView(int status)
{
    if (!m_authTipView)
        m_authTipView = new QMAuthTipView(this);
    if (m_authTipView->parent() != this)
        m_authTipView->setParent(this);
    m_authTipView->updateForStatus(status);
    QPointer<QMMainVC> self(this);
    m_authTipView->photoAuthBtnClicked = [self](int value) {
        if (self)
            self->tipButtonClicked(value);
    };
    m_authTipView->show();
    m_authTipView->raise();
    // The layout works out the panel's height, so it has to run again after the content changed.
    viewDidLayoutSubviews();
}

void QMMainVC::tipButtonClicked(int value)
{
    if (value == 1)
        openAccessSettings();
    else
        m_library->presentLimitedLibraryPicker(this);
}

// Lets the user decide about access again. The earlier status is kept for comparison: 4 before and
// 4 after leaves the grid as it is, 2 before and 3 after starts over.
void QMMainVC::openAccessSettings()
{
    QPointer<QMMainVC> self(this);
    const quint64 generation = m_libraryGeneration;
    const int before = readWriteStatus();
    m_library->reconsiderAuthorization(this, [self, generation, before](AuthorizationStatus answer) {
        if (!self || self->m_libraryGeneration != generation || int(answer) == before)
            return;
        // A new decision: the grid starts over with what it now may show.
        if (self->m_authTipView)
            self->m_authTipView->hide();
        // With the album cleared, a refresh still queued by photoLibraryDidChange no longer
        // matches m_currentAlbum and is dropped.
        self->setCurrentAlbum(nullptr);
        self->setModels(std::nullopt);
        self->setTitleText(QMResources::localizedString("top_loading_text"));
        self->handleAuthorizationStatus(int(answer));
    });
}

// ---- photos -----------------------------------------------------------------

void QMMainVC::loadPhotos()
{
    // Set before the request, because loadCameraRollAlbum can answer before it returns when there
    // is no access; setting it later would overwrite the reset in albumLoaded.
    m_loading = true;
    m_loadingView->show();
    m_loadingView->raise();
    LoadingShimmer::shared().startCovering(m_loadingView);
    QPointer<QMMainVC> self(this);
    const quint64 generation = m_libraryGeneration;
    m_photoManager.loadCameraRollAlbum([self, generation](QMAlbumRef album) {
        if (self && self->m_libraryGeneration == generation)
            self->albumLoaded(album);
    });
}

// Ends the wait begun by loadPhotos. A null album means that no camera roll was found or access
// was missing; the grid is then emptied and the title falls back to the default name.
void QMMainVC::albumLoaded(const QMAlbumRef& album)
{
    setCurrentAlbum(album);
    setModels(album ? album->models : std::nullopt);
    if (m_collectionView)
        m_collectionView->scrollToTop();
    LoadingShimmer::shared().stopCovering(m_loadingView);
    m_loadingView->hide();
    // Has to come before updateEmptyState, which doesn't report an empty library while loading.
    m_loading = false;
    setAlbumTitle(album);
    updateEmptyState();
    if (m_collectionView && !m_authView)
        m_collectionView->setFocus();
}

// Null leaves the shown album in place, unlike in albumLoaded, where it empties the grid.
void QMMainVC::albumSelected(const QMAlbumRef& album)
{
    if (!album)
        return;
    setCurrentAlbum(album);
    setModels(album->models);
    if (m_collectionView)
        m_collectionView->scrollToTop();
    setAlbumTitle(album);
    updateEmptyState();
}

// The main thread reads m_currentAlbum without a lock; the copy under the mutex is for the
// library's thread. Both must name the same album, or refreshes started from the copy would be
// dropped as outdated.
void QMMainVC::setCurrentAlbum(const QMAlbumRef& album)
{
    m_currentAlbum = album;
    QMutexLocker lock(&m_observedMutex);
    m_observedAlbum = album;
}

// m_models keeps "no list" apart from an empty list, while the grid model gets an empty list for
// both.
void QMMainVC::setModels(const std::optional<QList<QMAssertRef>>& models)
{
    m_models = models;
    if (m_gridModel)
        m_gridModel->setModels(models.value_or(QList<QMAssertRef>()));
}

void QMMainVC::setAlbumTitle(const QMAlbumRef& album)
{
    // A missing album, a missing name and an empty name all end in the default; an album named
    // Pets is shown as "Pets ▼".
    QString name = album && album->name ? *album->name : QString();
    if (name.isEmpty())
        //% "Default"
        name = qtTrId("album_default_name");
    setTitleText(QStringLiteral("%1 ▼").arg(name));
}

void QMMainVC::setTitleText(const QString& text)
{
    m_titleNameBtn->setText(text);
    m_titleNameBtn->adjustSize();
}

// Copies the two shared pointers under the lock and releases it before fetching, so
// setCurrentAlbum on the main thread needn't wait for the fetch, and both objects stay alive if
// the screen switches meanwhile.
void QMMainVC::photoLibraryDidChange(const PhotoChange& change)
{
    QMAlbumRef album;
    std::shared_ptr<PhotoLibrary> library;
    {
        QMutexLocker lock(&m_observedMutex);
        album = m_observedAlbum;
        library = m_observedLibrary;
    }
    if (!album || !album->result || !library)
        return;
    const auto details = change.changeDetailsForFetchResult(*album->result);
    if (!details)
        return;
    // Without incremental changes the album is refreshed only under limited access. With them the
    // status isn't even asked for, since the condition stops at its first half.
    if (!details->hasIncrementalChanges() && library->authorizationStatus(AccessLevel::ReadWrite) != AuthorizationStatus::Limited)
        return;
    // The shown album is read on the main thread meanwhile: refresh a copy
    // and swap it in there rather than changing the shared one here.
    auto fresh = std::make_shared<QMAlbum>(*album);
    QMPhotoAssetManager(library).refreshAlbum(fresh);
    QPointer<QMMainVC> self(this);
    // The comparison with m_currentAlbum has to be made on the main thread, where that member is
    // changed. If the user has picked another album since, the refreshed copy is dropped.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, album, fresh] {
            if (!self || self->m_currentAlbum != album)
                return;
            self->setCurrentAlbum(fresh);
            self->setModels(fresh->models);
            self->updateEmptyState();
        },
        Qt::QueuedConnection);
}

// ---- empty, missing or undecided library ----------------------------------------

QString QMMainVC::libraryFolder() const
{
    // Only a folder library has a path to show; for another kind the result is empty.
    if (auto* folder = dynamic_cast<FolderPhotoLibrary*>(m_library.get()))
        return folder->root();
    return {};
}

// The branches are tried in order and at most one fills the panel. Status 2 and the initial -1
// match none, so the panel is hidden. Status 3 with no models shows the "library_empty_title" text
// once loading is over, but nothing before that.
void QMMainVC::updateEmptyState()
{
    if (!m_emptyView)
        return;
    const QString folder = libraryFolder();
    bool show = false;
    if (m_authView) {
        show = false;
    } else if (m_status == 1) {
        //% "The photo folder can't be opened"
        //% "“%1” is missing or Quillmo is not allowed to read it. Choose another folder to see your photos."
        //% "Choose Folder…"
        m_emptyView->setContent(qtTrId("library_missing_title"), qtTrId("library_missing_detail").arg(folder),
                                qtTrId("library_choose_folder"));
        m_emptyView->actionTapped = [this] { chooseLibraryFolder(); };
        show = true;
    } else if (m_status == 0) {
        //% "Quillmo needs access to your photos"
        //% "Allow access to the photos in “%1” to open and edit them."
        //% "Allow Access…"
        m_emptyView->setContent(qtTrId("library_access_needed"), qtTrId("library_access_detail").arg(folder),
                                qtTrId("library_allow_access"));
        QPointer<QMMainVC> self(this);
        m_emptyView->actionTapped = [self] {
            if (!self)
                return;
            // Read at the tap rather than when the panel was filled, so the answer is matched with
            // the library in use when the user asked.
            const quint64 generation = self->m_libraryGeneration;
            self->m_photoManager.requestPhotoAccess([self, generation](int answer) {
                if (self && self->m_libraryGeneration == generation)
                    self->handleAuthorizationStatus(answer);
            });
        };
        show = true;
    } else if ((m_status == 3 || m_status == 4) && !m_loading && (!m_models || m_models->isEmpty())) {
        //% "No photos here yet"
        //% "Add photos to “%1”, or choose another folder."
        m_emptyView->setContent(qtTrId("library_empty_title"), qtTrId("library_empty_detail").arg(folder),
                                qtTrId("library_choose_folder"));
        m_emptyView->actionTapped = [this] { chooseLibraryFolder(); };
        show = true;
    }
    m_emptyView->setVisible(show);
    if (show) {
        // The panel speaks for the empty grid; the placeholder would sit under its text.
        LoadingShimmer::shared().stopCovering(m_loadingView);
        m_loadingView->hide();
        m_emptyView->raise();
        if (m_authTipView && m_authTipView->parent() == this)
            m_authTipView->raise();
    }
}

// A cancelled dialog gives an empty folder and an opener may give null; either way the current
// library stays.
void QMMainVC::chooseLibraryFolder()
{
    if (!m_folderChooser || !m_libraryOpener)
        return;
    const QString folder = m_folderChooser(this, libraryFolder());
    if (folder.isEmpty())
        return;
    std::shared_ptr<PhotoLibrary> library = m_libraryOpener(folder);
    if (library)
        switchLibrary(std::move(library));
}

void QMMainVC::switchLibrary(std::shared_ptr<PhotoLibrary> library)
{
    if (!library || library == m_library)
        return;
    // Has to happen while m_library still names the old library, which would otherwise go on
    // reporting to this screen.
    m_library->unregisterChangeObserver(this);
    // Raised before the new library is asked for anything, so outstanding answers about the old
    // one can be told apart.
    ++m_libraryGeneration;
    m_library = std::move(library);
    m_photoManager = QMPhotoAssetManager(m_library);
    {
        // Library and album change under one lock; otherwise the callback could pair the old album
        // with the new library.
        QMutexLocker lock(&m_observedMutex);
        m_observedLibrary = m_library;
        m_observedAlbum = nullptr;
    }
    removeAuthView();
    if (m_authTipView)
        m_authTipView->hide();
    m_currentAlbum = nullptr;
    m_models.reset();
    if (m_gridModel)
        m_gridModel->setLibrary(m_library);
    // No answer yet: -1 keeps the empty panel hidden until the access check of the new library
    // reports.
    m_status = -1;
    m_loading = false;
    setTitleText(QMResources::localizedString("top_loading_text"));
    LoadingShimmer::shared().stopCovering(m_loadingView);
    m_loadingView->show();
    m_emptyView->hide();
    if (isViewLoaded())
        checkAccess();
}

// ---- actions ----------------------------------------------------------------

void QMMainVC::settingBtnTapped()
{
    present(new QMSettingVC, true);
}

void QMMainVC::titleNameBtnTapped()
{
    auto* list = new QMAlbumLIstVC(m_library);
    QPointer<QMMainVC> self(this);
    list->albumSelected = [self](QMAlbumRef album) {
        if (self)
            self->albumSelected(album);
    };
    present(list, true);
}

// The navigation controller is checked before the factory is called, so no edit screen is made
// that nothing would take over. A row outside the current list is ignored.
void QMMainVC::didSelectItem(int row)
{
    if (!m_models || row < 0 || row >= m_models->size())
        return;
    const QMAssertRef record = m_models->at(row);
    NavigationController* nav = navigationController();
    if (!nav || !record || !record->asset)
        return;
    ViewController* edit = editFactory() ? editFactory()(record) : nullptr;
    if (!edit) {
        qmLog(QStringLiteral("The edit screen is not available."));
        return;
    }
    // The edit screen works on this screen's library and settings, which
    // need not be the process-wide ones.
    if (auto* editVC = qobject_cast<QMEditVC*>(edit)) {
        editVC->setLibrary(m_library);
        editVC->setUserDefaults(m_defaults);
    }
    nav->pushViewController(edit, true);
}

void QMMainVC::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (!m_defaults || m_defaults->integerForKey(QMEditVC::kSaveCountKey) < 1)
        return;
    if (m_defaults->boolForKey(kReviewPopShowedKey))
        return;
    QWidget* w = window();
    if (!w || !w->isVisible())
        return;
    // The flag is set only when the prompt reports that it was shown; otherwise the next
    // appearance tries again.
    if (QMReviewPrompt::show(this))
        m_defaults->setBool(kReviewPopShowedKey, true);
}
