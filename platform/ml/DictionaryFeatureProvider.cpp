/*
 * Keeps feature buffers in a hash; lookups go through an iterator so that an absent name gives
 * nullopt, distinct from a name stored with a null buffer.
 */
#include "platform/ml/DictionaryFeatureProvider.h"

void DictionaryFeatureProvider::setValue(const QString& name, const PixelBuffer& value)
{
    m_values.insert(name, value);
}

QSet<QString> DictionaryFeatureProvider::featureNames() const
{
    const auto keys = m_values.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

std::optional<PixelBuffer> DictionaryFeatureProvider::featureValueForName(const QString& name) const
{
    const auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}
