#pragma once
// What the edit session asks of the screen that shows it: the displayed and
// unedited images, the three selection overlays (one per BrushMode), the
// history controls and the status overlay. The edit screen implements it with
// widgets; tests implement it with a recording fake.
//
// Every call comes from the main thread. The session holds the screen through
// a std::weak_ptr and never touches it once it has expired; a QWidget screen
// can hand out a non-owning shared_ptr to itself (no-op deleter) that it keeps
// as a member, so that the weak reference expires when the widget goes.

#include "engine/EraseTypes.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class EditScreen {
public:
    virtual ~EditScreen() = default;

    // The current image (previewImageView); a null image when it is empty.
    virtual QImage displayedImage() const = 0;
    virtual void setDisplayedImage(const QImage& image) = 0;
    // The photo as opened (originImageView); never changes afterwards.
    virtual void setUneditedImage(const QImage& image) = 0;
    // Frames the three overlays on the image's aspect-fit rectangle.
    virtual void frameOverlays(const QImage& image) = 0;

    // The overlay of `mode`: its selection mask (none when there is no
    // selection) and its crop and merge rectangles, normalized to the overlay.
    virtual std::optional<QImage> selectionMask(BrushMode mode) = 0;
    virtual QRectF cropRect(BrushMode mode) = 0;
    virtual QRectF mergeRect(BrushMode mode) = 0;
    virtual void startPulsing(BrushMode mode) = 0;
    virtual void stopPulsing(BrushMode mode) = 0;
    virtual void clearSelection(BrushMode mode) = 0;
    virtual void setOverlayVisible(BrushMode mode, bool visible) = 0;

    // History controls: title bar undo/redo, toolbar compare and HD.
    virtual void setUndoEnabled(bool enabled) = 0;
    virtual void setRedoEnabled(bool enabled) = 0;
    virtual void setCompareAndHdVisible(bool visible) = 0;

    // Compare: hiding the preview lets the unedited image underneath show.
    virtual void setPreviewHidden(bool hidden) = 0;

    virtual void showErrorStatus(const QString& text) = 0;

    // HD. The scanning effect over the photo while a run works on it.
    virtual void startScanning() = 0;
    virtual void stopScanning() = 0;
    // A status text that informs rather than reports a failure.
    virtual void showInfoStatus(const QString& text) = 0;
    // An alert with a single default action and no other way out; `action`
    // runs on the main thread when the action is chosen.
    virtual void presentAlert(const QString& title, const QString& message, const QString& actionTitle,
                              std::function<void()> action) = 0;
    // The notice a tool tap gets while a run is in progress.
    virtual void showBusyNotice() = 0;
};
