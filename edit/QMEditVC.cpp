/*
 * The edit screen sits between the views and the edit session: toolbar, title and overlay
 * callbacks go to the session, and the session drives the screen back through the EditScreen
 * methods in the second half. A photo comes from a library asset or a file, is opened once in the
 * session, and only then fixes the size in points that the overlays keep at any zoom. Callbacks
 * that may outlive the screen hold it through a QPointer and test it first. Decoding and JPEG
 * encoding stay off the UI thread, and results are queued back to it.
 */
#include "edit/QMEditVC.h"

#include "edit/DrawingView.h"
#include "edit/ImageFailureRelay.h"
#include "edit/QMDotView.h"
#include "edit/QMDrawingLassoView.h"
#include "edit/QMDrawingRectangleView.h"
#include "edit/QMImageView.h"
#include "edit/QMMagnifierView.h"
#include "edit/QMScanningView.h"
#include "edit/QMScrollView.h"
#include "edit/QMSlider.h"
#include "edit/QMToolbarView.h"
#include "edit/TopTitleView.h"
#include "engine/EditSession.h"
#include "engine/HDUpscaler.h"
#include "engine/Log.h"
#include "engine/QMFileManager.h"
#include "engine/RegionWorker.h"
#include "library/LoadingShimmer.h"
#include "library/QMMainLoadingView.h"
#include "library/QMPhotoAssetManager.h"
#include "platform/photos/ExifReader.h"
#include "platform/photos/ImageDecoder.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/system/UserDefaults.h"
#include "platform/system/WorkPool.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusOverlay.h"
#include "shell/QMResources.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBrushStep = 5;
constexpr int kMinBrush = 10;
constexpr int kMaxBrush = 100;
constexpr int kDotFlashMs = 700;
constexpr double kKeyZoomStep = 1.25;
constexpr int kFileAllocationLimitMb = 256;

QString text(const char* key)
{
    return QMResources::localizedString(key);
}

// Queued on the application object, so the block runs on the UI thread and never inside the
// caller, even when called from that thread. It still runs after the screen is gone, so blocks
// must test their own weak pointers.
void onMain(std::function<void()> block)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(block), Qt::QueuedConnection);
}

// The generation number of a device model identifier: the digits after its
// leading name, before the first comma ("Phone14,5" gives 14).
std::optional<int> modelNumber(const QString& identifier)
{
    const QString name = identifier.section(QLatin1Char(','), 0, 0);
    qsizetype i = 0;
    while (i < name.size() && !name.at(i).isDigit())
        ++i;
    // A name without digits leaves an empty string, which fails to convert and gives no number
    // rather than 0.
    bool ok = false;
    const int n = name.mid(i).toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A null image means failure, and the error text then says why if one is known.
struct DecodedFile {
    QImage image;
    QString error;
};

// Reads an image file for editing, upright and no larger than the target
// length asks for; off the UI thread.
DecodedFile decodeFile(const QString& path, int targetLength)
{
    DecodedFile out;
    const QByteArray native = QFile::encodeName(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = file.errorString();
        return out;
    }
    const photos::ExifReader::Result exif = photos::ExifReader::parse(file.read(photos::ExifReader::kHeadBytes));
    file.close();
    QImageReader reader(path);
    reader.setAllocationLimit(kFileAllocationLimitMb);
    // Keeps the size below as stored, since the turn is worked out from the EXIF orientation here
    // and handed to the decoder; turning in both places would rotate twice.
    reader.setAutoTransform(false);
    QSize stored = reader.size();
    if (!stored.isValid()) {
        out.error = reader.errorString();
        return out;
    }
    // EXIF orientations 5 to 8 swap the sides: a file stored as 4000 by 3000 with orientation 6 is
    // shown as 3000 by 4000, and the target must be worked out from that.
    const bool turned = exif.orientation >= 5 && exif.orientation <= 8;
    const QSize shown = turned ? stored.transposed() : stored;
    const QSize target = QMPhotoAssetManager::targetSize(shown.width(), shown.height(), float(targetLength));
    // As the library does for an aspect-fill request: at least the target in
    // both directions, never larger than the file.
    const double k = std::min(1.0, std::max(double(target.width()) / shown.width(),
                                            double(target.height()) / shown.height()));
    // The larger ratio wins, so both sides reach the target. For a photo shown as 3000 by 4000 and
    // a target of 1500 by 1800, k is max(0.5, 0.45) = 0.5 and the decode size is 1500 by 2000. An
    // invalid size is passed when no reduction is wanted, and the floor of 1 keeps a very narrow
    // photo from rounding to nothing.
    const QSize decode = k >= 1.0 ? QSize()
                                  : QSize(std::max(1, int(std::lround(shown.width() * k))),
                                          std::max(1, int(std::lround(shown.height() * k))));
    out.image = photos::ImageDecoder::decode(native, exif.orientation, decode, &out.error);
    return out;
}

}  // namespace

// m_self has a deleter that does nothing: it does not own the screen but lets others hold weak
// references that expire once the destructor resets it. The session is created here, before any
// view exists, so methods it calls on the screen need viewDidLoad() to have run first.
QMEditVC::QMEditVC(QWidget* parent)
    : ViewController(parent)
    , m_self(static_cast<EditScreen*>(this), [](EditScreen*) {})
{
    setFocusPolicy(Qt::StrongFocus);
    m_session = EditSession::create(m_self, RegionWorker(), &RegionWorker::chooseModeNow);
}

QMEditVC::QMEditVC(const QString& filePath, QWidget* parent)
    : QMEditVC(parent)
{
    m_filePath = filePath;
}

QMEditVC::~QMEditVC()
{
    qmLog(QStringLiteral("MyViewController is being deinitialized"));
    // From here on the session and HD see the screen as gone, and the views
    // (deleted after this body) call nothing back.
    m_self.reset();
    // The child views are deleted by the QWidget base after this body, when the members of this
    // class are already gone, so their callbacks are cut now.
    if (m_toolbarView) {
        m_toolbarView->buttonTapped = nullptr;
        m_toolbarView->sliderValueM = nullptr;
        m_toolbarView->sliderBegin = nullptr;
        m_toolbarView->compareBegin = nullptr;
        m_toolbarView->hdBegin = nullptr;
    }
    if (m_topView)
        m_topView->unDoIt = nullptr;
    m_hd.reset();
    m_session.reset();
    QMFileManager::shared().deleteAllImages();
}

void QMEditVC::setLibrary(std::shared_ptr<photos::PhotoLibrary> library)
{
    m_library = std::move(library);
}

void QMEditVC::setUserDefaults(UserDefaults* defaults)
{
    m_defaults = defaults;
}

// Picks the photo length to ask for by device kind, generation and shape; a square counts as
// portrait. A pad of generation 8 with a 3000 by 4000 photo gets 3400, and 3600 if the photo is
// landscape. Both callers here pass no identifier, which gives 4000 for a pad and 3400 otherwise,
// whatever the shape.
int QMEditVC::targetLength(const std::optional<QString>& machineIdentifier, bool pad, int pixelWidth,
                           int pixelHeight)
{
    const bool portrait = pixelHeight >= pixelWidth;
    const std::optional<int> n =
        machineIdentifier ? modelNumber(*machineIdentifier) : std::nullopt;
    if (pad) {
        if (!n)
            return 4000;
        if (*n <= 6)
            return portrait ? 2600 : 2800;
        if (*n <= 10)
            return portrait ? 3400 : 3600;
        return portrait ? 4400 : 4600;
    }
    if (!n)
        return 3400;
    if (*n <= 9)
        return portrait ? 2800 : 3000;
    if (*n <= 13)
        return portrait ? 3000 : 3200;
    return portrait ? 4000 : 4200;
}

QRectF QMEditVC::overlayFrame(const QRectF& previewFrame, const QSizeF& imageSize)
{
    return QMImageView::aspectFit(previewFrame, imageSize);
}

// ---- set-up ----------------------------------------------------------------

void QMEditVC::viewDidLoad()
{
    // A library or defaults object set beforehand is kept, so the setters must be called before
    // the view loads to take effect here.
    if (!m_library)
        m_library = photos::PhotoLibrary::shared();
    if (!m_defaults)
        m_defaults = &UserDefaults::shared();
    QPointer<QMEditVC> weak(this);
    m_photoManager = std::make_unique<QMPhotoAssetManager>(
        std::make_shared<ImageFailureRelay>(m_library, [weak](const QString& error) {
            if (weak)
                weak->photoFailed(error);
        }));
    // Needs the session from the constructor and the defaults settled just above, as it
    // dereferences the latter.
    m_hd = HDUpscaler::create(m_session, m_self, *m_defaults);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    buildNavigationItems();
    buildToolbar();
    buildContent();

    m_dotTimer = new QTimer(this);
    m_dotTimer->setSingleShot(true);
    m_dotTimer->setInterval(kDotFlashMs);
    connect(m_dotTimer, &QTimer::timeout, this, [this] { m_dotView->hide(); });

    // Runs after all three build steps because it positions the toolbar, scroll view, loading
    // view, dot and loupe without testing each of them.
    viewDidLayoutSubviews();
    // The timer has this screen as its context, so closing the screen during the delay cancels the
    // load.
    QTimer::singleShot(kLoadDelayMs, this, [this] { loadPhoto(); });
}

void QMEditVC::buildNavigationItems()
{
    auto* back = NavigationItem::makeButton(QMResources::image(QStringLiteral("navi_back")), tr("Back"));
    connect(back, &QToolButton::clicked, this, &QMEditVC::leftButtonTapped);
    navigationItem()->setLeftItem(back);
    m_backButton = back;

    auto* save = NavigationItem::makeButton(QMResources::image(QStringLiteral("imagesave")), tr("Save"));
    connect(save, &QToolButton::clicked, this, &QMEditVC::saveBtnTapped);
    navigationItem()->setRightItem(save);
    m_saveButton = save;

    m_topView = new TopTitleView;
    m_topView->setGeometry(0, 0, 100, 44);
    m_topView->setFixedSize(100, 44);
    navigationItem()->setTitleView(m_topView);
    QPointer<QMEditVC> weak(this);
    m_topView->unDoIt = [weak](bool undo) {
        if (weak)
            weak->m_session->undoRedo(undo);
    };
}

void QMEditVC::buildToolbar()
{
    m_toolbarView = new QMToolbarView(this);
    QPointer<QMEditVC> weak(this);
    m_toolbarView->buttonTapped = [weak](int tag) {
        if (weak)
            weak->m_session->selectTool(tag);
    };
    m_toolbarView->sliderValueM = [weak](int size) {
        if (weak)
            weak->setBrushSize(size);
    };
    m_toolbarView->sliderBegin = [weak](bool hidden) {
        if (!weak)
            return;
        // A dot flashed from the keyboard may still have its timer running; without the stop it
        // would vanish under a slider that is being held.
        weak->m_dotTimer->stop();
        weak->m_dotView->setHidden(hidden);
        if (!hidden)
            weak->m_dotView->raise();
    };
    m_toolbarView->compareBegin = [weak](bool begin) {
        if (weak)
            weak->m_session->compare(begin);
    };
    m_toolbarView->hdBegin = [weak] {
        if (weak && weak->m_hd)
            weak->m_hd->hdBegin();
    };
}

void QMEditVC::buildContent()
{
    m_scrollView = new QMScrollView(this);
    m_scrollView->setMinimumZoomScale(1.0);
    m_scrollView->setMaximumZoomScale(4.0);
    connect(m_scrollView, &QMScrollView::didZoom, this, &QMEditVC::scrollViewDidZoom);

    m_containerView = new QWidget;
    // The overlays are placed by hand, not by a layout, so eventFilter() must hear of each resize
    // of the container to move them along.
    m_containerView->installEventFilter(this);
    m_originImageView = new QMImageView(m_containerView);
    m_originImageView->hide();
    // Siblings stack in the order they are created: the photos come first and the overlays later,
    // so the overlays lie on top and receive the touches.
    m_previewImageView = new QMImageView(m_containerView);
    m_scrollView->setWidget(m_containerView);
    // The photo covers only its aspect-fit part; the container paints the
    // rest in the screen's background.
    m_containerView->setBackgroundRole(QPalette::Window);
    m_containerView->setAutoFillBackground(true);

    // A child of the preview, so it disappears with it. The preview fills the container, which
    // lets layoutContainer() use the same rectangle for both this mask and the overlays.
    m_scanningMaskView = new QMScanningView(m_previewImageView);
    m_scanningMaskView->setGeometry(0, 0, 0, 0);

    m_drawingView = new DrawingView(m_containerView);
    m_drawingView->delegate().set(this);
    m_drawingView->pointDelegate().set(this);
    // Gives the brush the same starting width as the size dot, before any slider callback has
    // arrived.
    m_drawingView->setLineWidth(m_brushSize);

    m_lassoView = new QMDrawingLassoView(m_containerView);
    m_lassoView->delegate().set(this);
    m_lassoView->pointDelegate().set(this);
    m_lassoView->hide();

    m_dotView = new QMDotView(this);
    m_dotView->hide();

    m_rectangleView = new QMDrawingRectangleView(m_containerView);
    m_rectangleView->delegate().set(this);
    m_rectangleView->pointDelegate().set(this);
    m_rectangleView->hide();

    // The overlays cover the photo and take its input first, so the scroll view is told to watch
    // each of them as well as the photos.
    for (QWidget* view : {static_cast<QWidget*>(m_drawingView), static_cast<QWidget*>(m_lassoView),
                          static_cast<QWidget*>(m_rectangleView), static_cast<QWidget*>(m_previewImageView),
                          static_cast<QWidget*>(m_originImageView)})
        m_scrollView->watchContent(view);

    m_loadingView = new QMMainLoadingView(this);

    m_loop = new QMMagnifierView(this);
    m_loop->setViewToMagnify(this);
    m_loop->resize(kLoupeSide, kLoupeSide);
    m_loop->hide();
    m_loop->raise();
}

// ---- layout ----------------------------------------------------------------

void QMEditVC::viewDidLayoutSubviews()
{
    // A layout pass can come before viewDidLoad() has built anything; the toolbar is the first
    // view built, so it stands for the rest.
    if (!m_toolbarView)
        return;
    const int w = width();
    const int h = height();
    m_toolbarView->setGeometry(0, h - kToolbarHeight, w, kToolbarHeight);
    m_scrollView->setGeometry(0, 0, w, std::max(0, h - kToolbarHeight - kScrollGap));
    m_loadingView->setGeometry((w - kLoadingSide) / 2, h / 2 - kLoadingRaise - kLoadingSide / 2, kLoadingSide,
                               kLoadingSide);
    m_dotView->setGeometry((w - m_brushSize) / 2, (h - m_brushSize) / 2, m_brushSize, m_brushSize);
    placeLoupe();
}

void QMEditVC::placeLoupe()
{
    const int x = m_loopAtRight ? width() - kLoupeInset - kLoupeSide : kLoupeInset;
    m_loop->setGeometry(x, kLoupeInset, kLoupeSide, kLoupeSide);
}

// Refits everything to the container's current size: the photos fill it, while the overlays and
// scanning mask cover only the part the photo occupies. Called on zoom, on resize, when a photo is
// framed and before scanning, so it must be harmless to repeat.
void QMEditVC::layoutContainer()
{
    const QRect bounds = m_containerView->rect();
    m_originImageView->setGeometry(bounds);
    m_previewImageView->setGeometry(bounds);

    // The overlays keep the size in points they were framed with; zooming
    // and resizing only draw them larger or smaller.
    QRectF frame = QRectF(bounds);
    if (!m_photoSize.isEmpty())
        frame = overlayFrame(QRectF(bounds), m_photoSize);
    // The edges are rounded, not the width, so the overlay meets the nearest pixel on both sides.
    // A frame from 10.4 to 110.6 runs from pixel 10 to pixel 110, as 111 is the first one outside
    // and QRect counts its corner points as inside.
    const QRect pixels(QPoint(int(std::lround(frame.left())), int(std::lround(frame.top()))),
                       QPoint(int(std::lround(frame.right())) - 1, int(std::lround(frame.bottom())) - 1));
    double scale = m_scrollView->zoomScale();
    // An overlay framed at 400 points that now covers 800 pixels gets scale 2. Measuring the
    // pixels instead of trusting the zoom also covers a resized window, where the zoom is
    // unchanged but the photo is not. Before a photo is framed, the zoom is the only value
    // available.
    if (!m_overlayPoints.isEmpty() && pixels.width() > 0)
        scale = pixels.width() / m_overlayPoints.width();
    for (BrushMode mode : {BrushMode::brush, BrushMode::lasso, BrushMode::rectangle}) {
        overlay(mode)->setContentScale(scale);
        overlay(mode)->setGeometry(pixels);
    }
    m_scanningMaskView->setGeometry(m_photoSize.isEmpty() ? QRect() : pixels);
}

void QMEditVC::scrollViewDidZoom()
{
    // Wheel and middle-drag panning apply only above the minimum zoom (the
    // scroll view decides); the overlays follow the new content size.
    layoutContainer();
}

bool QMEditVC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_containerView && event->type() == QEvent::Resize)
        layoutContainer();
    return ViewController::eventFilter(watched, event);
}

void QMEditVC::viewDidAppear(bool)
{
    // Remembers where the loupe sits so that touchPointChanged() can tell when a finger goes
    // beneath that place. The loupe's current frame would not do, since it moves away.
    m_originLoopFrame = m_loop->geometry();
    StatusOverlay::shared()->setMinimumDisplayTime(2.0);
    setFocus(Qt::OtherFocusReason);
}

QMBaseDrawingView* QMEditVC::overlay(BrushMode mode) const
{
    switch (mode) {
    case BrushMode::lasso:
        return m_lassoView;
    case BrushMode::rectangle:
        return m_rectangleView;
    case BrushMode::brush:
    default:
        return m_drawingView;
    }
}

// ---- photo load ------------------------------------------------------------

void QMEditVC::loadPhoto()
{
    // Lets a single request through. The flag stays unset when there is neither an asset nor a
    // path, so a later call can still load.
    if (m_loadScheduled)
        return;
    if (!asset) {
        if (!m_filePath.isEmpty())
            loadPhotoFile();
        return;
    }
    m_loadScheduled = true;
    LoadingShimmer::shared().startCovering(m_loadingView);
    // No machine identifier on this platform: the fixed lengths apply.
    const int length = targetLength(std::nullopt, Screen::idiom() == Screen::Idiom::pad, asset->pixelWidth,
                                    asset->pixelHeight);
    QPointer<QMEditVC> weak(this);
    m_photoManager->requestPhoto(
        *asset, float(length), true,
        [weak](const QImage& image, const QVariantMap&, bool degraded) {
            // The library may deliver a quick low-quality version first. It is skipped, because
            // photoArrived() accepts one image only and would then refuse the full one.
            if (weak && !degraded)
                weak->photoArrived(image);
        },
        {});
}

void QMEditVC::loadPhotoFile()
{
    m_loadScheduled = true;
    LoadingShimmer::shared().startCovering(m_loadingView);
    // The file's size is not known yet, and need not be: without an identifier the length does not
    // depend on the shape.
    const int length = targetLength(std::nullopt, Screen::idiom() == Screen::Idiom::pad, 0, 0);
    QPointer<QMEditVC> weak(this);
    const QString path = m_filePath;
    // The path and length are captured as copies because the worker must not touch the screen; the
    // weak pointer is only looked into back on the UI thread.
    WorkPool::shared().start([weak, path, length] {
        DecodedFile decoded = decodeFile(path, length);
        onMain([weak, decoded = std::move(decoded)] {
            if (!weak)
                return;
            if (decoded.image.isNull())
                weak->photoFailed(decoded.error);
            else
                weak->photoArrived(decoded.image);
        });
    });
}

void QMEditVC::photoArrived(const QImage& image)
{
    // One photo per screen: a second full answer would start a second history.
    if (!m_session->imagesSoFar().isEmpty())
        return;
    // The history tells whether the session took the image. If it is still empty afterwards, the
    // loading view stays and photoOpened is not emitted.
    m_session->openImage(image);
    if (m_session->imagesSoFar().isEmpty())
        return;
    LoadingShimmer::shared().stopCovering(m_loadingView);
    m_loadingView->hide();
    layoutContainer();
    emit photoOpened();
}

void QMEditVC::photoFailed(const QString& error)
{
    // A failure reported after a photo has opened is ignored, so it cannot put an error over a
    // photo already being edited.
    if (!m_session->imagesSoFar().isEmpty())
        return;
    LoadingShimmer::shared().stopCovering(m_loadingView);
    qmLog(QStringLiteral("Image not loaded: ") + error);
    //% "This photo could not be opened."
    QString message = qtTrId("edit_open_failed");
    if (!error.isEmpty())
        message += QLatin1Char('\n') + error;
    StatusOverlay::shared()->showError(message);
}

// ---- overlay delegates -----------------------------------------------------

void QMEditVC::run()
{
    m_session->run();
}

void QMEditVC::lassoRun()
{
    m_session->lassoRun();
}

void QMEditVC::rectangleRun()
{
    m_session->rectangleRun();
}

// Receives overlay points from whichever overlay is in use, with (0, 0) meaning that the finger
// has gone. Anything else shows the loupe and moves it out of the finger's way.
void QMEditVC::touchPointChanged(QPointF point)
{
    if (point == QPointF(0, 0)) {
        m_loop->hide();
        return;
    }
    m_loop->show();
    m_loop->raise();
    // The three overlays share one frame, so any of them converts.
    const QPointF inScreen = m_lassoView->mapTo(this, point * m_lassoView->contentScale());
    // The loupe goes to the right while the finger is inside its original frame and returns to the
    // left as soon as the finger leaves it.
    m_loopAtRight = m_originLoopFrame.contains(inScreen.toPoint());
    placeLoupe();
    m_loop->setTouchPoint(inScreen);
}

void QMEditVC::setBrushSize(int size)
{
    m_brushSize = size;
    // Recentred as well as resized, so the dot grows evenly around the middle of the screen.
    m_dotView->setGeometry((width() - size) / 2, (height() - size) / 2, size, size);
    m_drawingView->setLineWidth(size);
}

// Steps stop at the ends of the range: from 12, a step of -5 asks for 7 and gives 10, and from 98
// a step of +5 gives 100.
void QMEditVC::stepBrushSize(int delta)
{
    const int size = std::clamp(m_brushSize + delta, kMinBrush, kMaxBrush);
    // Through the slider, so that the toolbar, the dot and the brush agree.
    m_toolbarView->slider()->setFraction(size / 100.0);
    // The size is read back from the slider, so the brush takes what the slider settled on and not
    // the number asked for.
    setBrushSize(QMToolbarView::brushSize(m_toolbarView->slider()->fraction()));
    m_dotView->show();
    m_dotView->raise();
    // Starting a running timer restarts it, so with the key held down the dot stays until 700 ms
    // after the last step.
    m_dotTimer->start();
}

// ---- EditScreen ------------------------------------------------------------

QImage QMEditVC::displayedImage() const
{
    // Reads the preview even while it is hidden for a comparison, so saving then still writes the
    // edited picture.
    return m_previewImageView->image();
}

void QMEditVC::setDisplayedImage(const QImage& image)
{
    m_previewImageView->setImage(image);
}

void QMEditVC::setUneditedImage(const QImage& image)
{
    m_originImageView->setImage(image);
}

// Fixes the overlay size for this image. The zoom is divided out: a frame 1600 pixels wide at zoom
// 2 is 800 points, and layoutContainer() then arrives at scale 2. A null image empties the photo
// size, which makes the overlays fall back to the whole container.
void QMEditVC::frameOverlays(const QImage& image)
{
    m_photoSize = image.isNull() ? QSizeF() : QSizeF(image.size());
    // Points are the unzoomed frame's, fixed from now on.
    const QRectF frame = overlayFrame(QRectF(m_containerView->rect()), m_photoSize);
    m_overlayPoints = frame.size() / m_scrollView->zoomScale();
    layoutContainer();
}

double QMEditVC::maskScale() const
{
    // The screen's own scale: the mask holds what the user could see and
    // draw, and a finer one would only make the UI thread work longer.
    return std::max(1.0, Screen::scale());
}

// The bounds are in overlay points, so a stroke yields the same mask at any zoom; only maskScale()
// decides how many pixels each point gets. The crop and merge rectangles below use the same bounds
// and therefore agree with it.
std::optional<QImage> QMEditVC::selectionMask(BrushMode mode)
{
    const QSizeF bounds = overlay(mode)->boundsSize();
    switch (mode) {
    case BrushMode::lasso:
        return m_lassoView->selection().selectionMask(bounds, maskScale());
    case BrushMode::rectangle:
        return m_rectangleView->selection().selectionMask(bounds, maskScale());
    case BrushMode::brush:
    default:
        return m_drawingView->selection().selectionMask(bounds, maskScale());
    }
}

QRectF QMEditVC::cropRect(BrushMode mode)
{
    const QSizeF bounds = overlay(mode)->boundsSize();
    switch (mode) {
    case BrushMode::lasso:
        return m_lassoView->selection().cropRect(bounds);
    case BrushMode::rectangle:
        return m_rectangleView->selection().cropRect(bounds);
    case BrushMode::brush:
    default:
        return m_drawingView->selection().cropRect(bounds);
    }
}

QRectF QMEditVC::mergeRect(BrushMode mode)
{
    const QSizeF bounds = overlay(mode)->boundsSize();
    switch (mode) {
    case BrushMode::lasso:
        return m_lassoView->selection().mergeRect(bounds);
    case BrushMode::rectangle:
        return m_rectangleView->selection().mergeRect(bounds);
    case BrushMode::brush:
    default:
        return m_drawingView->selection().mergeRect(bounds);
    }
}

// Acts on the overlay of the given mode, not the visible one, so starting and stopping must name
// the same mode.
void QMEditVC::startPulsing(BrushMode mode)
{
    overlay(mode)->startPulsing();
}

void QMEditVC::stopPulsing(BrushMode mode)
{
    overlay(mode)->stopPulsing();
}

void QMEditVC::clearSelection(BrushMode mode)
{
    switch (mode) {
    case BrushMode::lasso:
        m_lassoView->clearSelection();
        break;
    case BrushMode::rectangle:
        m_rectangleView->clearSelection();
        break;
    case BrushMode::brush:
    default:
        m_drawingView->clearSelection();
        break;
    }
}

void QMEditVC::setOverlayVisible(BrushMode mode, bool visible)
{
    overlay(mode)->setVisible(visible);
}

void QMEditVC::setUndoEnabled(bool enabled)
{
    m_topView->leftButton()->setEnabled(enabled);
}

void QMEditVC::setRedoEnabled(bool enabled)
{
    m_topView->rightButton()->setEnabled(enabled);
}

// The C and H keys test whether these buttons are visible, so hiding them switches off the
// shortcuts too.
void QMEditVC::setCompareAndHdVisible(bool visible)
{
    m_toolbarView->compareBtn()->setVisible(visible);
    m_toolbarView->hdBtn()->setVisible(visible);
}

void QMEditVC::setPreviewHidden(bool hidden)
{
    // The unedited photo is drawn only while it shows, so that the pulsing
    // and panning repaint one photo, not two.
    m_originImageView->setVisible(hidden);
    m_previewImageView->setHidden(hidden);
}

void QMEditVC::showErrorStatus(const QString& text)
{
    StatusOverlay::shared()->showError(text);
}

void QMEditVC::startScanning()
{
    // Brings the mask onto the photo's current frame before it starts; it is created with an empty
    // rectangle.
    layoutContainer();
    m_scanningMaskView->start(1000, 1.0, 0.5);
}

void QMEditVC::stopScanning()
{
    m_scanningMaskView->stop();
}

void QMEditVC::showInfoStatus(const QString& text)
{
    StatusOverlay::shared()->showInfo(text);
}

void QMEditVC::presentAlert(const QString& title, const QString& message, const QString& actionTitle,
                            std::function<void()> action)
{
    Alert::show(this, title, message, actionTitle, std::move(action));
}

void QMEditVC::showBusyNotice()
{
    Alert::show(this, text("message"), text("imgprocessing"), text("iknow"));
}

// ---- navigation and saving -------------------------------------------------

void QMEditVC::leftButtonTapped()
{
    // There is no controller when the screen is shown outside a navigation stack, and going back
    // then does nothing.
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void QMEditVC::saveBtnTapped()
{
    StatusOverlay::shared()->showProgress(text("saving"));
    // A QImage copy shares its pixels until one side changes, so taking it here is cheap, and
    // edits made while the save is running do not reach the file.
    const QImage image = displayedImage();
    if (image.isNull()) {
        //% "There is no photo on screen to save yet."
        StatusOverlay::shared()->showError(qtTrId("edit_nothing_to_save"));
        emit saveFinished(false);
        return;
    }
    if (!m_library)
        m_library = photos::PhotoLibrary::shared();
    QPointer<QMEditVC> weak(this);
    // Captured on its own, not through the screen, because the count is still updated if the user
    // leaves before the save ends. The object must therefore outlive the save.
    UserDefaults* defaults = m_defaults ? m_defaults : &UserDefaults::shared();
    // The change block runs on the library's thread, so the encoding does too.
    m_library->performChanges(
        [image](photos::PhotoChangeRequest& request) {
            photos::PhotoChangeRequest::Creation& creation = request.creationRequestForAsset();
            QByteArray data;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            // The constant is a fraction and the writer wants 0 to 100, so 0.9 would become 90.
            writer.setQuality(int(std::lround(kJpegQuality * 100)));
            if (writer.write(image) && !data.isEmpty())
                creation.addPhotoResource(data);
        },
        [weak, defaults](bool ok, const QString& error) {
            // The completion may come on another thread, while the status overlay and the signal
            // belong to the UI thread. The outcome is shown even if the screen has closed; only
            // saveFinished needs it alive.
            onMain([weak, defaults, ok, error] {
                if (ok) {
                    defaults->setInteger(kSaveCountKey, defaults->integerForKey(kSaveCountKey) + 1);
                    StatusOverlay::shared()->showSuccess(text("imgsaved"));
                } else {
                    qmLog(QStringLiteral("Error saving image: ") + error);
                    //% "The photo could not be saved."
                    StatusOverlay::shared()->showError(error.isEmpty() ? qtTrId("edit_save_failed") : error);
                }
                if (weak)
                    emit weak->saveFinished(ok);
            });
        });
}

// ---- keyboard --------------------------------------------------------------

void QMEditVC::keyPressEvent(QKeyEvent* event)
{
    // Drops the keypad flag so that plus, minus and 0 on the number pad work like the main keys,
    // and the comparison with NoModifier below still holds.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (mods & Qt::ControlModifier) {
        const bool shift = mods & Qt::ShiftModifier;
        switch (key) {
        case Qt::Key_Z:
            // True means undo and false redo, so Ctrl+Z undoes while Ctrl+Shift+Z and Ctrl+Y redo.
            m_session->undoRedo(!shift);
            return;
        case Qt::Key_Y:
            m_session->undoRedo(false);
            return;
        case Qt::Key_S:
            if (!event->isAutoRepeat())
                saveBtnTapped();
            return;
        case Qt::Key_0:
            m_scrollView->setZoomScale(1.0);
            return;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            // Multiplying here and dividing for minus makes one step in undo one step out: 1 goes
            // to 1.25 and back to 1.
            m_scrollView->setZoomScale(m_scrollView->zoomScale() * kKeyZoomStep);
            return;
        case Qt::Key_Minus:
            m_scrollView->setZoomScale(m_scrollView->zoomScale() / kKeyZoomStep);
            return;
        default:
            break;
        }
    } else if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
        switch (key) {
        case Qt::Key_B:
        case Qt::Key_L:
        case Qt::Key_R:
            // Goes through the toolbar button, B being 0, L 1 and R 2, so a key takes the same
            // path as a tap and a disabled button ignores it. The repeat check keeps a held key
            // from clicking again and again, whereas the brackets repeat on purpose.
            if (!event->isAutoRepeat())
                m_toolbarView->buttons().at(key == Qt::Key_B ? 0 : key == Qt::Key_L ? 1 : 2)->click();
            return;
        case Qt::Key_BracketLeft:
            stepBrushSize(-kBrushStep);
            return;
        case Qt::Key_BracketRight:
            stepBrushSize(kBrushStep);
            return;
        case Qt::Key_C:
            // The flag records that the key began this comparison, so that only its release or a
            // loss of focus ends it. The letter is swallowed even when the button is hidden.
            if (!event->isAutoRepeat() && !m_comparingByKey && m_toolbarView->compareBtn()->isVisible()) {
                m_comparingByKey = true;
                m_session->compare(true);
            }
            return;
        case Qt::Key_H:
            if (!event->isAutoRepeat() && m_toolbarView->hdBtn()->isVisible() && m_hd)
                m_hd->hdBegin();
            return;
        case Qt::Key_Escape:
            leftButtonTapped();
            return;
        default:
            break;
        }
    }
    // Reached by unlisted keys and by combinations with Alt or Meta, which the base class may
    // still use.
    ViewController::keyPressEvent(event);
}

void QMEditVC::keyReleaseEvent(QKeyEvent* event)
{
    // Some platforms send a release with each auto-repeat while the key is down; acting on those
    // would end the comparison early.
    if (event->key() == Qt::Key_C && !event->isAutoRepeat() && m_comparingByKey) {
        m_comparingByKey = false;
        m_session->compare(false);
        return;
    }
    ViewController::keyReleaseEvent(event);
}

void QMEditVC::focusOutEvent(QFocusEvent* event)
{
    // A release that goes to another window must not leave the original showing.
    if (m_comparingByKey) {
        // Cleared before ending the comparison, so a release of C that arrives later does not end
        // it a second time.
        m_comparingByKey = false;
        m_session->compare(false);
    }
    ViewController::focusOutEvent(event);
}
