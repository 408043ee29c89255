/*
 * Builds two borderless icon buttons and funnels their clicks into one callback. Each icon is
 * rendered at construction into normal and faded pixmaps, so enabling or disabling a button later
 * only switches between them.
 */
#include "edit/TopTitleView.h"

#include "shell/QMResources.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

constexpr QSize kIconSize(24, 24);

// Vector icons get no greyed-out form of their own, and an undo the history
// cannot take must look unavailable: the disabled form is the image faded.
QIcon withFadedDisabledForm(const QIcon& source)
{
    // A null icon goes back as it is, since there would be no pixels to paint a faded copy from.
    if (source.isNull())
        return source;
    QIcon icon;
    for (const double scale : {1.0, 2.0}) {
        const QPixmap normal = source.pixmap(kIconSize, scale);
        QPixmap faded(normal.size());
        // Must match the source before painting: at scale 2 a 48-pixel pixmap then draws as 24
        // points and fills the canvas; left at 1, it would cover only a quarter.
        faded.setDevicePixelRatio(normal.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.3);
        painter.drawPixmap(0, 0, normal);
        painter.end();
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(faded, QIcon::Disabled);
    }
    return icon;
}

QToolButton* makeButton(QWidget* parent, const QString& image, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(withFadedDisabledForm(QMResources::image(image)));
    button->setIconSize(kIconSize);
    button->setToolTip(toolTip);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->setEnabled(false);
    return button;
}

}  // namespace

TopTitleView::TopTitleView(QWidget* parent)
    : QWidget(parent)
    , m_leftButton(makeButton(this, QStringLiteral("undo"), tr("Undo")))
    , m_rightButton(makeButton(this, QStringLiteral("redo"), tr("Redo")))
{
    // The callback is looked up at click time, so it can be assigned after construction.
    connect(m_leftButton, &QToolButton::clicked, this, [this] {
        if (unDoIt)
            unDoIt(true);
    });
    connect(m_rightButton, &QToolButton::clicked, this, [this] {
        if (unDoIt)
            unDoIt(false);
    });
}

QSize TopTitleView::sizeHint() const
{
    return QSize(100, 44);
}

void TopTitleView::resizeEvent(QResizeEvent*)
{
    // The right button takes the odd pixel: width 101 gives 50 and 51, leaving no gap.
    const int half = width() / 2;
    m_leftButton->setGeometry(0, 0, half, height());
    m_rightButton->setGeometry(half, 0, width() - half, height());
}
