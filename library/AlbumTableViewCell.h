#pragma once
// One row of the album list, 80 points high: the album's cover (60 x 60,
// aspect fill, the "imgplaceholder" colour until it arrives), its name in
// bold and its photo count on the right. configure asks the asset manager
// for the cover at width 80; an image that arrives after the row was given
// another cover is dropped. No cover (an empty album) keeps the colour.

#include "library/QMPhotoAssetManager.h"

#include <QWidget>

class QLabel;

class AlbumTableViewCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 80;

    explicit AlbumTableViewCell(std::shared_ptr<photos::PhotoLibrary> library = nullptr, QWidget* parent = nullptr);

    QLabel* thumbnailImageView() const { return m_thumbnailImageView; }
    QLabel* albumNameLabel() const { return m_albumNameLabel; }
    QLabel* photoCountLabel() const { return m_photoCountLabel; }
    QString representedAssetIdentifier() const { return m_representedAssetIdentifier; }
    bool hasThumbnail() const;

    void setAlbum(const QString& name, qint64 count);
    // Shows `cover`, the collection's last asset in the library's order
    // (looked up while the albums were gathered, off the UI thread).
    void configure(const std::optional<photos::PhotoAsset>& cover);

    QSize sizeHint() const override { return QSize(320, kRowHeight); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRow();

    QMPhotoAssetManager m_photoManager;
    QLabel* m_thumbnailImageView;
    QLabel* m_albumNameLabel;
    QLabel* m_photoCountLabel;
    QString m_representedAssetIdentifier;
    std::optional<qint32> m_imageRequestID;
};
