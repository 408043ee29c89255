/*
 * Builds the store review link and the feedback mail link. For each there is one function that
 * takes plain values and checks them, and one without parameters that feeds it from QMResources
 * and, for the mail, from this machine's details. Refused input comes back as an empty QUrl, so a
 * caller has to test only whether the URL is valid.
 */
#include "shell/QMFeedbackLinks.h"

#include "shell/QMResources.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrlQuery>

namespace {

// A product name is a short line; anything longer is not one.
constexpr qint64 kMaxModelBytes = 256;

}  // namespace

QUrl QMFeedbackLinks::storeReviewUrl(const QString& host, const QString& appStoreId)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // The id becomes part of the path, so it is checked first. A missing setting arrives as an
    // empty string and does not match either.
    if (!digits.match(appStoreId).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // In strict mode a malformed host is rejected and host() stays empty, which the next test
    // turns into an empty result.
    url.setHost(host, QUrl::StrictMode);
    if (url.host().isEmpty())
        return {};
    url.setPath(QStringLiteral("/app/id") + appStoreId);
    url.setQuery(QStringLiteral("mt=8&action=write-review"));
    return url.isValid() ? url : QUrl();
}

QUrl QMFeedbackLinks::storeReviewUrl()
{
    return storeReviewUrl(QMResources::infoValue(QStringLiteral("storeWebHost")).toString(),
                          QMResources::infoValue(QStringLiteral("appStoreId")).toString());
}

QString QMFeedbackLinks::feedbackSubject()
{
    return QMResources::localizedString("about_feedback") + QStringLiteral(" - ")
        + QMResources::localizedString("app_name");
}

QString QMFeedbackLinks::feedbackBody(const QString& systemVersion, const QString& model, const QString& appVersion)
{
    return QStringLiteral("\n\n\n系统版本：") + systemVersion + QStringLiteral("\n手机型号：") + model
        + QStringLiteral("\nAPP版本号：") + appVersion + QStringLiteral("\n");
}

QUrl QMFeedbackLinks::mailUrl(const QString& address, const QString& subject, const QString& body)
{
    // A bare address only: anything that could add headers or recipients
    // ('?', '&', ',', whitespace) makes it unusable.
    static const QRegularExpression plainAddress(QStringLiteral("^[^@\\s?&,;:/<>\"]+@[^@\\s?&,;:/<>\"]+$"));
    if (!plainAddress.match(address).hasMatch())
        return {};
    QString crlfBody = body;
    // Reducing every CRLF to a single line feed first keeps an existing one from ending up with
    // two carriage returns.
    crlfBody.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Each part is encoded before joining, so an '&' in the subject becomes %26 and cannot be
    // taken for the separator in front of the body. The '@' of the address is exempted and stays
    // readable.
    QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(address, "@");
    encoded += "?subject=" + QUrl::toPercentEncoding(subject);
    encoded += "&body=" + QUrl::toPercentEncoding(crlfBody);
    // The text is already percent-encoded, and fromEncoded() takes it as such, so the escapes are
    // not encoded a second time.
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QUrl QMFeedbackLinks::feedbackMailUrl()
{
    return mailUrl(QMResources::infoValue(QStringLiteral("feedbackAddress")).toString(), feedbackSubject(),
                   feedbackBody(systemVersion(), machineModel(), QMResources::shortVersion()));
}

QString QMFeedbackLinks::systemVersion()
{
    return QSysInfo::prettyProductName();
}

QString QMFeedbackLinks::machineModel(const QString& dmiPath)
{
    QString name;
    QFile file(dmiPath);
    // A failed open leaves the name empty, which the placeholder pattern below also matches, so
    // both cases end in the generic name.
    if (file.open(QIODevice::ReadOnly))
        name = QString::fromUtf8(file.read(kMaxModelBytes));
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    name = name.simplified();
    // Firmware often leaves the field as a placeholder.
    static const QRegularExpression placeholder(
        QStringLiteral("^(|to be filled by o\\.?e\\.?m\\.?|system product name|default string|none|n/a)$"),
        QRegularExpression::CaseInsensitiveOption);
    // The pattern is anchored at both ends, so "N/A" is replaced while a longer name such as "None
    // Such 5" is kept.
    if (placeholder.match(name).hasMatch())
        name = QStringLiteral("Linux computer (%1)").arg(QSysInfo::currentCpuArchitecture());
    return name;
}
