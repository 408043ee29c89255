#pragma once
// The screen on which one photo is edited. It loads the photo (a library
// asset through its own asset manager, or a file given directly), shows it
// aspect-fit in a zoomable area with the three selection overlays framed on
// it, and wires the toolbar, the undo/redo title bar and the overlays to an
// edit session and to HD. It shows the pulsing and scanning effects while
// work runs, the loupe under the finger and the brush-size dot, saves the
// displayed image to the library as a new photo, and empties the temporary
// image store when it is destroyed.
//
// In: `asset` (set before the screen is shown) or a file path; the shared
// photo library and user defaults unless others are given. Out: history
// entries in the temporary store, new photos in the library, the count of
// successful saves (kSaveCountKey), status texts.
//
// Failures: a photo that cannot be loaded shows an error and leaves the
// placeholder; a refused or failed save shows the library's error and
// changes nothing else; erase and HD failures come from the session.
// Decoding, inference, resampling and file writes run off the UI thread.
//
// Desktop input: mouse drags draw; Ctrl+wheel and pinch zoom, wheel and
// middle-drag pan when zoomed; Ctrl+Z undo, Ctrl+Shift+Z / Ctrl+Y redo,
// Ctrl+S save, B / L / R tools, [ and ] brush size, hold C to compare, H for
// HD, Esc back, Ctrl+0 / Ctrl++ / Ctrl+- zoom.

#include "edit/BaseDrawingViewTouchPointDelegate.h"
#include "edit/DrawingLassoViewDelegate.h"
#include "edit/DrawingRectangleViewDelegate.h"
#include "edit/DrawingViewDelegate.h"
#include "engine/EditScreen.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class DrawingView;
class EditSession;
class HDUpscaler;
class QMBaseDrawingView;
class QMDotView;
class QMDrawingLassoView;
class QMDrawingRectangleView;
class QMImageView;
class QMMagnifierView;
class QMMainLoadingView;
class QMPhotoAssetManager;
class QMScanningView;
class QMScrollView;
class QMToolbarView;
class QTimer;
class TopTitleView;
class UserDefaults;

namespace photos {
class PhotoLibrary;
}

class QMEditVC : public ViewController,
                 public EditScreen,
                 public DrawingViewDelegate,
                 public DrawingLassoViewDelegate,
                 public DrawingRectangleViewDelegate,
                 public BaseDrawingViewTouchPointDelegate {
    Q_OBJECT
public:
    static inline const QString kSaveCountKey = QStringLiteral("saveCount");
    static constexpr int kToolbarHeight = 150;
    static constexpr int kScrollGap = 5;
    static constexpr int kLoupeSide = 100;
    static constexpr int kLoupeInset = 10;
    static constexpr int kLoadingSide = 180;
    static constexpr int kLoadingRaise = 40;
    static constexpr int kLoadDelayMs = 100;
    static constexpr double kJpegQuality = 0.8;

    explicit QMEditVC(QWidget* parent = nullptr);
    // Edits the image file at `filePath`; saving adds the result to the library root.
    explicit QMEditVC(const QString& filePath, QWidget* parent = nullptr);
    ~QMEditVC() override;

    // The photo to edit, set by the creator before the screen is shown.
    std::optional<photos::PhotoAsset> asset;

    // Before the screen is shown; defaults: the shared library and store.
    void setLibrary(std::shared_ptr<photos::PhotoLibrary> library);
    void setUserDefaults(UserDefaults* defaults);

    // The full-image length asked of the library for a photo of this pixel
    // size. `machineIdentifier` is the device model ("Phone14,5"); without
    // one (this platform) the fixed lengths apply.
    static int targetLength(const std::optional<QString>& machineIdentifier, bool pad, int pixelWidth,
                            int pixelHeight);
    // The photo's aspect-fit rectangle in the preview's frame.
    static QRectF overlayFrame(const QRectF& previewFrame, const QSizeF& imageSize);

    // Views, for the screen's owner and tests.
    QMScrollView* scrollView() const { return m_scrollView; }
    QWidget* containerView() const { return m_containerView; }
    QMImageView* originImageView() const { return m_originImageView; }
    QMImageView* previewImageView() const { return m_previewImageView; }
    QMScanningView* scanningMaskView() const { return m_scanningMaskView; }
    QMToolbarView* toolbarView() const { return m_toolbarView; }
    TopTitleView* topView() const { return m_topView; }
    QMDotView* dotView() const { return m_dotView; }
    QMMagnifierView* loop() const { return m_loop; }
    DrawingView* drawingView() const { return m_drawingView; }
    QMDrawingLassoView* lassoView() const { return m_lassoView; }
    QMDrawingRectangleView* rectangleView() const { return m_rectangleView; }
    QMMainLoadingView* loadingView() const { return m_loadingView; }
    QRect originLoopFrame() const { return m_originLoopFrame; }
    std::shared_ptr<EditSession> session() const { return m_session; }
    QWidget* saveButton() const { return m_saveButton; }
    QWidget* backButton() const { return m_backButton; }
    QMBaseDrawingView* overlay(BrushMode mode) const;

    void leftButtonTapped();
    void saveBtnTapped();

    // Overlay delegates.
    void run() override;
    void lassoRun() override;
    void rectangleRun() override;
    void touchPointChanged(QPointF point) override;

    // EditScreen.
    QImage displayedImage() const override;
    void setDisplayedImage(const QImage& image) override;
    void setUneditedImage(const QImage& image) override;
    void frameOverlays(const QImage& image) override;
    std::optional<QImage> selectionMask(BrushMode mode) override;
    QRectF cropRect(BrushMode mode) override;
    QRectF mergeRect(BrushMode mode) override;
    void startPulsing(BrushMode mode) override;
    void stopPulsing(BrushMode mode) override;
    void clearSelection(BrushMode mode) override;
    void setOverlayVisible(BrushMode mode, bool visible) override;
    void setUndoEnabled(bool enabled) override;
    void setRedoEnabled(bool enabled) override;
    void setCompareAndHdVisible(bool visible) override;
    void setPreviewHidden(bool hidden) override;
    void showErrorStatus(const QString& text) override;
    void startScanning() override;
    void stopScanning() override;
    void showInfoStatus(const QString& text) override;
    void presentAlert(const QString& title, const QString& message, const QString& actionTitle,
                      std::function<void()> action) override;
    void showBusyNotice() override;

signals:
    // The photo is on screen and the session has opened on it.
    void photoOpened();
    // A save finished: true when the library took the photo.
    void saveFinished(bool ok);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildNavigationItems();
    void buildToolbar();
    void buildContent();
    void loadPhoto();
    void loadPhotoFile();
    void photoArrived(const QImage& image);
    void photoFailed(const QString& error);
    void layoutContainer();
    void placeLoupe();
    void setBrushSize(int size);
    void scrollViewDidZoom();
    void stepBrushSize(int delta);
    double maskScale() const;

    std::shared_ptr<EditScreen> m_self;  // non-owning: the session's weak link to this screen
    std::shared_ptr<EditSession> m_session;
    std::shared_ptr<HDUpscaler> m_hd;
    std::shared_ptr<photos::PhotoLibrary> m_library;
    std::unique_ptr<QMPhotoAssetManager> m_photoManager;
    UserDefaults* m_defaults = nullptr;
    QString m_filePath;

    QMScrollView* m_scrollView = nullptr;
    QWidget* m_containerView = nullptr;
    QMImageView* m_originImageView = nullptr;
    QMImageView* m_previewImageView = nullptr;
    QMScanningView* m_scanningMaskView = nullptr;
    QMToolbarView* m_toolbarView = nullptr;
    TopTitleView* m_topView = nullptr;
    QMDotView* m_dotView = nullptr;
    QMMagnifierView* m_loop = nullptr;
    DrawingView* m_drawingView = nullptr;
    QMDrawingLassoView* m_lassoView = nullptr;
    QMDrawingRectangleView* m_rectangleView = nullptr;
    QMMainLoadingView* m_loadingView = nullptr;
    QWidget* m_saveButton = nullptr;
    QWidget* m_backButton = nullptr;
    QTimer* m_dotTimer = nullptr;

    QRect m_originLoopFrame;
    bool m_loopAtRight = false;
    int m_brushSize = 40;
    QSizeF m_overlayPoints;  // the overlays' size in points, fixed when the photo arrives
    QSizeF m_photoSize;      // the photo's size, for the aspect-fit frames
    bool m_loadScheduled = false;
    bool m_comparingByKey = false;
};
