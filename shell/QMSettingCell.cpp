/*
 * Builds one settings row from a card widget and three labels, positioned by hand. place()
 * computes the geometry from the card's current size, then calls fitTitle(), which needs the title
 * width place() has just set. A resize or a setSymbol() with a known symbol triggers it, so text
 * written straight to titleLb or contentLb is measured at the next of these. The labels let mouse
 * events through, and the row turns a left release inside its bounds into tapped().
 */
#include "shell/QMSettingCell.h"

#include "shell/QMResources.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kInset = 10;
constexpr int kSymbolPoints = 15;

QColor mainText()
{
    return QMResources::color(QStringLiteral("mainText")).value_or(QColor(Qt::white));
}

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

}  // namespace

QMSettingCell::QMSettingCell(QWidget* parent)
    : QWidget(parent)
    , m_card(new QWidget(this))
{
    setFixedHeight(kRowHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);

    m_card->setObjectName(QStringLiteral("card"));
    const QColor cardColour = QMResources::color(QStringLiteral("cellbgcolor")).value_or(QColor(0x1c, 0x1c, 0x1e));
    m_card->setStyleSheet(QStringLiteral("#card { background: %1; border-radius: 8px; }").arg(cardColour.name()));
    m_card->setAttribute(Qt::WA_StyledBackground);

    iconV = new QLabel(m_card);
    titleLb = new QLabel(m_card);
    contentLb = new QLabel(m_card);
    m_titleFont = titleLb->font();
    m_titleFont.setPixelSize(14);
    titleLb->setFont(m_titleFont);
    QFont contentFont = contentLb->font();
    contentFont.setPixelSize(13);
    contentLb->setFont(contentFont);
    contentLb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : {titleLb, contentLb})
        setTextColour(l, mainText());
    for (QLabel* l : {iconV, titleLb, contentLb})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMSettingCell::setSymbol(const QString& name)
{
    const QIcon icon = QMResources::systemImage(name);
    if (icon.isNull()) {
        iconV->clear();
        return;
    }
    const qreal dpr = devicePixelRatioF();
    QPixmap pm = icon.pixmap(QSize(kSymbolPoints, kSymbolPoints), dpr);
    {
        // SourceIn keeps the symbol's alpha and replaces its colour, so only the drawn shape is
        // tinted. The block ends the painter before the pixmap goes to the label.
        QPainter p(&pm);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRect(QPoint(0, 0), pm.size()), mainText());
    }
    iconV->setPixmap(pm);
    place();
}

void QMSettingCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void QMSettingCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QWidget::mouseReleaseEvent(event);
}

void QMSettingCell::place()
{
    m_card->setGeometry(rect().adjusted(kInset, kInset, -kInset, -kInset));
    const int h = m_card->height();
    const QSize icon = iconV->sizeHint().isValid() ? iconV->sizeHint() : QSize(kSymbolPoints, kSymbolPoints);
    iconV->setGeometry(10, (h - icon.height()) / 2, icon.width(), icon.height());

    const int contentWidth = contentLb->text().isEmpty() ? 0 : contentLb->sizeHint().width();
    const int contentRight = m_card->width() - 5;
    const int titleLeft = 40;
    // In a card 300 wide with content 60 wide, contentRight is 295 and the title runs from 40 to
    // 225. Without content the gap of 10 goes too, and it runs to 295.
    const int titleRight = contentRight - contentWidth - (contentWidth ? 10 : 0);
    titleLb->setGeometry(titleLeft, 0, std::max(0, titleRight - titleLeft), h);
    contentLb->setGeometry(contentRight - contentWidth, 0, contentWidth, h);
    fitTitle();
}

// Starts from m_titleFont each time, so a title shrunk in a narrow row grows back in a wider one.
// From 14 pixels it tries sizes down to 7; if even that is too wide, 7 stays.
void QMSettingCell::fitTitle()
{
    // Shrink down to half the size before letting the text clip.
    QFont f = m_titleFont;
    const int full = m_titleFont.pixelSize();
    for (int px = full; px >= std::max(1, full / 2); --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(titleLb->text()) <= titleLb->width())
            break;
    }
    titleLb->setFont(f);
}
