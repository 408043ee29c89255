/*
 * Holds a screen's title and bar widgets and signals when they change. The three widget setters
 * share adopt(), which deletes the widget it replaces, takes in a new one that has no parent, and
 * emits changed().
 */
#include "platform/ui/NavigationItem.h"

#include <QToolButton>

NavigationItem::NavigationItem(QWidget* owner)
    : QObject(owner)
    , m_owner(owner)
{
}

NavigationItem::~NavigationItem()
{
    // Items may be parented to the bar while shown; they belong to the screen.
    delete m_titleView.data();
    // QPointer reads null once a widget has died with its parent, so nothing is deleted twice
    // here.
    delete m_left.data();
    delete m_right.data();
}

void NavigationItem::setTitle(const QString& title)
{
    m_title = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget* view)
{
    adopt(m_titleView, view);
}

void NavigationItem::setLeftItem(QWidget* item)
{
    adopt(m_left, item);
}

void NavigationItem::setRightItem(QWidget* item)
{
    adopt(m_right, item);
}

void NavigationItem::adopt(QPointer<QWidget>& slot, QWidget* item)
{
    // Without this return, setting the same widget again would delete it and then store the dead
    // pointer.
    if (slot == item)
        return;
    delete slot.data();
    slot = item;
    // A widget that already has a parent keeps that parent and its visibility.
    if (item && !item->parentWidget()) {
        item->setParent(m_owner);
        item->hide();
    }
    emit changed();
}

QToolButton* NavigationItem::makeButton(const QIcon& icon, const QString& text)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setToolTip(text);
    } else {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px 6px; font-size: 16px; }"));
    return button;
}
