/*
 * Puts a fixed-size card over a dimmed area and turns buttons and keys into two callbacks. The
 * clicked signals and keyPressEvent meet in the same two private handlers, so mouse and keyboard
 * do the same thing. The buttons and the text are children of the card and are placed in its
 * coordinates by layoutCard, so on a resize only the card moves within the view.
 */
#include "library/QMAuthReqView.h"

#include "shell/QMResources.h"
#include "shell/QMUtils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// The card: black, rounded, with the background image cut to fill it.
class AuthCard : public QWidget {
public:
    explicit AuthCard(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The clip is set before anything is drawn, so the black fill and the image both get the
        // 15-point corners.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 15, 15);
        p.setClipPath(clip);
        // Black goes down first: it is what shows when there is no image, and through any
        // transparent part of one.
        p.fillRect(rect(), Qt::black);
        const QIcon bg = QMResources::image(QStringLiteral("authviewbg"));
        if (!bg.isNull()) {
            // Aspect fill: the image's natural shape scaled to cover the card.
            QSize natural = bg.availableSizes().value(0, QSize(300, 440));
            // A 300 x 300 image on the 300 x 440 card grows to 440 x 440. The target then starts
            // at x = (300 - 440) / 2 = -70, and 70 points are cut off on either side. An icon that
            // lists no sizes is taken as 300 x 440.
            natural.scale(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(QPoint((width() - natural.width()) / 2, (height() - natural.height()) / 2), natural);
            p.drawPixmap(target, bg.pixmap(natural, devicePixelRatioF()));
        }
    }
};

// Each arg call fills the lowest markers still open, so the order of the calls matters: the two
// colours take %1 and %2, then radius %3, size %4, and the last pair the weight and the darker
// pressed shade. Despite its name, pointSize ends up as pixels in the sheet.
QString buttonStyle(const QColor& background, const QColor& text, int radius, int pointSize, bool bold)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
                          " font-size: %4px; font-weight: %5; padding: 0 8px; }"
                          "QPushButton:focus { outline: none; }"
                          "QPushButton:pressed { background: %6; }")
        .arg(background.name(), text.name())
        .arg(radius)
        .arg(pointSize)
        .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal"), background.darker(115).name());
}

}  // namespace

// Members are initialised in the order they are declared, which puts m_card ahead of the three
// children that take it as their parent.
QMAuthReqView::QMAuthReqView(QWidget* parent)
    : QWidget(parent)
    , m_card(new AuthCard(this))
    , m_photoAuthBtn(new QPushButton(m_card))
    , m_description(new QLabel(m_card))
    , m_dismissBtn(new QPushButton(m_card))
{
    // With no system background painted, what lies beneath stays visible through the translucent
    // fill in paintEvent.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_card->setObjectName(QStringLiteral("authCard"));

    const QColor theme = QMUtils::themeColor().value_or(QColor(0xF5, 0xD5, 0x46));
    m_photoAuthBtn->setObjectName(QStringLiteral("photoAuthBtn"));
    m_photoAuthBtn->setText(QMResources::localizedString("authview_photo"));
    m_photoAuthBtn->setStyleSheet(buttonStyle(theme, Qt::black, 20, 16, true));
    m_photoAuthBtn->setCursor(Qt::PointingHandCursor);
    m_photoAuthBtn->setDefault(true);
    connect(m_photoAuthBtn, &QPushButton::clicked, this, &QMAuthReqView::photoAuthBtnClicked);

    m_description->setText(QMResources::localizedString("authview_des"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 14px; background: transparent; }"));

    m_dismissBtn->setObjectName(QStringLiteral("dismissBtn"));
    m_dismissBtn->setText(QMResources::localizedString("authview_close"));
    m_dismissBtn->setCursor(Qt::PointingHandCursor);
    m_dismissBtn->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #AAAAAA; border: none;"
                                               " font-size: 14px; } QPushButton:hover { color: white; }"));
    connect(m_dismissBtn, &QPushButton::clicked, this, &QMAuthReqView::closeBtnClicked);
    // Comes after the text and its style are set, because layoutCard measures the wrapped height
    // of the description.
    layoutCard();
}

void QMAuthReqView::photoAuthBtnClicked()
{
    if (photoAuthAction)
        photoAuthAction();
}

void QMAuthReqView::closeBtnClicked()
{
    if (closeAction)
        closeAction();
}

void QMAuthReqView::showAccessGranted()
{
    QPointer<QMAuthReqView> self(this);
    // The timer is bound to this view and the pointer is checked as well, so a view deleted before
    // the next turn is left alone.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Radius, size and weight repeat the constructor's values, so only the colours change and
        // the button keeps its shape.
        self->m_photoAuthBtn->setStyleSheet(buttonStyle(QColor(0x46, 0x46, 0x46), QColor(0xD8, 0xD8, 0xD8), 20, 16, true));
        self->m_photoAuthBtn->setText(QMResources::localizedString("authview_photo_done"));
    });
}

void QMAuthReqView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // 0.7 * 255 is cut to an alpha of 178 by the cast.
    p.fillRect(rect(), QColor(0, 0, 0, int(0.7 * 255)));
}

void QMAuthReqView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCard();
}

void QMAuthReqView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done on each show, so the keyboard starts on the main button whenever the view appears.
    m_photoAuthBtn->setFocus();
}

void QMAuthReqView::keyPressEvent(QKeyEvent* event)
{
    // A key that a focused child ignores travels up to this view, which is how Escape still closes
    // while one of the buttons has the focus.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        photoAuthBtnClicked();
        return;
    case Qt::Key_Escape:
        closeBtnClicked();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void QMAuthReqView::layoutCard()
{
    // A window smaller than the card still shows all of it from the top left.
    const int x = std::max(0, (width() - kCardWidth) / 2);
    // An 800 x 600 window puts the card at (250, 80). A 200-point width would give x = -50, which
    // is raised to 0.
    const int y = std::max(0, (height() - kCardHeight) / 2);
    m_card->setGeometry(x, y, kCardWidth, kCardHeight);
    // Placed from the bottom of the card upwards: the main button spans y 355 to 395 and the close
    // button 408 to 428. The description ends at 335, 20 above the main button, so a longer text
    // starts higher and never pushes the buttons down.
    const QRect button(20, kCardHeight - 45 - 40, kCardWidth - 40, 40);
    m_photoAuthBtn->setGeometry(button);
    const int textWidth = kCardWidth - 30;
    const int textHeight = m_description->heightForWidth(textWidth);
    m_description->setGeometry(15, button.top() - 20 - textHeight, textWidth, textHeight);
    m_dismissBtn->setGeometry((kCardWidth - 50) / 2, kCardHeight - 12 - 20, 50, 20);
}
