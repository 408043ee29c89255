#pragma once
// Shared by the edit-screen view tests: mouse events sent straight to a
// widget, a guard that sets the process-wide busy flag for one scope, and a
// pixel probe on a widget's rendering.

#include "engine/QMUtiValues.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

namespace edittest {

inline void mouse(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(button);
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), changed, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Press at the first point, move through the rest, release at the last.
inline void drag(QWidget* widget, const QList<QPointF>& points, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(widget, QEvent::MouseButtonPress, points.first(), button);
    for (qsizetype i = 1; i < points.size(); ++i)
        mouse(widget, QEvent::MouseMove, points.at(i), button);
    mouse(widget, QEvent::MouseButtonRelease, points.last(), button);
}

inline void click(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    mouse(widget, QEvent::MouseButtonPress, centre);
    mouse(widget, QEvent::MouseButtonRelease, centre);
}

class BusyScope {
public:
    BusyScope() { QMUtiValues::shared().isProcessingImg = true; }
    ~BusyScope() { QMUtiValues::shared().isProcessingImg = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// The widget as it draws itself, one pixel per point, on transparency.
inline QImage render(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace edittest
