/*
 * Draws a moving gradient clipped to the rectangles of the covered view's child widgets. A looping
 * animation from 0 to 1 triggers repaints, and each paint turns the current progress into stop
 * positions. An event filter keeps the cover as large as its parent, while the outlines are
 * retaken lazily in paintEvent when the size they were taken for no longer matches.
 */
#include "library/ShimmerCover.h"

#include "shell/QMUtils.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// Stop colours and the stop locations at the start and end of a sweep, as
// fractions of a gradient axis running from -1.4 to 1.4 widths.
constexpr const char* kColors[] = {"1d1d1d", "292929", "343433", "222221", "1d1d1d"};
constexpr double kFrom[] = {-1.4, -1.4, 0.0, 0.2, 1.2};
constexpr double kTo[] = {0.0, 1.0, 1.0, 1.2, 1.2};
constexpr double kAxisStart = -1.4;
constexpr double kAxisEnd = 1.4;

}  // namespace

ShimmerCover::ShimmerCover(QWidget* covered)
    : QWidget(covered)
    , m_animation(new QVariantAnimation(this))
{
    // Clicks pass through to the view beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The cover takes the covered view's background; a clear view gives none.
    if (covered->autoFillBackground())
        m_background = covered->palette().color(covered->backgroundRole());
    setGeometry(0, 0, covered->width(), covered->height());
    takeOutlines();
    covered->installEventFilter(this);

    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kPeriodMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_animation->start();
}

double ShimmerCover::progress() const
{
    return m_animation->currentValue().toDouble();
}

void ShimmerCover::setProgress(double progress)
{
    // The animation's clock is the only store of progress: 0.5 becomes 450 ms, and a running
    // animation carries on from there.
    m_animation->setCurrentTime(int(std::clamp(progress, 0.0, 1.0) * kPeriodMs));
    update();
}

QList<double> ShimmerCover::stopPositions(double progress, double width)
{
    QList<double> xs;
    for (int i = 0; i < 5; ++i) {
        const double location = kFrom[i] + (kTo[i] - kFrom[i]) * progress;
        // With width 100 and progress 0.5, the first stop is at location -0.7, so x = (-1.4 - 0.7
        // * 2.8) * 100 = -336; the last stays at 196 throughout.
        xs.append((kAxisStart + location * (kAxisEnd - kAxisStart)) * width);
    }
    return xs;
}

void ShimmerCover::takeOutlines()
{
    QWidget* covered = parentWidget();
    m_path = QPainterPath();
    // Winding fill keeps overlapping children solid; the odd-even rule would leave holes where two
    // overlap.
    m_path.setFillRule(Qt::WindingFill);
    for (QObject* child : covered->children()) {
        auto* s = qobject_cast<QWidget*>(child);
        // The cover is itself a child of the view, and its full-size rectangle would make the gaps
        // shimmer too.
        if (!s || qobject_cast<ShimmerCover*>(s))
            continue;
        m_path.addRect(QRectF(s->geometry()));
    }
    m_pathForSize = covered->size();
}

bool ShimmerCover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
    // The event is only observed, so the covered view still handles its own resize.
    return false;
}

void ShimmerCover::paintEvent(QPaintEvent*)
{
    // Children are laid out after the covered view's resize is seen here.
    if (parentWidget()->size() != m_pathForSize)
        takeOutlines();

    QPainter p(this);
    if (m_background.isValid() && m_background.alpha() > 0)
        p.fillRect(rect(), m_background);
    if (m_path.isEmpty() || width() <= 0)
        return;

    const QList<double> xs = stopPositions(progress(), width());
    const double span = xs.last() - xs.first();
    QLinearGradient gradient(QPointF(xs.first(), 0), QPointF(span > 0 ? xs.last() : xs.first() + 1, 0));
    for (int i = 0; i < xs.size(); ++i) {
        // Gradient stops must lie in 0..1, so each x is rescaled between the first and last stop.
        const double at = span > 0 ? (xs[i] - xs.first()) / span : double(i) / (xs.size() - 1);
        gradient.setColorAt(std::clamp(at, 0.0, 1.0),
                            QMUtils::colorFromHex(QString::fromLatin1(kColors[i])).value_or(Qt::black));
    }
    p.setClipPath(m_path);
    p.fillRect(rect(), gradient);
}
