/*
 * Paints the bubble's background itself and leaves the text to a child label, which Qt draws on
 * top. Both are laid out from the widget's current size, so the box, tip and label stay aligned
 * after a resize.
 */
#include "edit/BubbleView.h"

#include "shell/QMResources.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

BubbleView::BubbleView(QWidget* parent)
    : QWidget(parent)
    , m_valueLabel(new QLabel(this))
    , m_fill(QMResources::color(QStringLiteral("bubblebg")).value_or(QColor(0xF2, 0xF2, 0xF2)))
{
    // Lets presses and drags reach whatever lies beneath the bubble.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_valueLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_valueLabel->font();
    font.setPixelSize(10);
    m_valueLabel->setFont(font);
    QPalette palette = m_valueLabel->palette();
    palette.setColor(QPalette::WindowText,
                     QMResources::color(QStringLiteral("bubbleText")).value_or(QColor(0x1C, 0x1C, 0x1E)));
    m_valueLabel->setPalette(palette);
}

void BubbleView::resizeEvent(QResizeEvent*)
{
    // One pixel further in than the painted box, which is inset by 5 at top and bottom.
    m_valueLabel->setGeometry(rect().adjusted(0, 6, 0, -6));
}

void BubbleView::paintEvent(QPaintEvent*)
{
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds.adjusted(0, 5, 0, -5), 4, 4);
    QPainterPath tip;
    // At 40 x 30 the box spans y 5 to 25, and the tip runs from (17.5, 25) to (20, 30).
    tip.moveTo(bounds.center().x() - 2.5, bounds.bottom() - 5);
    tip.lineTo(bounds.center().x(), bounds.bottom());
    tip.lineTo(bounds.center().x() + 2.5, bounds.bottom() - 5);
    tip.closeSubpath();
    shape = shape.united(tip);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, m_fill);
}
