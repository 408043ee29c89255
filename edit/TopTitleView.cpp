#include "edit/TopTitleView.h"

#include "shell/QMResources.h"

#include <QToolButton>

namespace {

QToolButton* makeButton(QWidget* parent, const QString& image, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QMResources::image(image));
    button->setIconSize(QSize(24, 24));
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
    const int half = width() / 2;
    m_leftButton->setGeometry(0, 0, half, height());
    m_rightButton->setGeometry(half, 0, width() - half, height());
}
