#pragma once
// Keeps a view's four edges on its superview's (with optional insets), for
// overlays laid over a whole window or screen where a layout would disturb
// the superview's own children. In: the view, already a child of its
// superview. The pin lives as long as the view; the view is raised on pinning.

#include <QMargins>
#include <QObject>

class QWidget;

class EdgePin : public QObject {
    Q_OBJECT
public:
    static EdgePin* pin(QWidget* view, const QMargins& insets = {});

    void setInsets(const QMargins& insets);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EdgePin(QWidget* view, const QMargins& insets);
    void apply();

    QWidget* m_view;
    QMargins m_insets;
};
