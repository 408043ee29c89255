#pragma once
// The brush-size preview: a translucent yellow disc with a white rim whose
// diameter is the view's width, shown by the edit screen while the size
// slider is held. It stays round at any size.

#include <QWidget>

class QMDotView : public QWidget {
    Q_OBJECT
public:
    explicit QMDotView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
