/*
 * Stands in for the real screen in engine tests: getters return whatever the test left in the
 * public fields, while setters keep the last value, add to a list or bump a counter. A test
 * therefore arranges its input and reads the effects on the same object. The fields have no lock,
 * so a test should let a run finish before it reads them.
 */
#pragma once
// A screen for engine tests that records every call the session and HD make.

#include "engine/EditScreen.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <optional>

// The per-mode arrays hold three elements and are indexed with this unchecked, so the values of
// BrushMode must stay within 0 to 2.
inline int idx(BrushMode m)
{
    return static_cast<int>(m);
}

// Records what the session does to the screen.
struct FakeScreen : EditScreen {
    QImage displayed, unedited, framedOn;
    std::optional<QImage> masks[3];
    // Both rectangles are fractions of the image and serve every mode alike: on a 200 x 150 photo
    // the merge rectangle covers (60, 45, 80, 60).
    QRectF crop{0.25, 0.25, 0.5, 0.5};
    QRectF merge{0.3, 0.3, 0.4, 0.4};
    int starts[3]{}, stops[3]{}, clears[3]{};
    // Empty until the overlay of that mode is first shown or hidden, which tells "not touched"
    // from "hidden".
    std::optional<bool> visible[3];
    bool undoEnabled = false, redoEnabled = false, compareHdVisible = false, previewHidden = false;
    int refreshes = 0, displaySets = 0;
    QStringList errors;

    // Leaves out the HD records, the overlay visibility and the plain state setters, so a total of
    // zero does not mean the screen was left alone.
    int calls() const
    {
        int n = refreshes + displaySets + errors.size();
        for (int i = 0; i < 3; ++i)
            n += starts[i] + stops[i] + clears[i];
        return n;
    }

    QImage displayedImage() const override { return displayed; }
    void setDisplayedImage(const QImage& image) override { displayed = image; ++displaySets; }
    void setUneditedImage(const QImage& image) override { unedited = image; }
    void frameOverlays(const QImage& image) override { framedOn = image; }
    std::optional<QImage> selectionMask(BrushMode m) override { return masks[idx(m)]; }
    QRectF cropRect(BrushMode) override { return crop; }
    QRectF mergeRect(BrushMode) override { return merge; }
    void startPulsing(BrushMode m) override { ++starts[idx(m)]; }
    void stopPulsing(BrushMode m) override { ++stops[idx(m)]; }
    void clearSelection(BrushMode m) override { ++clears[idx(m)]; }
    void setOverlayVisible(BrushMode m, bool v) override { visible[idx(m)] = v; }
    // Only the undo setter counts a refresh, so setting undo and redo together adds one, not two.
    void setUndoEnabled(bool e) override { undoEnabled = e; ++refreshes; }
    void setRedoEnabled(bool e) override { redoEnabled = e; }
    void setCompareAndHdVisible(bool v) override { compareHdVisible = v; }
    void setPreviewHidden(bool h) override { previewHidden = h; }
    void showErrorStatus(const QString& text) override { errors << text; }

    // HD: the scanning effect, info texts, the alert (kept, not answered, so
    // that a test can choose its action) and busy notices.
    int scanStarts = 0, scanStops = 0, busyNotices = 0;
    QStringList infos;
    struct Alert {
        QString title, message, actionTitle;
        std::function<void()> action;
    };
    QList<Alert> alerts;

    void startScanning() override { ++scanStarts; }
    void stopScanning() override { ++scanStops; }
    void showInfoStatus(const QString& text) override { infos << text; }
    void presentAlert(const QString& title, const QString& message, const QString& actionTitle,
                      std::function<void()> action) override
    {
        alerts.append({title, message, actionTitle, std::move(action)});
    }
    void showBusyNotice() override { ++busyNotices; }
};
