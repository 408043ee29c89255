#pragma once
// How an image or image-data request should be served: the resize mode, whether
// the network may be used (this library is local; the flag is honoured by
// libraries that have remote originals) and an optional progress handler,
// called with a fraction 0-1, an error text (empty when none), a stop flag
// and an info map. Also the keys of the info map handed to result handlers.

#include "platform/photos/PhotoTypes.h"

#include <QString>
#include <QVariantMap>

#include <functional>

namespace photos {

struct PhotoImageRequestOptions {
    using ProgressHandler = std::function<void(double progress, const QString& error, bool& stop,
                                               const QVariantMap& info)>;
    ResizeMode resizeMode = ResizeMode::None;
    bool networkAccessAllowed = false;
    ProgressHandler progressHandler;
};

// Keys of the info map of an image or data result. Booleans when present.
namespace info {
inline const QString Cancelled = QStringLiteral("cancelled");
inline const QString Degraded = QStringLiteral("degraded");
inline const QString InCloud = QStringLiteral("inCloud");
inline const QString Error = QStringLiteral("error");          // text, when the request failed
inline const QString RequestId = QStringLiteral("requestId");  // int
inline const QString Orientation = QStringLiteral("orientation");  // EXIF 1-8, data results only
}  // namespace info

}  // namespace photos
