/*
 * Puts a tagged cover over a view and takes it off again. The cover is tracked by a pointer that
 * clears itself on deletion, and is also findable by tag, which is how stopCovering() reaches it.
 */
#include "library/LoadingShimmer.h"

#include "library/ShimmerCover.h"
#include "platform/ui/ViewTag.h"

#include <QWidget>

LoadingShimmer& LoadingShimmer::shared()
{
    static LoadingShimmer* instance = new LoadingShimmer;  // lives for the process
    return *instance;
}

void LoadingShimmer::startCovering(QWidget* view)
{
    if (!view)
        return;
    bool hasSubviews = false;
    for (QObject* child : view->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // A leftover cover is not content, so it does not make an empty view worth covering.
        if (w && ViewTag::of(w) != coverTag) {
            hasSubviews = true;
            break;
        }
    }
    if (!hasSubviews)
        return;

    // Deleted immediately, so the tag search below cannot find this cover again.
    if (m_viewCover)
        delete m_viewCover.data();
    if (QWidget* stale = ViewTag::find(view, coverTag))
        delete stale;

    auto* cover = new ShimmerCover(view);
    ViewTag::set(cover, coverTag);
    cover->raise();
    cover->show();
    m_viewCover = cover;
}

void LoadingShimmer::stopCovering(QWidget* view)
{
    if (!view)
        return;
    QWidget* cover = ViewTag::find(view, coverTag);
    if (!cover)
        return;
    delete cover;
}

QPainterPath LoadingShimmer::coverablePath() const
{
    return m_viewCover ? m_viewCover->coverablePath() : QPainterPath();
}
