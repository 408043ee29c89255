#pragma once
// The links the settings screen opens: the store's write-review page and a
// feedback mail (recipient, subject and a body naming the system, the machine
// and the app version) for the user's mail program, since a desktop has no
// built-in composer. In: the info settings and what the machine reports.
// Out: a URL, invalid when a setting is missing or unusable (callers then
// open nothing). Every text is percent-encoded as a mailto link requires, so
// any character (spaces, '&', '+', '#', line breaks, CJK) arrives unchanged.

#include <QString>
#include <QUrl>

class QMFeedbackLinks {
public:
    // https://<host>/app/id<appStoreId>?mt=8&action=write-review
    static QUrl storeReviewUrl(const QString& host, const QString& appStoreId);
    static QUrl storeReviewUrl();  // from the info settings

    // The mail's subject: "<about_feedback> - <app_name>" as display texts.
    static QString feedbackSubject();
    // The mail's body for the given system, machine and app version.
    static QString feedbackBody(const QString& systemVersion, const QString& model, const QString& appVersion);

    // mailto:<address>?subject=..&body=.., line breaks sent as CRLF.
    static QUrl mailUrl(const QString& address, const QString& subject, const QString& body);
    static QUrl feedbackMailUrl();  // address from the info settings, this machine's details

    // The operating system's name and version, e.g. "Debian GNU/Linux 12 (bookworm)".
    static QString systemVersion();
    // The machine's product name from `dmiPath` (read with a small cap and
    // kept to printable text); a generic name when it is unreadable or empty.
    static QString machineModel(const QString& dmiPath = QStringLiteral("/sys/class/dmi/id/product_name"));
};
