/*
 * Stacks a rounded icon and two text lines in a centred column, all filled once in the
 * constructor. The icon is rendered for the device pixel ratio known at that moment, and appLine()
 * supplies the name and version.
 */
#include "shell/QMSettingHeader.h"

#include "shell/QMResources.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kIconPoints = 80;
constexpr qreal kIconRadius = 15;

QPixmap roundedIcon(qreal dpr)
{
    const QPixmap source =
        QMResources::pixmap(QStringLiteral("setting_icon"), QSizeF(kIconPoints, kIconPoints), dpr);
    if (source.isNull())
        return {};
    QPixmap out(source.size());
    out.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined, so it is cleared first; the corners outside the clip
    // then stay see-through.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kIconPoints, kIconPoints), kIconRadius, kIconRadius);
    p.setClipPath(clip);
    // The target is in points because out carries the ratio, while the source rectangle is in the
    // pixmap's own pixels: at a ratio of 2, a 160 pixel source fills 80 points.
    p.drawPixmap(QRectF(0, 0, kIconPoints, kIconPoints), source, QRectF(QPointF(0, 0), source.size()));
    return out;
}

}  // namespace

QMSettingHeader::QMSettingHeader(QWidget* parent)
    : QWidget(parent)
{
    icon = new QLabel(this);
    icon->setFixedSize(kIconPoints, kIconPoints);
    icon->setPixmap(roundedIcon(devicePixelRatioF()));

    const QColor text = QMResources::color(QStringLiteral("mainText")).value_or(QColor(Qt::white));
    appLb = new QLabel(appLine(), this);
    userLb = new QLabel(QStringLiteral(" "), this);
    for (QLabel* l : {appLb, userLb}) {
        QFont f = l->font();
        f.setPixelSize(15);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, text);
        l->setPalette(p);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(appLb, 0, Qt::AlignHCenter);
    layout->addWidget(userLb, 0, Qt::AlignHCenter);
}

QString QMSettingHeader::appLine()
{
    return QMResources::localizedString("app_name") + QLatin1Char(' ') + QMResources::shortVersion();
}
