/*
 * Turns the textual predicate into a typed filter; whitespace around its parts is optional and a
 * doubled equals sign is accepted.
 */
#include "platform/photos/PhotoFetchOptions.h"

#include <QRegularExpression>

namespace photos {

bool PhotoFetchOptions::setPredicate(const QString& format, int argument)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*mediaType\\s*==?\\s*%d\\s*$"));
    if (!pattern.match(format).hasMatch())
        return false;
    mediaType = static_cast<MediaType>(argument);
    return true;
}

}  // namespace photos
