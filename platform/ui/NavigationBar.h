#pragma once
// The bar at the top of a navigation stack: the top screen's left item (or
// a back button when the stack can go back and the screen gives none), its
// title or title view centred, and its right item.

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;
class ViewController;

class NavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit NavigationBar(QWidget* parent = nullptr);

    // Shows `controller`'s items; `canGoBack` adds the default back button.
    void showItems(ViewController* controller, bool canGoBack);
    QLabel* titleLabel() const { return m_title; }
    QToolButton* backButton() const { return m_back; }

signals:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override { return {320, kHeight}; }

private:
    void release();
    void place();

    QLabel* m_title;
    QToolButton* m_back;
    QPointer<ViewController> m_controller;
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_right;
    QPointer<QWidget> m_titleView;
};
