/*
 * Lays out and paints the top bar with widgets borrowed from the current screen's NavigationItem.
 * showItems() first returns the previous screen's widgets through release(), then adopts the new
 * ones, listens for changes to the item and calls place(), which also runs on resize. The title
 * label and the back button belong to the bar and give way when the item supplies its own.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

QIcon chevronIcon()
{
    QIcon icon;
    for (double scale : {1.0, 2.0, 3.0}) {
        QPixmap pm(QSize(24, 24) * scale);
        pm.fill(Qt::transparent);
        // Set before the painter starts, so the same 24-point coordinates serve each scale: at 2.0
        // the pixmap is 48 pixels wide, yet x = 15 still means 15 points.
        pm.setDevicePixelRatio(scale);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(15, 4), QPointF(7, 12), QPointF(15, 20)}));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

}  // namespace

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_back(NavigationItem::makeButton(chevronIcon()))
{
    setFixedHeight(kHeight);
    m_title->setAlignment(Qt::AlignCenter);
    QFont f = m_title->font();
    f.setPixelSize(17);
    f.setBold(true);
    m_title->setFont(f);
    m_back->setParent(this);
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, &NavigationBar::backRequested);
}

void NavigationBar::release()
{
    // Hand borrowed items back to their screen, hidden.
    for (QPointer<QWidget>* slot : {&m_left, &m_right, &m_titleView}) {
        // A widget that has been given another parent in the meantime is left where it is.
        if (*slot && (*slot)->parentWidget() == this) {
            (*slot)->hide();
            (*slot)->setParent(m_controller);
        }
        *slot = nullptr;
    }
    // Without this each showItems() would add a connection, and one change would rebuild the bar
    // several times.
    if (m_controller)
        disconnect(m_controller->navigationItem(), nullptr, this, nullptr);
}

void NavigationBar::showItems(ViewController* controller, bool canGoBack)
{
    // Must run before m_controller changes, since release() hands the widgets to the controller
    // stored there.
    release();
    m_controller = controller;
    NavigationItem* item = controller ? controller->navigationItem() : nullptr;
    if (item) {
        connect(item, &NavigationItem::changed, this, [this, canGoBack] { showItems(m_controller, canGoBack); });
        m_left = item->leftItem();
        m_right = item->rightItem();
        m_titleView = item->titleView();
    }
    for (QWidget* w : {m_left.data(), m_right.data(), m_titleView.data()}) {
        if (w) {
            // setParent() hides a widget, so it has to be shown again afterwards.
            w->setParent(this);
            w->show();
        }
    }
    m_back->setVisible(!m_left && canGoBack);
    m_title->setText(item ? item->title() : QString());
    m_title->setVisible(!m_titleView);
    place();
}

void NavigationBar::place()
{
    const int h = height();
    const int margin = 8;
    auto centreV = [h](QWidget* w, int x) {
        const QSize s = w->sizeHint().boundedTo(QSize(10000, h));
        w->setGeometry(x, (h - s.height()) / 2, s.width(), s.height());
        return s.width();
    };
    int leftEnd = margin;
    QWidget* left = m_left ? m_left.data() : (m_back->isVisible() ? m_back : nullptr);
    if (left)
        leftEnd += centreV(left, margin);
    int rightStart = width() - margin;
    if (m_right) {
        const int w = m_right->sizeHint().width();
        rightStart -= w;
        centreV(m_right, rightStart);
    }
    // The title stays centred on the bar, as wide as both sides allow.
    const int side = std::max(leftEnd, width() - rightStart) + margin;
    QWidget* title = m_titleView ? m_titleView.data() : m_title;
    const QSize hint = m_titleView ? m_titleView->size().expandedTo(m_titleView->sizeHint()) : m_title->sizeHint();
    // On a bar 400 wide with a left item of 40 and nothing on the right, leftEnd is 48 and side is
    // 56, so the title gets at most 400 - 112 = 288. Taking the wider side for both keeps it
    // centred.
    const int tw = std::max(0, std::min(hint.width(), width() - 2 * side));
    const int th = std::min(hint.height(), h);
    title->setGeometry((width() - tw) / 2, (h - th) / 2, tw, th);
}

void NavigationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void NavigationBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor(255, 255, 255, 28));
}
