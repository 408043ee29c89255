#pragma once
// What realesrgangeneral512 returns: the prediction's feature provider. Its
// "activation_out" feature is the upscaled image as a 32-bit ARGB buffer
// (1024 x 1024 for the x2 networks used here).

#include "engine/models/ModelOutput.h"

class realesrgangeneral512Output : public ModelOutput {
public:
    using ModelOutput::ModelOutput;
    std::optional<PixelBuffer> activation_out() const
    {
        return featureValueForName(QStringLiteral("activation_out"));
    }
};
