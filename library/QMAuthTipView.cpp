/*
 * A rounded panel whose content follows one status value. updateForStatus stores the status, then
 * sets the texts and visibility, then the size. heightForWidth adds up the rows and relayout
 * places them from the bottom upwards, both using m_status and the same constants, so a change to
 * one needs the same change in the other or the rows no longer fit the height. What a tap on the
 * left button does is decided by m_selectTag, not by the status.
 */
#include "library/QMAuthTipView.h"

#include "platform/ui/Alert.h"
#include "shell/QMResources.h"
#include "shell/QMUtils.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kPad = 10;
constexpr int kButtonHeight = 40;
constexpr int kInfoHeight = 30;

// Gives both bottom buttons the same look. key is looked up for the label and name becomes the
// object name. Without a theme colour a fixed yellow is used, and the pressed shade is derived
// from whichever colour was picked.
QPushButton* themedButton(QWidget* parent, const char* key, const char* name)
{
    auto* b = new QPushButton(QMResources::localizedString(key), parent);
    b->setObjectName(QLatin1String(name));
    const QColor theme = QMUtils::themeColor().value_or(QColor(0xF5, 0xD5, 0x46));
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; border: none; border-radius: 8px;"
                                    " font-size: 15px; padding: 0 6px; }"
                                    "QPushButton:pressed { background: %2; }"
                                    "QPushButton:focus { border: 2px solid white; }")
                         .arg(theme.name(), theme.darker(115).name()));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

QMAuthTipView::QMAuthTipView(QWidget* parent)
    : QWidget(parent)
    , m_allowBtn(themedButton(this, "PermitAllSetting", "allowBtn"))
    , m_selectBtn(themedButton(this, "SelectPhotoPermit", "selectBtn"))
    , m_infoBtn(new QPushButton(QMResources::localizedString("PhotoAuthStatusInfoBtn"), this))
    , m_textLabel(new QLabel(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    connect(m_allowBtn, &QPushButton::clicked, this, &QMAuthTipView::allowBtnClicked);
    connect(m_selectBtn, &QPushButton::clicked, this, &QMAuthTipView::selectBtnClicked);

    m_infoBtn->setObjectName(QStringLiteral("infoBtn"));
    m_infoBtn->setCursor(Qt::PointingHandCursor);
    m_infoBtn->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: #0A84FF;"
                                            " font-size: 12px; } QPushButton:pressed { color: #AAAAAA; }"));
    connect(m_infoBtn, &QPushButton::clicked, this, &QMAuthTipView::infoBtnClicked);

    m_textLabel->setWordWrap(true);
    // Rich text is required for the line-height markup that updateForStatus writes into the label.
    m_textLabel->setTextFormat(Qt::RichText);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textLabel->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 15px; background: transparent; }"));
    relayout();
}

void QMAuthTipView::updateForStatus(int status)
{
    if (status != 4 && status != 2)
        return;
    // Stored before anything is measured, because heightForWidth and relayout below read it to
    // decide whether the link row counts.
    m_status = status;
    const bool limited = status == 4;
    // Changed together with the label, since selectBtnClicked goes by this tag: the text and the
    // action must match.
    m_selectTag = limited ? 1 : 2;
    m_selectBtn->setText(QMResources::localizedString(limited ? "SelectPhotoPermit" : "PermitCloseAndContinue"));
    m_selectBtn->show();
    m_allowBtn->show();
    m_infoBtn->setVisible(limited);
    // The message is escaped, so a < or & in it shows as written, and it is filled in last, so a
    // marker such as %1 inside it is not replaced.
    const QString message = QMResources::localizedString(limited ? "PhotoAuthStatusLimitedShort" : "PhotoAuthStatusUn");
    // Line spacing 3 above the font's own, left aligned.
    m_textLabel->setText(QStringLiteral("<div style=\"line-height: %1px;\">%2</div>")
                             .arg(m_textLabel->fontMetrics().lineSpacing() + 3)
                             .arg(message.toHtmlEscaped()));
    updateGeometry();
    // The text and the link row may have changed the height needed, so a panel that already has a
    // parent and a width adjusts itself at once.
    if (parentWidget() && width() > 0)
        resize(width(), heightForWidth(width()));
    // Needed even after the resize: if the size came out the same, no resize event follows and the
    // rows would keep their old places.
    relayout();
}

int QMAuthTipView::messageHeight(int width) const
{
    // The label is narrower than the panel by a margin on each side. The inner bound keeps the
    // width asked for at 1 or more, and the outer one turns a negative answer into 0.
    return std::max(0, m_textLabel->heightForWidth(std::max(1, width - 2 * kPad)));
}

int QMAuthTipView::heightForWidth(int width) const
{
    const bool info = m_status == 4;
    // With a 20-point message the limited state needs 10 + 20 + 10 + 40 + 10 + 40 = 130 when the
    // link row counts as 30 + 10, and the denied state 90.
    return kPad + messageHeight(width) + kPad + (info ? kInfoHeight + kPad : 0) + kButtonHeight + kPad;
}

QSize QMAuthTipView::sizeHint() const
{
    // The height depends on the width, so 360 stands in until the panel has one.
    const int w = width() > 0 ? width() : 360;
    return QSize(w, heightForWidth(w));
}

void QMAuthTipView::relayout()
{
    const int w = width();
    const int h = height();
    // At 360 x 130 in the limited state the buttons start at y 80 and the link at 40. The message
    // then ends at 30, so a 20-point text starts at 10.
    const int buttonTop = h - kPad - kButtonHeight;
    const int centre = w / 2;
    // Leaving 5 points on either side of the centre makes a gap of 10: at a width of 360 the left
    // button spans 10 to 175 and the right one 185 to 350. The bounds at 0 keep a very narrow
    // panel from producing negative widths.
    m_selectBtn->setGeometry(kPad, buttonTop, std::max(0, centre - 5 - kPad), kButtonHeight);
    m_allowBtn->setGeometry(centre + 5, buttonTop, std::max(0, w - kPad - centre - 5), kButtonHeight);
    int textBottom = buttonTop - kPad;
    if (m_status == 4) {
        m_infoBtn->setGeometry(0, buttonTop - kPad - kInfoHeight, w, kInfoHeight);
        textBottom = m_infoBtn->y() - kPad;
    }
    // The message hangs from the row below it; at a short height it keeps
    // its top 10 points in and gives up its bottom.
    const int textHeight = messageHeight(w);
    const int top = std::max(kPad, textBottom - textHeight);
    m_textLabel->setGeometry(kPad, top, std::max(0, w - 2 * kPad), std::max(0, textBottom - top));
}

void QMAuthTipView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void QMAuthTipView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Only the rounded shape is filled, so the parent shows through at the corners.
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, QColor(0x31, 0x31, 0x31));
}

void QMAuthTipView::allowBtnClicked()
{
    if (photoAuthBtnClicked)
        photoAuthBtnClicked(1);
}

void QMAuthTipView::selectBtnClicked()
{
    // Closing does not call photoAuthBtnClicked. Once detached, the panel no longer belongs to its
    // former parent and needs a new one before it can appear there again.
    if (m_selectTag == 2) {
        hide();
        setParent(nullptr);
        return;
    }
    if (photoAuthBtnClicked)
        photoAuthBtnClicked(2);
}

void QMAuthTipView::infoBtnClicked()
{
    // Shows the long explanation; the panel itself carries the short form of it.
    Alert::show(this, QMResources::localizedString("message_title"), QMResources::localizedString("PhotoAuthStatusLimited"),
                QMResources::localizedString("ok"));
}
