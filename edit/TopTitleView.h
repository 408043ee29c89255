#pragma once
// The undo/redo pair shown in the navigation bar of the edit screen: the left
// half undoes, the right half redoes. It reports taps through unDoIt (true for
// undo, false for redo; unset = skipped); the edit screen enables each button
// from the history. Both start disabled. Taps are not refused while a run is
// in progress: the history decides what they may do.

#include <QWidget>

#include <functional>

class QToolButton;

class TopTitleView : public QWidget {
    Q_OBJECT
public:
    explicit TopTitleView(QWidget* parent = nullptr);

    std::function<void(bool)> unDoIt;

    QToolButton* leftButton() const { return m_leftButton; }
    QToolButton* rightButton() const { return m_rightButton; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_leftButton;
    QToolButton* m_rightButton;
};
