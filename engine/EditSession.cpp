#include "engine/EditSession.h"

#include "engine/Log.h"
#include "engine/QMFileManager.h"
#include "engine/QMUtiValues.h"
#include "platform/system/WorkPool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPromise>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

// History files are JPEGs the store wrote from the photo at its loaded size;
// anything far beyond that is not ours and is not decoded.
constexpr qint64 kMaxHistoryFileBytes = 512LL * 1024 * 1024;
constexpr int kAllocationLimitMb = 1024;

}  // namespace

std::shared_ptr<EditSession> EditSession::create(std::weak_ptr<EditScreen> screen,
                                                 RegionWorker worker, ModeChooser chooser)
{
    return std::shared_ptr<EditSession>(
        new EditSession(std::move(screen), std::move(worker), std::move(chooser)));
}

EditSession::EditSession(std::weak_ptr<EditScreen> screen, RegionWorker worker, ModeChooser chooser)
    : m_screen(std::move(screen)), m_worker(std::move(worker)), m_chooser(std::move(chooser))
{
}

EditSession::~EditSession()
{
    // The screen empties the store when it goes, but a job that outlives the
    // screen writes its entry afterwards; removing our own entries here keeps
    // history files from outliving the session that made them.
    QMFileManager::shared().removeImages(m_imagesSoFar + m_redoimagesSoFar);
}

QString EditSession::newEntryName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void EditSession::openImage(const QImage& image)
{
    const auto screen = m_screen.lock();
    if (image.isNull()) {
        if (screen)
            screen->showErrorStatus(kCannotOpen);
        return;
    }
    if (screen) {
        screen->setUneditedImage(image);
        screen->setDisplayedImage(image);
        screen->frameOverlays(image);
    }
    m_scale = image.devicePixelRatio();
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString name = newEntryName();
    m_imagesSoFar.append(name);
    // Encoding a large photo at full quality takes longer than a frame. The
    // write keeps the session alive so that, should the screen close first,
    // the destructor still finds and removes the file.
    m_storeWrite = QtConcurrent::run(&WorkPool::shared(), [self = shared_from_this(), name, image] {
        QMFileManager::shared().saveImage(name, image);
    });
}

void EditSession::selectTool(int tool)
{
    BrushMode mode = BrushMode::brush;
    switch (tool) {
    case 1: mode = BrushMode::brush; break;
    case 2: mode = BrushMode::lasso; break;
    case 3: mode = BrushMode::rectangle; break;
    default: break;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_brushMode = mode;
    }
    if (tool < 1 || tool > 3)
        return;
    if (const auto screen = m_screen.lock()) {
        for (BrushMode each : {BrushMode::brush, BrushMode::lasso, BrushMode::rectangle})
            screen->setOverlayVisible(each, each == mode);
    }
}

void EditSession::run()
{
    startErase(BrushMode::brush, kGetBrushFailed);
}

void EditSession::lassoRun()
{
    startErase(BrushMode::lasso, kGetLassoFailed);
}

void EditSession::rectangleRun()
{
    startErase(BrushMode::rectangle, kGetRectangleFailed);
}

void EditSession::startErase(BrushMode tool, const QString& missingMaskText)
{
    if (QMUtiValues::shared().isProcessingImg)
        return;
    const auto screen = m_screen.lock();
    if (!screen)
        return;

    const BrushMode mode = brushMode();
    screen->startPulsing(mode);

    const std::optional<QImage> mask = screen->selectionMask(tool);
    if (!mask || mask->isNull()) {
        screen->stopPulsing(mode);
        screen->showErrorStatus(missingMaskText);
        return;
    }
    // After an unreadable history file the display is empty: there is nothing
    // to erase on, and a run would only record an empty entry. While an undo
    // or redo image is still being read, the display is the image before it;
    // erasing on that would bring an undone state back.
    const QImage displayed = screen->displayedImage();
    if (displayed.isNull() || historyLoadPending()) {
        screen->stopPulsing(mode);
        screen->showErrorStatus(kNoImageToErase);
        return;
    }

    RegionRequest request;
    request.mask = *mask;
    request.input = displayed;
    request.cropRect = screen->cropRect(mode);
    request.mergeRect = screen->mergeRect(mode);
    request.mode = m_chooser ? m_chooser() : InpaintingMode::cropROI;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inputImage = displayed;
        m_inpaintMode = request.mode;
    }

    startJob([worker = m_worker, request](EditSession& session) -> JobOutcome {
        if (!worker)
            return {{}, kEraseFailed};
        const RegionResult result = worker(request);
        if (!result.ok())
            return {{}, result.error.isEmpty() ? kEraseFailed : result.error};
        session.commitResult(result.composite, Patch{result.patch, result.mergeRect, result.patchMask});
        return {result.composite, {}};
    });
}

bool EditSession::startJob(Job job, std::function<void()> onFinished)
{
    auto& busy = QMUtiValues::shared().isProcessingImg;
    if (busy || historyLoadPending())
        return false;
    busy = true;
    m_runMode = brushMode();

    std::shared_ptr<EditSession> self = shared_from_this();
    WorkPool::shared().start(
        [self, job = std::move(job), onFinished = std::move(onFinished)]() mutable {
            JobOutcome outcome;
            try {
                outcome = job(*self);
            } catch (const std::exception& e) {
                outcome = {{}, kEraseFailed};
                qmLog(QStringLiteral("Processing failed: ") + QString::fromLocal8Bit(e.what()));
            } catch (...) {
                outcome = {{}, kEraseFailed};
                qmLog(QStringLiteral("Processing failed: unknown error"));
            }
            if (outcome.error.isEmpty() && outcome.composite.isNull())
                outcome.error = kEraseFailed;
            // The session moves into the main-thread block so that its last
            // reference is dropped there, after the finish.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [session = std::move(self), outcome = std::move(outcome),
                 onFinished = std::move(onFinished)]() {
                    session->finishJob(outcome, onFinished);
                },
                Qt::QueuedConnection);
        });
    return true;
}

void EditSession::finishJob(const JobOutcome& outcome, const std::function<void()>& onFinished)
{
    if (outcome.error.isEmpty()) {
        finishInpaint(outcome.composite);
    } else {
        if (const auto screen = m_screen.lock()) {
            screen->stopPulsing(m_runMode);
            screen->showErrorStatus(outcome.error);
        }
        QMUtiValues::shared().isProcessingImg = false;
    }
    if (onFinished)
        onFinished();
}

void EditSession::finishInpaint(const QImage& composite)
{
    // An undo or redo may have come between the commit and this finish; the
    // image it shows (or is reading) is then the current one, not the result.
    bool stillCurrent = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stillCurrent = m_shownGeneration == m_generation && m_inputImage.cacheKey() == composite.cacheKey();
    }
    if (const auto screen = m_screen.lock()) {
        refreshHistoryControls();
        screen->stopPulsing(m_runMode);
        screen->clearSelection(m_runMode);
        if (stillCurrent)
            screen->setDisplayedImage(composite);
    }
    QMUtiValues::shared().isProcessingImg = false;
}

QString EditSession::commitResult(const QImage& composite, const std::optional<Patch>& patch)
{
    // Waited for outside the lock, so that undo and redo are not held up.
    QFuture<void> earlierWrite;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        earlierWrite = m_storeWrite;
    }
    earlierWrite.waitForFinished();

    // The entry is listed at once but its file is written outside the lock:
    // encoding a large photo takes a while, and the UI thread reads the
    // history meanwhile. A load of this entry (an undo then a redo during the
    // write) waits for the write through m_storeWrite.
    QPromise<void> write;
    write.start();
    QString name;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shownGeneration = ++m_generation;
        if (patch) {
            m_croppedImage = patch->image;
            m_toMergeRect = patch->rect;
            m_mergeMask = patch->mask;
        }
        m_inputImage = composite;
        name = newEntryName();
        m_imagesSoFar.append(name);
        m_storeWrite = write.future();
    }
    QMFileManager::shared().saveImage(name, composite);
    write.finish();
    return name;
}

void EditSession::undoRedo(bool undo)
{
    QString name;
    quint64 generation = 0;
    QFuture<void> earlierWrite;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (undo && m_imagesSoFar.size() > 1) {
            m_redoimagesSoFar.append(m_imagesSoFar.takeLast());
            name = m_imagesSoFar.last();
        } else if (!undo && !m_redoimagesSoFar.isEmpty()) {
            name = m_redoimagesSoFar.last();
            m_imagesSoFar.append(m_redoimagesSoFar.takeLast());
        }
        if (!name.isEmpty()) {
            generation = ++m_generation;
            earlierWrite = m_storeWrite;
        }
    }
    refreshHistoryControls();
    if (name.isEmpty())
        return;

    const QString path = QMFileManager::shared().pathForEntry(name);
    const qreal scale = m_scale;
    std::weak_ptr<EditSession> weak = weak_from_this();
    WorkPool::shared().start([weak, earlierWrite, path, scale, generation]() mutable {
        // The newest entry's file may still be on its way to disk; writes
        // happen one after another, so the last one finished means all have.
        earlierWrite.waitForFinished();
        QImage image = path.isEmpty() ? QImage() : loadHistoryImageAt(path, scale);
        if (image.isNull())
            qmLog(QStringLiteral("Image not found."));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, generation, image = std::move(image)]() {
                if (const auto session = weak.lock())
                    session->historyImageArrived(generation, image);
            },
            Qt::QueuedConnection);
    });
}

void EditSession::historyImageArrived(quint64 generation, const QImage& image)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (generation != m_generation)
            return;  // a later undo, redo or result has superseded it
        m_inputImage = image;
        m_shownGeneration = generation;
    }
    if (const auto screen = m_screen.lock())
        screen->setDisplayedImage(image);
}

bool EditSession::historyLoadPending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shownGeneration != m_generation;
}

void EditSession::refreshHistoryControls()
{
    qsizetype n = 0;
    qsizetype r = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        n = m_imagesSoFar.size();
        r = m_redoimagesSoFar.size();
    }
    if (const auto screen = m_screen.lock()) {
        screen->setUndoEnabled(n > 1);
        screen->setCompareAndHdVisible(n >= 2);
        screen->setRedoEnabled(r > 0);
    }
}

void EditSession::compare(bool begin)
{
    if (const auto screen = m_screen.lock())
        screen->setPreviewHidden(begin);
}

QImage EditSession::loadHistoryImage(const QString& name) const
{
    const QString path = QMFileManager::shared().pathForEntry(name);
    const QImage image = path.isEmpty() ? QImage() : loadHistoryImageAt(path, m_scale);
    if (image.isNull())
        qmLog(QStringLiteral("Image not found."));
    return image;
}

QImage EditSession::loadHistoryImageAt(const QString& path, qreal scale)
{
    QFile file(path);
    if (!file.exists() || file.size() > kMaxHistoryFileBytes || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMb);
    QImage image = reader.read();
    if (!image.isNull())
        image.setDevicePixelRatio(scale);
    return image;
}

EditSession::PatchState EditSession::patchState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_croppedImage, m_toMergeRect, m_inputImage, m_mergeMask};
}

QStringList EditSession::imagesSoFar() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_imagesSoFar;
}

QStringList EditSession::redoimagesSoFar() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_redoimagesSoFar;
}

QImage EditSession::inputImage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inputImage;
}

std::optional<QImage> EditSession::croppedImage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_croppedImage;
}

std::optional<QRectF> EditSession::toMergeRect() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_toMergeRect;
}

InpaintingMode EditSession::inpaintMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inpaintMode;
}

BrushMode EditSession::brushMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_brushMode;
}
