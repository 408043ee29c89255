/*
 * Serves texts, images, colours and settings from the Qt resources built into the program. Code
 * that opens a resource path calls ensureResources() first, and the two JSON tables are read on
 * first use and kept for the rest of the run. Image and bundle lookups check the name and the
 * file's existence and return an empty value when nothing fits. Texts depend on an earlier call to
 * installTranslations(): without a translator that knows the key, qtTrId() returns the key itself.
 */
#include "shell/QMResources.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>
#include <QTranslator>

#include <memory>

// The resources live in a static library; nothing else references their
// initialiser, so it is called here before the first lookup.
static void ensureResources()
{
    static const bool once = [] {
        // Qt requires this macro to be used outside any namespace, so the function must not move
        // into the anonymous namespace below.
        Q_INIT_RESOURCE(quillmo);
        return true;
    }();
    Q_UNUSED(once);
}

namespace {

// Bundle files are small and ours; the cap only guards against a broken build.
constexpr qint64 kMaxJson = 256 * 1024;

QJsonObject readJsonObject(const QString& path)
{
    ensureResources();
    QFile f(path);
    // A missing, oversized or malformed file ends as an empty object, so later lookups find
    // nothing instead of failing.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxJson)
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

const QJsonObject& colorTable()
{
    static const QJsonObject table = readJsonObject(QStringLiteral(":/colors.json"));
    return table;
}

const QJsonObject& infoTable()
{
    static const QJsonObject table = readJsonObject(QStringLiteral(":/Info.json"));
    return table;
}

// Holds the translator in a static because installTranslator() does not take ownership; the object
// must live as long as it is installed.
std::unique_ptr<QTranslator>& englishTranslator()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

std::unique_ptr<QTranslator>& localTranslator()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

bool isPlainName(const QString& name)
{
    // Names are ours, but a caller might pass outside text: keep it from
    // reaching another part of the resource tree.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QStringLiteral(".."));
}

}  // namespace

bool QMResources::installTranslations(const QLocale& locale)
{
    ensureResources();
    // Translators from an earlier call are removed from the application before they are deleted,
    // so the function can be called again for another locale.
    for (auto* slot : {&localTranslator(), &englishTranslator()}) {
        if (*slot) {
            QCoreApplication::removeTranslator(slot->get());
            slot->reset();
        }
    }
    auto english = std::make_unique<QTranslator>();
    const bool haveEnglish = english->load(QStringLiteral(":/i18n/quillmo_en.qm"));
    if (haveEnglish) {
        // Qt asks the translator installed last first. English goes in before Chinese, so Chinese
        // texts win and a key missing there falls back to English.
        QCoreApplication::installTranslator(english.get());
        englishTranslator() = std::move(english);
    }
    // Only the language is compared, so a zh_TW locale gets the zh_CN texts too.
    if (locale.language() == QLocale::Chinese) {
        auto chinese = std::make_unique<QTranslator>();
        if (chinese->load(QStringLiteral(":/i18n/quillmo_zh_CN.qm"))) {
            QCoreApplication::installTranslator(chinese.get());
            localTranslator() = std::move(chinese);
        }
    }
    // Reports on English alone; when the Chinese file fails to load, the English texts stay in
    // use.
    return haveEnglish;
}

QString QMResources::localizedString(const char* key)
{
    return qtTrId(key);
}

QString QMResources::localizedString(const QString& key)
{
    const QByteArray id = key.toUtf8();
    return qtTrId(id.constData());
}

QString QMResources::imagePath(const QString& name)
{
    ensureResources();
    if (!isPlainName(name))
        return {};
    // The order sets the preference: with both files present, the SVG is used.
    for (const char* ext : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(ext);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

QIcon QMResources::image(const QString& name)
{
    const QString path = imagePath(name);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QPixmap QMResources::pixmap(const QString& name, const QSizeF& points, double scale)
{
    const QString path = imagePath(name);
    if (path.isEmpty() || points.isEmpty())
        return {};
    // Converts logical points to device pixels: 155 by 336 at scale 2 gives 310 by 672.
    const QSize pixels = (points * scale).toSize();
    if (!path.endsWith(QLatin1String(".svg"))) {
        QPixmap pm(path);
        // A bitmap is stretched to exactly the requested size, even if that changes its
        // proportions.
        pm = pm.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pm.setDevicePixelRatio(scale);
        return pm;
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QPixmap pm(pixels);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
    p.end();
    // Set after painting, because the renderer was given a rectangle in device pixels. With the
    // ratio set earlier the painter would scale that rectangle again, and at 2 the image would be
    // drawn twice too large.
    pm.setDevicePixelRatio(scale);
    return pm;
}

QIcon QMResources::systemImage(const QString& name)
{
    ensureResources();
    if (!isPlainName(name))
        return {};
    const QString path = QStringLiteral(":/images/system/") + name + QStringLiteral(".svg");
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

std::optional<QColor> QMResources::color(const QString& name)
{
    const QJsonValue entry = colorTable().value(name);
    // Each entry holds a light and a dark variant; the app is always dark.
    const QString text = entry.isObject() ? entry.toObject().value(QStringLiteral("dark")).toString() : entry.toString();
    const QColor c = QColor::fromString(text);
    // An unknown name gives an empty text and an unreadable colour an invalid QColor; both become
    // nullopt, so the caller chooses the fallback, as the about screen does with black.
    if (text.isEmpty() || !c.isValid())
        return std::nullopt;
    return c;
}

QString QMResources::pathForResource(const QString& name, const QString& type)
{
    ensureResources();
    if (!isPlainName(name) || !isPlainName(type))
        return {};
    const QString path = QStringLiteral(":/bundle/") + name + QLatin1Char('.') + type;
    return QFile::exists(path) ? path : QString();
}

QUrl QMResources::urlForResource(const QString& name, const QString& type)
{
    const QString path = pathForResource(name, type);
    // The path begins with ":/", so the prefix gives for example qrc:/bundle/intro_video.mp4, the
    // URL form of a resource path.
    return path.isEmpty() ? QUrl() : QUrl(QStringLiteral("qrc") + path);
}

QVariant QMResources::infoValue(const QString& key)
{
    const QJsonValue v = infoTable().value(key);
    // A missing key and a JSON null look the same to callers: both give an invalid QVariant.
    return v.isUndefined() || v.isNull() ? QVariant() : v.toVariant();
}

QString QMResources::shortVersion()
{
    const QVariant v = infoValue(QStringLiteral("version"));
    // A version written as a JSON number is refused, since 1.10 would be read as 1.1.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}
