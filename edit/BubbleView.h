#pragma once
// The value bubble that floats above the brush-size slider's thumb while it is
// held: a small rounded box with a downward tip, showing the size as text.
// The toolbar moves it and sets its text; with the named colours missing it
// falls back to a light box with dark text.

#include <QWidget>

class QLabel;

class BubbleView : public QWidget {
    Q_OBJECT
public:
    explicit BubbleView(QWidget* parent = nullptr);

    QLabel* valueLabel() const { return m_valueLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_valueLabel;
    QColor m_fill;
};
