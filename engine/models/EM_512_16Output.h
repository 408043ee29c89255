#pragma once
// What EM_512_16 returns: the prediction's feature provider. Its "output" feature
// is the filled image as a 32-bit ARGB buffer of whatever size the network
// produces; output() is a shorthand that gives nothing when it is absent.

#include "engine/models/ModelOutput.h"

class EM_512_16Output : public ModelOutput {
public:
    using ModelOutput::ModelOutput;
    std::optional<PixelBuffer> output() const { return featureValueForName(QStringLiteral("output")); }
};
