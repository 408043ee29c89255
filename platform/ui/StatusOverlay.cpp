/*
 * Shows one status panel at a time, painted from the current kind and text. The show methods meet
 * in showKind(), which moves the overlay to its host, notes the start time and either spins or
 * schedules a hide. dismiss() also schedules a hide, and both use one timer that ends in
 * hideNow(), so the latest request decides when the panel goes.
 */
#include "platform/ui/StatusOverlay.h"

#include "platform/ui/EdgePin.h"
#include "platform/ui/WindowLookup.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

StatusOverlay* StatusOverlay::shared()
{
    // The overlay becomes a child of its host and dies with it; the QPointer then reads null and
    // the next call builds a new one.
    static QPointer<StatusOverlay> instance;
    if (!instance)
        instance = new StatusOverlay;
    return instance;
}

StatusOverlay::StatusOverlay(QWidget* parent)
    : QWidget(parent)
    , m_spin(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &StatusOverlay::hideNow);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    hide();
}

void StatusOverlay::setMinimumDisplayTime(double seconds)
{
    m_minimumMs = std::max<qint64>(0, qint64(seconds * 1000.0));
}

void StatusOverlay::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void StatusOverlay::setHost(QWidget* host)
{
    m_fixedHost = host;
}

qint64 StatusOverlay::now() const
{
    // An empty clock means system time.
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

int StatusOverlay::scheduledHideMs() const
{
    return m_hideTimer.isActive() ? m_hideTimer.interval() : -1;
}

void StatusOverlay::showProgress(const QString& text)
{
    showKind(Kind::progress, text);
}

void StatusOverlay::showSuccess(const QString& text)
{
    showKind(Kind::success, text);
}

void StatusOverlay::showError(const QString& text)
{
    showKind(Kind::error, text);
}

void StatusOverlay::showInfo(const QString& text)
{
    showKind(Kind::info, text);
}

void StatusOverlay::showKind(Kind kind, const QString& text)
{
    // A fixed host that has been destroyed reads null, so the key window is used again.
    QWidget* host = m_fixedHost ? m_fixedHost.data() : WindowLookup::keyWindow();
    if (host && parentWidget() != host) {
        setParent(host);
        EdgePin::pin(this);
    }
    m_kind = kind;
    m_text = text;
    m_shownAt = now();
    // A hide left over from the previous panel would otherwise close this one early.
    m_hideTimer.stop();
    if (kind == Kind::progress) {
        m_spin->start();
    } else {
        m_spin->stop();
        // Long texts get time to be read.
        const qint64 reading = 500 + qint64(text.size()) * 60;
        // With the 2000 ms minimum, 20 characters read in 1700 ms and stay 2000, 50 stay 3500, and
        // from 75 on the reading time is capped at 5000. A minimum above 5000 still wins.
        scheduleHide(std::max(m_minimumMs, std::min<qint64>(reading, 5000)));
    }
    // Without a parent, show() would open the overlay as a window of its own.
    if (parentWidget()) {
        raise();
        show();
    }
    update();
}

void StatusOverlay::dismiss()
{
    if (m_kind == Kind::none)
        return;
    const qint64 shown = now() - m_shownAt;
    // Dismissed 500 ms after showing, a panel with a 2000 ms minimum stays 1500 more; after 2000
    // ms the wait is 0. This also replaces the longer reading time of a success, error or info
    // panel.
    scheduleHide(std::max<qint64>(0, m_minimumMs - shown));
}

void StatusOverlay::scheduleHide(qint64 ms)
{
    // The cap of one day keeps the value within int; start() restarts a timer that is already
    // running.
    m_hideTimer.start(int(std::min<qint64>(ms, 24 * 3600 * 1000)));
}

void StatusOverlay::hideNow()
{
    m_kind = Kind::none;
    m_text.clear();
    m_spin->stop();
    hide();
}

void StatusOverlay::paintEvent(QPaintEvent*)
{
    if (m_kind == Kind::none)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QFont font = p.font();
    font.setPixelSize(15);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int textWidth = std::min(260, std::max(100, fm.horizontalAdvance(m_text) + 4));
    // Wraps the text at 100 to 260 pixels wide and measures the height it needs.
    const QRect textRect = fm.boundingRect(QRect(0, 0, textWidth, 1000), Qt::AlignCenter | Qt::TextWordWrap, m_text);
    const int iconSize = 32;
    const int pad = 18;
    const int w = std::max(textRect.width(), iconSize) + 2 * pad;
    // Text 18 pixels high gives 18 + 32 + 10 + 18 + 18 = 96; without text the panel is 68 high.
    const int h = pad + iconSize + (m_text.isEmpty() ? 0 : 10 + textRect.height()) + pad;
    const QRectF panel(QPointF((width() - w) / 2.0, (height() - h) / 2.0), QSizeF(w, h));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(28, 28, 30, 235));
    p.drawRoundedRect(panel, 14, 14);

    const QRectF icon(panel.center().x() - iconSize / 2.0, panel.top() + pad, iconSize, iconSize);
    QPen pen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (m_kind) {
    case Kind::progress: {
        // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the minus sign
        // turns the three-quarter arc clockwise.
        const int start = int(-m_spin->currentValue().toDouble() * 16);
        p.drawArc(icon.adjusted(3, 3, -3, -3), start, 270 * 16);
        break;
    }
    case Kind::success:
        p.drawPolyline(QPolygonF({icon.topLeft() + QPointF(6, 17), icon.topLeft() + QPointF(13, 24),
                                  icon.topLeft() + QPointF(26, 9)}));
        break;
    case Kind::error:
        p.drawLine(icon.topLeft() + QPointF(8, 8), icon.topLeft() + QPointF(24, 24));
        p.drawLine(icon.topLeft() + QPointF(24, 8), icon.topLeft() + QPointF(8, 24));
        break;
    case Kind::info:
        p.drawEllipse(icon.adjusted(2, 2, -2, -2));
        p.drawLine(icon.topLeft() + QPointF(16, 14), icon.topLeft() + QPointF(16, 23));
        p.setBrush(Qt::white);
        p.drawEllipse(icon.topLeft() + QPointF(16, 9.5), 0.6, 0.6);
        break;
    case Kind::none:
        break;
    }
    if (!m_text.isEmpty()) {
        p.setPen(Qt::white);
        const QRectF t(panel.left() + pad, icon.bottom() + 10, panel.width() - 2 * pad, textRect.height());
        p.drawText(t, Qt::AlignCenter | Qt::TextWordWrap, m_text);
    }
}
