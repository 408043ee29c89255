#pragma once
// What a change block asks of the library: new photo assets, each with the
// encoded data of its photo resource. A creation request without a resource
// is refused when the changes are performed.

#include <QByteArray>
#include <QList>

#include <optional>

namespace photos {

class PhotoChangeRequest {
public:
    class Creation {
    public:
        // The photo resource's encoded bytes (JPEG); the last one added wins.
        void addPhotoResource(const QByteArray& data) { m_photo = data; }
        const std::optional<QByteArray>& photoResource() const { return m_photo; }

    private:
        std::optional<QByteArray> m_photo;
    };

    Creation& creationRequestForAsset()
    {
        m_creations.append(Creation());
        return m_creations.last();
    }
    const QList<Creation>& creations() const { return m_creations; }

private:
    QList<Creation> m_creations;
};

}  // namespace photos
