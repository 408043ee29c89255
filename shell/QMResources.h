#pragma once
// Lookups of what ships inside the program: display texts by key (id-based Qt
// translations, English and Simplified Chinese), images by name (SVG icons),
// stand-ins for the platform's system symbols, named colours (their dark
// variants, the only ones this app shows), bundle files (the intro video) and
// the info settings (version, feedback address, store id and host).
// Every lookup is by name at the moment a view is built; a missing name gives
// back the key itself (texts) or nothing (images, colours, files, settings),
// and callers leave the view without it.

#include <QColor>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

class QMResources {
public:
    // Installs the translators for `locale` on the application: English
    // always (the fallback for every key), Simplified Chinese on top for any
    // Chinese locale. Call once at start, after the application object
    // exists; calling again replaces the earlier translators. Returns false
    // when the English catalogue is missing from the build.
    static bool installTranslations(const QLocale& locale = QLocale());

    // The display text of `key`; the key itself when it has no entry.
    static QString localizedString(const char* key);
    static QString localizedString(const QString& key);

    // The image named `name`, or a null icon.
    static QIcon image(const QString& name);
    // The image drawn at `points` for a device pixel ratio of `scale`; null
    // when the name is unknown. Vector images stay crisp at any scale.
    static QPixmap pixmap(const QString& name, const QSizeF& points, double scale);
    // A stand-in for a platform symbol ("info.circle" and friends), drawn in
    // white so that a caller may tint it; a null icon when unknown.
    static QIcon systemImage(const QString& name);
    // The resource path of an image, empty when there is none.
    static QString imagePath(const QString& name);

    // A named colour's dark variant, or none.
    static std::optional<QColor> color(const QString& name);

    // A bundle file by name and type ("intro_video", "mp4"): its resource
    // path (":/...") or empty; the URL form suits media players.
    static QString pathForResource(const QString& name, const QString& type);
    static QUrl urlForResource(const QString& name, const QString& type);

    // A value of the info settings ("version", "feedbackAddress",
    // "appStoreId", "storeWebHost"); invalid when absent.
    static QVariant infoValue(const QString& key);
    // The version as text, empty when absent or not text.
    static QString shortVersion();
};
