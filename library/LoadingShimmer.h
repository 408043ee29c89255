#pragma once
// The process-wide shimmer for loading placeholders. startCovering lays a
// cover (tagged 1024) over a view with children: a band sweeps through the
// children's outlines. There is one cover at a time: covering another view
// takes it off the first, and each covering starts from a fresh cover and
// fresh outlines, so nothing accumulates over the process's life.
// stopCovering removes the cover found by its tag under the view; it does
// nothing when the view is not covered. Main thread only.

#include "library/ShimmerCover.h"

#include <QObject>
#include <QPainterPath>
#include <QPointer>

class QWidget;


class LoadingShimmer : public QObject {
    Q_OBJECT
public:
    static constexpr int coverTag = 1024;

    static LoadingShimmer& shared();

    void startCovering(QWidget* view);
    void stopCovering(QWidget* view);

    // The current cover, or nullptr after stopCovering / before any covering.
    ShimmerCover* viewCover() const { return m_viewCover; }
    QPainterPath coverablePath() const;

private:
    LoadingShimmer() = default;

    QPointer<ShimmerCover> m_viewCover;
};
