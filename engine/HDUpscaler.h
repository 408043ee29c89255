#pragma once
// HD: sends the last erase's patch through the super-resolution network and
// draws the sharper result back into the last merge rectangle of the current
// image, as a new history entry. The first request ever explains HD in an
// alert; its only action runs HD and remembers ("hdmsgshowed") that it was
// shown.
//
// In: the edit session (weak), its screen (weak), the user-defaults store and
// the upscaler (the installed model; the built-in enhancer when none is).
// Out: through the session (startJob/commitResult) a new entry and the result
// on screen; the scanning effect runs meanwhile. Without a patch the screen
// shows the "nocrop" info status; a request while any run is in progress gets
// the busy notice and changes nothing; a failed upscale ends the run with an
// error status and no entry. croppedImage and toMergeRect are left as they are.
//
// Main thread only, except the job body (the session's pool). Create it with
// create() and keep the shared_ptr with the screen; the alert's action holds
// it weakly.

#include "engine/EditScreen.h"
#include "engine/EditSession.h"
#include "engine/models/ModelRunner.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class UserDefaults;

class HDUpscaler : public std::enable_shared_from_this<HDUpscaler> {
public:
    // The patch and the coverage it will be blended through (null: all of it).
    using Upscale = std::function<ModelRunner::Result(const QImage& patch, const QImage& coverage)>;

    static inline const QString kShownKey = QStringLiteral("hdmsgshowed");
    static inline const QString kNoPatchToEnhance = QStringLiteral("There is no erased region to enhance.");
    static inline const QString kEnhanceFailed = QStringLiteral("HD enhancement failed.");

    static std::shared_ptr<HDUpscaler> create(std::weak_ptr<EditSession> session, std::weak_ptr<EditScreen> screen,
                                              UserDefaults& defaults, Upscale upscale = &ModelRunner::upscale);

    // The toolbar's HD control.
    void hdBegin();
    // Runs HD now (after the explanation, or when it was shown before).
    void runHD();

    // The pixel step: `upscaled` (the network's output for the patch)
    // stretched over `rect` (points) of a copy of `base` and blended there
    // through `coverage` (the patch's pixel size; null = written whole).
    // Null when the rectangle misses the image or the inputs do not fit.
    static QImage composite(const QImage& base, const QImage& upscaled, const QRectF& rect, const QImage& coverage);

private:
    HDUpscaler(std::weak_ptr<EditSession> session, std::weak_ptr<EditScreen> screen, UserDefaults& defaults,
               Upscale upscale);

    const std::weak_ptr<EditSession> m_session;
    const std::weak_ptr<EditScreen> m_screen;
    UserDefaults& m_defaults;
    const Upscale m_upscale;
};
