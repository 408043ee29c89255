#pragma once
// File names as the library handles them. Linux names are bytes in no fixed
// encoding, so paths stay bytes for every file operation and only become text
// for identifiers and titles. Also the file-URI form other desktop programs use
// to name thumbnails, and the file kinds the library lists.

#include "platform/photos/PhotoTypes.h"

#include <QByteArray>
#include <QString>

namespace photos::paths {

// Text for a relative path: the UTF-8 text when the bytes are valid UTF-8,
// else "/raw/" + percent-encoded bytes (reversible, and no relative path
// starts with '/', so the forms never collide).
QString identifierFor(const QByteArray& relative);
// A readable name for titles (invalid bytes shown as replacement characters).
QString displayName(const QByteArray& name);

// "file://" + the absolute path escaped as GLib escapes paths, so thumbnails
// written by other desktop programs are found and ours are found by them.
QByteArray fileUri(const QByteArray& absolutePath);

// The media type of a file name by its extension; Unknown for other files.
MediaType mediaTypeForName(const QByteArray& name);

QByteArray join(const QByteArray& dir, const QByteArray& name);

}  // namespace photos::paths
