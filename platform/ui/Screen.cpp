/*
 * Answers size, scale and idiom queries by asking the primary screen afresh on each call.
 */
#include "platform/ui/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

QScreen* primary()
{
    // The cast fails for a null instance or a plain QCoreApplication, so primaryScreen() needs a
    // GUI application.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

}  // namespace

QRectF Screen::bounds()
{
    QScreen* s = primary();
    return s ? QRectF(QPointF(0, 0), s->size()) : QRectF();
}

double Screen::scale()
{
    QScreen* s = primary();
    return s ? s->devicePixelRatio() : 1.0;
}

Screen::Idiom Screen::idiom()
{
    const QRectF b = bounds();
    // The short side ignores orientation: 1024x768 and 768x1024 are both pad.
    return std::min(b.width(), b.height()) >= 768 ? Idiom::pad : Idiom::phone;
}
