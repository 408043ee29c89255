#pragma once
// The root screen: the photos of the current album as a grid of square
// thumbnails, newest first, starting with the camera roll. The title button
// names the album and opens the album list; the settings button opens the
// settings. A click (or Enter) on a photo pushes the edit screen for it.
//
// It also runs the photo-access flow, once, when its view is built: access
// never decided puts the request view over the window; authorized or limited
// loads the camera roll behind the shimmering placeholder; limited or denied
// adds the tip view at the bottom. A library change refreshes the grid. After
// the first successful save the grid asks once per installation for a rating
// (our own prompt). When there is nothing to show (an empty or missing
// library folder, or access still open) it says so and offers to choose
// another folder or to ask for access.
//
// Threads: everything on the main thread except photoLibraryDidChange, which
// refreshes on the library's thread and hands the records to the main thread.

#include "library/QMAlbum.h"
#include "library/QMAuthReqView.h"
#include "library/QMAuthTipView.h"
#include "library/QMPhotoAssetManager.h"
#include "platform/photos/PhotoLibraryChangeObserver.h"
#include "platform/ui/ViewController.h"

#include <QMutex>
#include <QPointer>

#include <functional>
#include <memory>

class QMLibraryEmptyView;
class QMMainLoadingView;
class QMMainPhotoListCell;
class QMPhotoGridModel;
class QMPhotoGridView;
class QPushButton;
class QToolButton;
class UserDefaults;

class QMMainVC : public ViewController, public photos::PhotoLibraryChangeObserver {
    Q_OBJECT
public:
    // The flag it sets in the user defaults once the rating was asked for
    // (the count of successful saves it reads is the edit screen's).
    static const QString kReviewPopShowedKey;

    // Makes the edit screen for a record (by default a QMEditVC on this
    // screen's library and user defaults); an empty factory restores that.
    // A factory may answer nullptr: nothing opens.
    using EditScreenFactory = std::function<ViewController*(const QMAssertRef& record)>;
    static void setEditScreenFactory(EditScreenFactory factory);

    // Choosing another library folder: the folder dialog and the opening of
    // a library on the chosen folder (by default stored as the library root
    // and made the process-wide library).
    using FolderChooser = std::function<QString(QWidget* parent, const QString& current)>;
    using LibraryOpener = std::function<std::shared_ptr<photos::PhotoLibrary>(const QString& folder)>;

    explicit QMMainVC(std::shared_ptr<photos::PhotoLibrary> library = nullptr, QWidget* parent = nullptr);
    ~QMMainVC() override;

    void setUserDefaults(UserDefaults* defaults) { m_defaults = defaults; }
    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }
    void setLibraryOpener(LibraryOpener opener) { m_libraryOpener = std::move(opener); }

    QMAlbumRef currentAlbum() const { return m_currentAlbum; }
    const std::optional<QList<QMAssertRef>>& models() const { return m_models; }
    QMPhotoGridView* collectionView() const { return m_collectionView; }
    QMPhotoGridModel* gridModel() const { return m_gridModel; }
    QPushButton* titleNameBtn() const { return m_titleNameBtn; }
    QToolButton* settingBtn() const { return m_settingBtn; }
    QMAuthReqView* authView() const { return m_authView; }
    QMAuthTipView* authTipView() const { return m_authTipView; }
    QMMainLoadingView* loadingView() const { return m_loadingView; }
    QMLibraryEmptyView* emptyView() const { return m_emptyView; }
    std::shared_ptr<photos::PhotoLibrary> library() const { return m_library; }

    void settingBtnTapped();
    void titleNameBtnTapped();
    void didSelectItem(int row);
    void handleAuthorizationStatus(int status);
    void albumLoaded(const QMAlbumRef& album);
    void albumSelected(const QMAlbumRef& album);
    // Asks for another library folder and switches to it.
    void chooseLibraryFolder();
    // Shows `library` from scratch, running the access check again.
    void switchLibrary(std::shared_ptr<photos::PhotoLibrary> library);

    void photoLibraryDidChange(const photos::PhotoChange& change) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void checkAccess();
    void showAuthRequestView();
    void removeAuthView();
    void scheduleAuthViewRemoval();
    void showTipView(int status);
    void tipButtonClicked(int value);
    void openAccessSettings();
    void loadPhotos();
    void setModels(const std::optional<QList<QMAssertRef>>& models);
    void setAlbumTitle(const QMAlbumRef& album);
    void setTitleText(const QString& text);
    void updateEmptyState();
    void setCurrentAlbum(const QMAlbumRef& album);
    QString libraryFolder() const;
    int readWriteStatus() const;

    std::shared_ptr<photos::PhotoLibrary> m_library;
    QMAlbumRef m_currentAlbum;
    std::optional<QList<QMAssertRef>> m_models;
    QMPhotoGridView* m_collectionView = nullptr;
    QMPhotoGridModel* m_gridModel = nullptr;
    QMMainPhotoListCell* m_cellDelegate = nullptr;
    QPushButton* m_titleNameBtn;
    QToolButton* m_settingBtn = nullptr;
    QMPhotoAssetManager m_photoManager;
    QPointer<QMAuthReqView> m_authView;
    QPointer<QMAuthTipView> m_authTipView;
    QMMainLoadingView* m_loadingView;
    QMLibraryEmptyView* m_emptyView = nullptr;

    UserDefaults* m_defaults;
    FolderChooser m_folderChooser;
    LibraryOpener m_libraryOpener;
    bool m_accessHandled = false;   // a status 1-4 was handled for this library
    bool m_loading = false;         // waiting for the camera roll
    int m_status = -1;              // the last status handled
    quint64 m_libraryGeneration = 0;  // answers for an earlier library are dropped

    // The album the change callback compares against, read on its thread.
    mutable QMutex m_observedMutex;
    QMAlbumRef m_observedAlbum;
    std::shared_ptr<photos::PhotoLibrary> m_observedLibrary;
};
