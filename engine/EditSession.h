#pragma once
// The state of editing one photo and the operations that change it: opening,
// tool choice, erase runs, the undo/redo history and the history controls.
//
// In: the photo (openImage), the screen's selection and commands, an injected
// region worker (run on the global thread pool) and a mode chooser. Out: the
// results on the screen, one history entry per result whose image lives in
// the temporary image store under its entry name. A failed or refused run
// leaves history and store untouched, returns the screen to idle with the
// selection kept, and says why through the screen's error status.
//
// Threads: everything runs on the main thread except a job's body, the store
// write of the opened photo and the reading back of history images, which run
// on the work pool so that the UI thread never waits on a file or a codec.
// One mutex serialises the fields that a job writes (inputImage, croppedImage,
// toMergeRect, imagesSoFar) against undo and redo; it is never held while a
// file is encoded or written. Store writes are chained: each commit waits for
// the write before it, and a history read waits for the newest write, so an
// entry's file exists before anything reads it. Undo and redo move the
// names at once and show the image when it has been read; each bumps a
// generation so that only the newest read reaches the screen, and until it
// has, runs are refused (the display is not yet the image they would erase
// on). The process-wide busy flag keeps jobs from overlapping. Create it with
// create(): a running job or a pending store write holds the session strongly
// until it is done; the session holds the screen weakly and skips it once it
// is gone.

#include "engine/EditScreen.h"
#include "engine/EraseTypes.h"

#include <QFuture>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class EditSession : public std::enable_shared_from_this<EditSession> {
public:
    using RegionWorker = std::function<RegionResult(const RegionRequest&)>;
    using ModeChooser = std::function<InpaintingMode()>;

    // The patch of the most recent erase, where it went (image points) and
    // the coverage it was written with (null: written whole).
    struct Patch {
        QImage image;
        QRectF rect;
        QImage mask;
    };

    // A snapshot, taken under the lock, of what HD works from.
    struct PatchState {
        std::optional<QImage> croppedImage;
        std::optional<QRectF> toMergeRect;
        QImage inputImage;
        QImage mergeMask;  // the last patch's coverage; null when written whole
    };

    // What a background job gives back: the composite it committed, or why it
    // failed (then it must not have committed anything).
    struct JobOutcome {
        QImage composite;
        QString error;
    };
    using Job = std::function<JobOutcome(EditSession&)>;

    static std::shared_ptr<EditSession> create(std::weak_ptr<EditScreen> screen,
                                               RegionWorker worker, ModeChooser chooser);
    ~EditSession();

    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    // Main-thread operations.
    void openImage(const QImage& image);
    void selectTool(int tool);
    void run();
    void lassoRun();
    void rectangleRun();
    // Moves the entry names and refreshes the controls now; the image is read
    // on the pool and shown, with inputImage, when it arrives (if no later
    // undo, redo or result has superseded it).
    void undoRedo(bool undo);
    void refreshHistoryControls();
    void compare(bool begin);
    // Ends a run: controls refreshed, pulsing stopped, selection cleared and
    // the composite shown, unless an undo or redo came after its commit (the
    // image that one shows is then the current one).
    void finishInpaint(const QImage& composite);

    // Any thread: the image of an entry as the store wrote it, at the photo's
    // scale; a null image (and "Image not found." logged) when it cannot be
    // read. Blocks on the file and the decoder.
    QImage loadHistoryImage(const QString& name) const;

    // True while an undo or redo image is being read and the screen still
    // shows the previous one.
    bool historyLoadPending() const;

    // Starts `job` on the work pool unless a run is in progress or a history
    // image is still being read (then it returns false and does nothing). Sets the busy flag now; on the main
    // thread afterwards, finishInpaint with the outcome's composite or, on
    // failure, stops the pulsing, keeps the selection, clears the flag and
    // shows the error. `onFinished` then runs on the main thread either way
    // (it must hold anything of the screen weakly).
    bool startJob(Job job, std::function<void()> onFinished = {});

    // Any thread: records a result as a new history entry under the lock
    // (patch and rectangle when given, inputImage, a fresh entry name, the
    // store file), after any earlier store write of the session. A history
    // image still being read is superseded. Returns the entry name.
    QString commitResult(const QImage& composite, const std::optional<Patch>& patch = std::nullopt);

    // Snapshots, any thread.
    PatchState patchState() const;
    QStringList imagesSoFar() const;
    QStringList redoimagesSoFar() const;
    QImage inputImage() const;
    std::optional<QImage> croppedImage() const;
    std::optional<QRectF> toMergeRect() const;
    InpaintingMode inpaintMode() const;
    BrushMode brushMode() const;

    // Status texts of refused and failed runs. The missing-mask texts are shown
    // exactly as written.
    static inline const QString kGetBrushFailed = QStringLiteral("Get Brush falied");
    static inline const QString kGetLassoFailed = QStringLiteral("Get Lasso falied");
    static inline const QString kGetRectangleFailed = QStringLiteral("Get Rectangle falied");
    static inline const QString kNoImageToErase = QStringLiteral("There is no image to erase on.");
    static inline const QString kEraseFailed = QStringLiteral("The erase did not produce a result.");
    static inline const QString kCannotOpen = QStringLiteral("The photo could not be opened.");

private:
    EditSession(std::weak_ptr<EditScreen> screen, RegionWorker worker, ModeChooser chooser);

    void startErase(BrushMode tool, const QString& missingMaskText);
    void finishJob(const JobOutcome& outcome, const std::function<void()>& onFinished);
    void historyImageArrived(quint64 generation, const QImage& image);
    static QImage loadHistoryImageAt(const QString& path, qreal scale);
    static QString newEntryName();

    const std::weak_ptr<EditScreen> m_screen;
    const RegionWorker m_worker;
    const ModeChooser m_chooser;

    mutable std::mutex m_mutex;
    QStringList m_imagesSoFar;
    QStringList m_redoimagesSoFar;
    QImage m_inputImage;
    std::optional<QImage> m_croppedImage;
    std::optional<QRectF> m_toMergeRect;
    QImage m_mergeMask;
    // The newest store write (the opened photo's or a result's); later writes
    // and history reads wait for it.
    QFuture<void> m_storeWrite;
    // Bumped by every undo, redo and result; a history image read for an
    // older generation is dropped. Shown == current when nothing is pending.
    quint64 m_generation = 0;
    quint64 m_shownGeneration = 0;
    InpaintingMode m_inpaintMode = InpaintingMode::cropROI;
    BrushMode m_brushMode = BrushMode::brush;

    std::atomic<qreal> m_scale{1.0};  // the opened photo's, restored on reload
    BrushMode m_runMode = BrushMode::brush;  // main thread: the overlay a run pulses
};
