#include "shell/QMUtils.h"

#include "platform/ui/Screen.h"

#include <QColorSpace>
#include <QPainter>
#include <QTransform>

#include <cctype>

std::optional<QColor> QMUtils::colorFromHex(const QString& text)
{
    QString hex = text.trimmed();
    if (hex.startsWith(QLatin1Char('#')))
        hex.remove(0, 1);
    if (hex.size() == 6)
        hex += QStringLiteral("FF");
    else if (hex.size() != 8)
        return std::nullopt;

    // The leading run of hex digits, after an optional "0x" that counts only
    // when a digit follows it (otherwise its "0" is the run).
    auto isHex = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()) != 0; };
    int pos = 0;
    if (hex.size() > 2 && hex[0] == QLatin1Char('0') && (hex[1] == QLatin1Char('x') || hex[1] == QLatin1Char('X')) && isHex(hex[2]))
        pos = 2;
    int end = pos;
    while (end < hex.size() && isHex(hex[end]))
        ++end;
    if (end == pos)
        return QColor(0, 0, 0, 255);

    bool ok = false;
    const quint64 v = hex.mid(pos, end - pos).toULongLong(&ok, 16);
    if (!ok)
        return QColor(0, 0, 0, 255);
    return QColor(int((v >> 24) & 0xff), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff));
}

QImage QMUtils::fixOrientation(const QImage& image, ImageOrientation orientation)
{
    if (orientation == ImageOrientation::up || image.isNull())
        return image;

    // Stored size in points, and the displayed size W x H (swapped when the
    // image is shown turned a quarter).
    const double scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const double sw = image.width() / scale;
    const double sh = image.height() / scale;
    const bool quarter = orientation == ImageOrientation::left || orientation == ImageOrientation::right
        || orientation == ImageOrientation::leftMirrored || orientation == ImageOrientation::rightMirrored;
    const double W = quarter ? sh : sw;
    const double H = quarter ? sw : sh;

    // Where a stored point (x, y) lands in the upright image, y downwards:
    // QTransform(m11, m12, m21, m22, dx, dy) maps to (m11 x + m21 y + dx, m12 x + m22 y + dy).
    QTransform t;
    switch (orientation) {
    case ImageOrientation::up: break;
    case ImageOrientation::down: t = QTransform(-1, 0, 0, -1, W, H); break;
    case ImageOrientation::left: t = QTransform(0, -1, 1, 0, 0, H); break;
    case ImageOrientation::right: t = QTransform(0, 1, -1, 0, W, 0); break;
    case ImageOrientation::upMirrored: t = QTransform(-1, 0, 0, 1, W, 0); break;
    case ImageOrientation::downMirrored: t = QTransform(1, 0, 0, -1, 0, H); break;
    case ImageOrientation::leftMirrored: t = QTransform(0, 1, 1, 0, 0, 0); break;
    case ImageOrientation::rightMirrored: t = QTransform(0, -1, -1, 0, W, H); break;
    }

    const int outW = int(W);
    const int outH = int(H);
    if (outW <= 0 || outH <= 0)
        return image;
    // Keep the bitmap's own format where the painter can draw into it.
    QImage::Format format = image.format();
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB
        || format == QImage::Format_Alpha8 || format == QImage::Format_Grayscale8
        || format == QImage::Format_Grayscale16)
        format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage out(outW, outH, format);
    if (out.isNull())
        return image;
    out.setColorSpace(image.colorSpace());
    out.fill(Qt::transparent);

    QPainter p(&out);
    if (!p.isActive())
        return image;
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
    p.setTransform(t);
    QImage source = image;
    source.setDevicePixelRatio(1.0);
    p.drawImage(QRectF(0, 0, sw, sh), source);
    p.end();
    return out;
}

double QMUtils::screenWidth()
{
    static const double width = Screen::bounds().width();
    return width;
}

bool QMUtils::isPad()
{
    static const bool pad = Screen::idiom() == Screen::Idiom::pad;
    return pad;
}

std::optional<QColor> QMUtils::themeColor()
{
    static const std::optional<QColor> color = colorFromHex(QStringLiteral("F5D546"));
    return color;
}
