#pragma once
// What a network reads its inputs from and writes its outputs to: named pixel
// buffers. featureValueForName() gives nothing for a name the provider does
// not hold.

#include "platform/ml/PixelBuffer.h"

#include <QSet>
#include <QString>

#include <optional>

class FeatureProvider {
public:
    virtual ~FeatureProvider() = default;
    virtual QSet<QString> featureNames() const = 0;
    virtual std::optional<PixelBuffer> featureValueForName(const QString& name) const = 0;
};
