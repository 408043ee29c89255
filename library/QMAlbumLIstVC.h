#pragma once
// The album list, presented over the grid in its own stack: every album of
// the library holding at least one photo (the camera roll always, first),
// one 80-point row each with cover, name and photo count. Choosing a row
// (click, or arrows and Enter) hands its QMAlbum to albumSelected and
// dismisses the list; Cancel (or Escape) dismisses it without a choice.
// The albums, with their full record lists, are gathered on the pool while
// the shimmering placeholder shows; a list closed before that ends drops
// the result. Hidden and recently-deleted albums, albums without photos and
// folders of albums are left out.

#include "library/QMAlbum.h"
#include "library/QMMainLoadingView.h"
#include "library/QMPhotoAssetManager.h"
#include "platform/ui/ViewController.h"

#include <QHash>
#include <QImage>

#include <functional>
#include <optional>

class QListWidget;
class QToolButton;
class AlbumTableViewCell;

class QMAlbumLIstVC : public ViewController {
    Q_OBJECT
public:
    struct Row {
        QMAlbumRef album;
        std::optional<photos::PhotoAsset> cover;  // the collection's last asset, any media type
    };

    explicit QMAlbumLIstVC(std::shared_ptr<photos::PhotoLibrary> library = nullptr, QWidget* parent = nullptr);

    std::function<void(QMAlbumRef)> albumSelected;

    const QList<QMAlbumRef>& albums() const { return m_albums; }
    QListWidget* tableView() const { return m_tableView; }
    QMMainLoadingView* loadingView() const { return m_loadingView; }
    QToolButton* cancelButton() const { return m_cancelBtn; }
    AlbumTableViewCell* cellAt(int row) const;
    bool isLoaded() const { return m_loaded; }

    void leftButtonTapped();
    void didSelectRow(int row);

    // The albums in list order, with their records; blocking, any thread.
    static QList<Row> gatherAlbums(const std::shared_ptr<photos::PhotoLibrary>& library);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadAlbums();
    void install(const QList<Row>& rows);

    std::shared_ptr<photos::PhotoLibrary> m_library;
    QMPhotoAssetManager m_photoManager;
    QMMainLoadingView* m_loadingView = nullptr;
    QListWidget* m_tableView = nullptr;
    QToolButton* m_cancelBtn = nullptr;
    QList<QMAlbumRef> m_albums;
    bool m_loaded = false;
    bool m_chosen = false;
};
