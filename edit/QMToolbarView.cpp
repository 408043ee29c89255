/*
 * Lays out a row of tool buttons with a brush-size slider above it, a value bubble over the thumb,
 * and two corner buttons, and passes user actions on through optional callbacks. A tool tap
 * updates the selection, reports the tag and moves the row between two positions. Slider and
 * bubble are placed from the row's rectangle in placeAroundStack, so they travel with it during
 * the animation. The compare button is a press-and-hold control built from an event filter and a
 * single-shot timer. Tool changes are refused while the shared processing flag is set.
 */
#include "edit/QMToolbarView.h"

#include "edit/BubbleView.h"
#include "edit/QMSlider.h"
#include "engine/QMUtiValues.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ViewController.h"
#include "shell/QMResources.h"
#include "shell/QMUtils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct ToolEntry {
    int tag;
    const char* normalImage;
    const char* selectedImage;
    const char* titleKey;
};

// The tag is stored on the button and handed to buttonTapped. toolTapped treats tag 1 as the tool
// that shows the slider, so renumbering must include that test.
constexpr std::array<ToolEntry, 3> kTools{{
    {1, "brush_normal", "brush_selected", "tool_brush"},
    {2, "lasso_normal", "lasso_selected", "tool_lasso"},
    {3, "rectangle_normal", "rectangle_selected", "tool_rec"},
}};

constexpr int kStackWidth = 240;
constexpr int kStackHeight = 80;
constexpr int kSliderHeight = 30;
constexpr int kBubbleSide = 26;
constexpr int kCornerButtonSide = 40;
constexpr int kCornerButtonInset = 20;
constexpr int kCentredDrop = 10;
constexpr QSize kToolIconSize(28, 28);

// The selected image is the icon's "on" state, so a checked button shows it.
QIcon toolIcon(const ToolEntry& entry)
{
    const QIcon normal = QMResources::image(QString::fromLatin1(entry.normalImage));
    const QIcon selected = QMResources::image(QString::fromLatin1(entry.selectedImage));
    QIcon icon;
    for (const double scale : {1.0, 2.0}) {
        // A missing image is skipped, which leaves that state to QIcon's own fallback.
        if (!normal.isNull())
            icon.addPixmap(normal.pixmap(kToolIconSize, scale), QIcon::Normal, QIcon::Off);
        if (!selected.isNull())
            icon.addPixmap(selected.pixmap(kToolIconSize, scale), QIcon::Normal, QIcon::On);
    }
    return icon;
}

QString hexName(const QColor& color)
{
    // HexArgb keeps the alpha, in the #AARRGGBB form that style sheets accept.
    return color.name(QColor::HexArgb);
}

}  // namespace

QMToolbarView::QMToolbarView(QWidget* parent)
    : QWidget(parent)
    , m_stackView(new QWidget(this))
    , m_slider(new QMSlider(this))
    , m_bubbleView(new BubbleView(this))
    , m_compareBtn(new QToolButton(this))
    , m_hdBtn(new QToolButton(this))
    , m_comparePress(new QTimer(this))
{
    buildToolButtons();
    buildSlider();

    m_bubbleView->resize(kBubbleSide, kBubbleSide);
    m_bubbleView->hide();

    const QString plainButton = QStringLiteral("QToolButton { border: none; background: transparent; }");
    m_compareBtn->setIcon(QMResources::image(QStringLiteral("compare")));
    m_compareBtn->setIconSize(QSize(kCornerButtonSide, kCornerButtonSide));
    m_compareBtn->setStyleSheet(plainButton);
    m_compareBtn->setToolTip(tr("Hold to compare with the original"));
    // The filter sees press, release, hide and enabled changes, from which the hold is built. A
    // plain clicked signal would come only after the release.
    m_compareBtn->installEventFilter(this);
    m_compareBtn->hide();
    m_comparePress->setSingleShot(true);
    m_comparePress->setInterval(kComparePressMs);
    // Fires only if the button is held for the whole interval. m_comparing records that the start
    // was reported, so that endComparePress reports a matching end.
    connect(m_comparePress, &QTimer::timeout, this, [this] {
        m_comparing = true;
        if (compareBegin)
            compareBegin(true);
    });

    m_hdBtn->setIcon(QMResources::image(QStringLiteral("hdres")));
    m_hdBtn->setIconSize(QSize(kCornerButtonSide, kCornerButtonSide));
    m_hdBtn->setStyleSheet(plainButton);
    m_hdBtn->setToolTip(tr("HD"));
    m_hdBtn->hide();
    connect(m_hdBtn, &QToolButton::clicked, this, [this] {
        if (hdBegin)
            hdBegin();
    });

    layoutChildren();
}

QMToolbarView::~QMToolbarView() = default;

void QMToolbarView::buildToolButtons()
{
    // Every screen is dark, so a missing colour falls back to light text.
    const QColor text = QMResources::color(QStringLiteral("mainText")).value_or(QColor(Qt::white));
    const QString style = QStringLiteral("QToolButton { border: none; background: transparent; color: %1; "
                                         "padding: 5px; font-size: 11px; }")
                              .arg(hexName(text));
    auto* row = new QHBoxLayout(m_stackView);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const ToolEntry& entry : kTools) {
        auto* button = new QToolButton(m_stackView);
        button->setText(QMResources::localizedString(entry.titleKey));
        button->setIcon(toolIcon(entry));
        button->setIconSize(kToolIconSize);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setStyleSheet(style);
        button->setCheckable(true);
        button->setChecked(entry.tag == m_selectedTag);
        button->setProperty("tag", entry.tag);
        // clicked comes from a user's click and not from setChecked, so toolTapped can correct the
        // checked states without calling itself.
        connect(button, &QToolButton::clicked, this, [this, button] { toolTapped(button); });
        // Equal spacing: the outer tools touch the row's ends, the gaps between share the rest.
        if (!m_buttons.isEmpty())
            row->addStretch(1);
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
}

void QMToolbarView::buildSlider()
{
    const QColor fill = QMUtils::colorFromHex(QStringLiteral("F5D546")).value_or(QColor(0xF5, 0xD5, 0x46));
    const QColor ring = QMUtils::colorFromHex(QStringLiteral("d5d5d4")).value_or(QColor(0xD5, 0xD5, 0xD4));
    m_slider->setMinimumTrackColor(fill);
    m_slider->setMaximumTrackColor(
        QMResources::color(QStringLiteral("sliderbg")).value_or(QColor(0x3A, 0x3A, 0x3C)));
    // The range must come before the fraction. Under the base class's default range of 0 to 99,
    // the 400 units for 0.4 would be clamped to 99 and then raised to 100 by the new range. These
    // limits give brush sizes 10 to 100.
    m_slider->setRange(QMSlider::kUnitsPerOne / 10, QMSlider::kUnitsPerOne);
    m_slider->setFraction(0.4);
    // Drawn at 2x so that it stays crisp on high-density screens too.
    m_slider->setThumbImage(ringAndDiscImage(fill, ring, 16, 3, std::max(2.0, devicePixelRatioF())));
    // Connected after the initial value is set, so building the slider does not run sliderChanged.
    connect(m_slider, &QMSlider::valueChanged, this, &QMToolbarView::sliderChanged);
    connect(m_slider, &QMSlider::sliderPressed, this, &QMToolbarView::sliderDown);
    connect(m_slider, &QMSlider::sliderReleased, this, &QMToolbarView::sliderUp);
}

QSize QMToolbarView::sizeHint() const
{
    return QSize(390, 150);
}

// Truncates to a whole size: 0.456 gives 45. The float step matters: 0.29 * 100 in double is just
// below 29 and would truncate to 28, while the float product rounds to 29.
int QMToolbarView::brushSize(double sliderValue)
{
    const float scaled = float(sliderValue) * 100.0f;
    return int(scaled);
}

QImage QMToolbarView::ringAndDiscImage(const QColor& fill, const QColor& ring, double diameter, double lineWidth,
                                       double scale)
{
    // A diameter of 16 with a line width of 3 gives a side of 22, or 44 device pixels at scale 2.
    // The stroke reaches 1.5 beyond the circle, so it fits within the margin of 3.
    const double side = diameter + 2 * lineWidth;
    QImage image(QSize(int(std::ceil(side * scale)), int(std::ceil(side * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // Set before the painter is created, so that the drawing below is in logical units.
    image.setDevicePixelRatio(scale);
    // A new QImage has undefined pixels, and the corners outside the ring are not painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(lineWidth, lineWidth, diameter, diameter);
    // The ring is stroked first and the disc filled over its inner half, so
    // only the outer half of the stroke remains.
    painter.setPen(QPen(ring, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    return image;
}

// The buttons are checkable but not exclusive, so the single selection is kept by hand here. That
// also re-checks the current tool when it is tapped again, since the click has just unchecked it.
void QMToolbarView::toolTapped(QToolButton* button)
{
    const int tag = button->property("tag").toInt();
    if (QMUtiValues::shared().isProcessingImg.load()) {
        // The click has already toggled the button; put the selection back.
        for (QToolButton* each : std::as_const(m_buttons))
            each->setChecked(each->property("tag").toInt() == m_selectedTag);
        showBusyAlert();
        return;
    }
    m_selectedTag = tag;
    for (QToolButton* each : std::as_const(m_buttons))
        each->setChecked(each->property("tag").toInt() == tag);
    // The callback runs before the slider and row change, with m_selectedTag already updated.
    if (buttonTapped)
        buttonTapped(tag);
    if (tag == 1) {
        m_slider->show();
        moveStack(StackLayout::brush, true);
    } else {
        m_slider->hide();
        moveStack(StackLayout::centred, true);
    }
}

// Runs for changes by key as well as by drag, but does not show the bubble, which sliderDown does.
// Nearby values can report the same size twice: 400 and 405 units both give 40.
void QMToolbarView::sliderChanged()
{
    const int size = brushSize(m_slider->fraction());
    m_bubbleView->valueLabel()->setText(QString::number(size));
    placeBubble();
    if (sliderValueM)
        sliderValueM(size);
}

void QMToolbarView::placeBubble()
{
    const QRect frame = m_slider->geometry();
    const QRectF thumb = m_slider->thumbRect();
    // The slider and the bubble share this widget as parent, so their coordinates agree. In a 390
    // by 150 toolbar with the brush layout, the slider starts at (75, 40) and value 400 centres
    // the thumb at 83.67 in it. A 26-pixel bubble then goes to x = 146, y = 16, overlapping the
    // slider by 2 pixels.
    m_bubbleView->move(int(std::lround(frame.left() + thumb.center().x() - m_bubbleView->width() / 2.0)),
                       frame.top() - m_bubbleView->height() + 2);
}

void QMToolbarView::sliderDown()
{
    // A press that does not move the value still shows the current size
    // above the thumb rather than an empty bubble elsewhere.
    m_bubbleView->valueLabel()->setText(QString::number(brushSize(m_slider->fraction())));
    placeBubble();
    m_bubbleView->show();
    m_bubbleView->raise();
    // Called after show(), so the argument is false here; sliderUp calls it after hide() with
    // true.
    if (sliderBegin)
        sliderBegin(m_bubbleView->isHidden());
}

void QMToolbarView::sliderUp()
{
    m_bubbleView->hide();
    if (sliderBegin)
        sliderBegin(m_bubbleView->isHidden());
}

bool QMToolbarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_compareBtn) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                m_comparePress->start();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                endComparePress();
            break;
        case QEvent::Hide:
        case QEvent::EnabledChange:
            // A press cut short must not leave the original photo showing.
            if (event->type() == QEvent::Hide || !m_compareBtn->isEnabled())
                endComparePress();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Ends a hold from a release, a hide or a disable. Stopping the timer first makes a short tap
// report nothing. Clearing m_comparing before the callback means a hide or disable caused by it
// does not report the end twice.
void QMToolbarView::endComparePress()
{
    m_comparePress->stop();
    if (!m_comparing)
        return;
    m_comparing = false;
    if (compareBegin)
        compareBegin(false);
}

void QMToolbarView::showBusyAlert()
{
    ViewController* controller = ViewController::controllerOf(this);
    // Without a controller no alert appears, but the caller has already refused the tap.
    if (!controller)
        return;
    Alert::show(controller, QMResources::localizedString("message"), QMResources::localizedString("imgprocessing"),
                QMResources::localizedString("iknow"));
}

// For a 390 by 150 toolbar, the brush layout gives (75, 70) and the centred one (75, 45), both 240
// by 80. A toolbar narrower than 240 shrinks the row to its own width.
QRect QMToolbarView::stackRect(StackLayout layout) const
{
    const int w = std::min(kStackWidth, width());
    const int x = (width() - w) / 2;
    if (layout == StackLayout::brush)
        return QRect(x, height() - kStackHeight, w, kStackHeight);
    return QRect(x, height() / 2 + kCentredDrop - kStackHeight / 2, w, kStackHeight);
}

void QMToolbarView::moveStack(StackLayout layout, bool animated)
{
    // Recorded first, so that a resize during the animation aims at the new layout.
    m_stackLayout = layout;
    // An earlier animation still running would otherwise go on moving the row towards its old
    // target. The new one starts from the current geometry, so a change midway does not jump.
    if (m_stackAnimation)
        m_stackAnimation->stop();
    const QRect target = stackRect(layout);
    // An invisible toolbar is placed at once. When the row is already in place, the call still
    // realigns the slider and bubble.
    if (!animated || !isVisible() || m_stackView->geometry() == target) {
        placeAroundStack(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kLayoutAnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(m_stackView->geometry());
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { placeAroundStack(value.toRect()); });
    m_stackAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QMToolbarView::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void QMToolbarView::layoutChildren()
{
    m_compareBtn->setGeometry(width() - kCornerButtonInset - kCornerButtonSide, 0, kCornerButtonSide,
                              kCornerButtonSide);
    m_hdBtn->setGeometry(kCornerButtonInset, 0, kCornerButtonSide, kCornerButtonSide);
    // Placing the row directly would be overwritten by the next animation step, so a running
    // animation gets a new end instead.
    if (m_stackAnimation && m_stackAnimation->state() == QAbstractAnimation::Running)
        m_stackAnimation->setEndValue(stackRect(m_stackLayout));
    else
        placeAroundStack(stackRect(m_stackLayout));
}

// The one place that positions the slider, including while it is hidden, so it is already where it
// belongs when the brush tool shows it again. The bubble comes last because it reads the slider's
// geometry.
void QMToolbarView::placeAroundStack(const QRect& stack)
{
    m_stackView->setGeometry(stack);
    m_slider->setGeometry(stack.left(), stack.top() - kSliderHeight, stack.width(), kSliderHeight);
    placeBubble();
}
