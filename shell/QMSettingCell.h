#pragma once
// One settings row, 70 points high: a rounded card inset 10 points on every
// side holding a tinted symbol, the title (its font shrinks to fit) and a
// right-aligned content text. A click anywhere on the row emits tapped();
// rows never stay highlighted.

#include <QWidget>

class QLabel;

class QMSettingCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 70;

    explicit QMSettingCell(QWidget* parent = nullptr);

    // The symbol `name` at 15 points, tinted with the text colour.
    void setSymbol(const QString& name);

    QLabel* iconV = nullptr;
    QLabel* titleLb = nullptr;
    QLabel* contentLb = nullptr;

signals:
    void tapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();
    void fitTitle();

    QWidget* m_card;
    QFont m_titleFont;
};
