/*
 * Takes the session's last patch, upscales it and blends the result into the current image as a
 * new entry. hdBegin gates the request behind the busy flag and a one-time alert, runHD checks
 * again and hands a job to the session, and composite does the pixel work inside that job. Session
 * and screen are held weakly, so either may be gone by the time a step runs.
 */
#include "engine/HDUpscaler.h"

#include "engine/Log.h"
#include "engine/PatchCompositor.h"
#include "engine/QMUtiValues.h"
#include "platform/system/UserDefaults.h"

#include <QElapsedTimer>

std::shared_ptr<HDUpscaler> HDUpscaler::create(std::weak_ptr<EditSession> session, std::weak_ptr<EditScreen> screen,
                                               UserDefaults& defaults, Upscale upscale)
{
    // The constructor is private, out of make_shared's reach, hence the plain new. The shared_ptr
    // has to exist before hdBegin is called, because weak_from_this yields an empty pointer
    // otherwise and the alert's action would then do nothing.
    return std::shared_ptr<HDUpscaler>(
        new HDUpscaler(std::move(session), std::move(screen), defaults, std::move(upscale)));
}

HDUpscaler::HDUpscaler(std::weak_ptr<EditSession> session, std::weak_ptr<EditScreen> screen, UserDefaults& defaults,
                       Upscale upscale)
    : m_session(std::move(session)), m_screen(std::move(screen)), m_defaults(defaults), m_upscale(std::move(upscale))
{
}

void HDUpscaler::hdBegin()
{
    const auto screen = m_screen.lock();
    if (!screen)
        return;
    // The HD control stays live during runs; runs never overlap, so a request
    // meanwhile is refused like a tool tap, before any alert.
    if (QMUtiValues::shared().isProcessingImg) {
        screen->showBusyNotice();
        return;
    }
    if (m_defaults.boolForKey(kShownKey)) {
        runHD();
        return;
    }
    std::weak_ptr<HDUpscaler> weakSelf = weak_from_this();
    screen->presentAlert(qtTrId("message_title"), qtTrId("hdmsg"), qtTrId("hddone"), [weakSelf] {
        if (const auto self = weakSelf.lock()) {
            self->runHD();
            self->m_defaults.setBool(kShownKey, true);
        }
    });
}

void HDUpscaler::runHD()
{
    const auto screen = m_screen.lock();
    const auto session = m_session.lock();
    if (!screen || !session)
        return;
    // Checked a second time because the alert can stay open for a while: a run may have started
    // between hdBegin's check and the user's answer.
    if (QMUtiValues::shared().isProcessingImg) {
        screen->showBusyNotice();
        return;
    }
    // The patch is taken here and travels into the job by value, while the merge rectangle, mask
    // and current image are read from the session once the job runs.
    const std::optional<QImage> patch = session->patchState().croppedImage;
    if (!patch || patch->isNull()) {
        screen->showInfoStatus(qtTrId("nocrop"));
        return;
    }

    // The effect starts before the job is accepted, so a refusal by startJob has to stop it again
    // below; the callback given to startJob stops it otherwise.
    screen->startScanning();
    std::weak_ptr<EditScreen> weakScreen = m_screen;
    const bool started = session->startJob(
        [upscale = m_upscale, patch = *patch](EditSession& s) -> EditSession::JobOutcome {
            QElapsedTimer timer;
            timer.start();
            const EditSession::PatchState state = s.patchState();
            if (!state.toMergeRect || state.inputImage.isNull())
                return {{}, kNoPatchToEnhance};
            QImage result;
            {
                ModelRunner::Result up = upscale ? upscale(patch, state.mergeMask) : ModelRunner::Result{{}, kEnhanceFailed};
                if (!up.ok()) {
                    qmLog(QStringLiteral("HD failed: ") + up.error);
                    return {{}, kEnhanceFailed + QLatin1Char(' ') + up.error};
                }
                result = composite(state.inputImage, up.image, *state.toMergeRect, state.mergeMask);
            }
            if (result.isNull())
                return {{}, kEnhanceFailed};
            s.commitResult(result);
            qmLog(QStringLiteral("HD took %1 ms").arg(timer.elapsed()));
            return {result, {}};
        },
        [weakScreen] {
            if (const auto s = weakScreen.lock())
                s->stopScanning();
        });
    if (!started) {
        screen->stopScanning();
        screen->showBusyNotice();
    }
}

QImage HDUpscaler::composite(const QImage& base, const QImage& upscaled, const QRectF& rect, const QImage& coverage)
{
    if (base.isNull() || upscaled.isNull())
        return {};
    // Points become pixels through the base's scale: at scale 2, a rectangle at (10, 20) of 30 x
    // 40 points lands on pixels (20, 40), 60 x 80.
    const QRect target = PatchCompositor::pixelRect(rect, base.devicePixelRatio(), base.rect());
    if (target.isEmpty())
        return {};
    const QImage fill = PatchCompositor::resampleOnto(upscaled, target, target);
    // The coverage was made for this rectangle of an image of this size; a
    // differing size (only if the current image is not the one the patch
    // came from) is stretched to fit.
    QImage cover = coverage;
    if (!cover.isNull() && cover.size() != target.size())
        cover = cover.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out = PatchCompositor::writableCopy(base);
    if (fill.isNull() || out.isNull() || !PatchCompositor::blendInto(out, target, fill, cover))
        return {};
    return out;
}
