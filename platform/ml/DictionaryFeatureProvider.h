#pragma once
// A feature provider over a plain name -> pixel buffer table: what a
// prediction returns. Setting a name again replaces its buffer.

#include "platform/ml/FeatureProvider.h"

#include <QHash>

class DictionaryFeatureProvider : public FeatureProvider {
public:
    void setValue(const QString& name, const PixelBuffer& value);

    QSet<QString> featureNames() const override;
    std::optional<PixelBuffer> featureValueForName(const QString& name) const override;

private:
    QHash<QString, PixelBuffer> m_values;
};
