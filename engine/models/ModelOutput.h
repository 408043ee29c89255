#pragma once
// Base of the wrappers' output classes: holds the feature provider a
// prediction returned and answers featureNames() and featureValueForName() by
// asking it.

#include "platform/ml/DictionaryFeatureProvider.h"

class ModelOutput : public FeatureProvider {
public:
    explicit ModelOutput(DictionaryFeatureProvider provider)
        : provider(std::move(provider))
    {
    }

    DictionaryFeatureProvider provider;

    QSet<QString> featureNames() const override { return provider.featureNames(); }
    std::optional<PixelBuffer> featureValueForName(const QString& name) const override
    {
        return provider.featureValueForName(name);
    }
};
