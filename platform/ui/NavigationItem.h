#pragma once
// What a screen shows in the navigation bar while it is on top: a left and a
// right item (any widget, usually a flat button) and a title text or a title
// view. The items belong to the screen; the bar only borrows them while the
// screen is on top. Setting an item emits changed() so the bar refreshes.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QToolButton;

class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(QWidget* owner);
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);

    QWidget* leftItem() const { return m_left; }
    void setLeftItem(QWidget* item);

    QWidget* rightItem() const { return m_right; }
    void setRightItem(QWidget* item);

    // A flat bar button showing `icon` in its own colours, or `text`.
    static QToolButton* makeButton(const QIcon& icon, const QString& text = QString());

signals:
    void changed();

private:
    void adopt(QPointer<QWidget>& slot, QWidget* item);

    QWidget* m_owner;
    QString m_title;
    QPointer<QWidget> m_titleView;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
};
