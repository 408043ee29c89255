#pragma once
// The input of EraseModel: image and mask stretched to 768 x 768 (see InpaintingInput).
// make() gives nothing and a reason when either image is empty.

#include "engine/models/InpaintingInput.h"

#include <optional>

class EraseModelInput : public InpaintingInput {
public:
    static constexpr int inputSize = 768;

    static std::optional<EraseModelInput> make(const QImage& image, const QImage& mask, QString* error = nullptr)
    {
        EraseModelInput input;
        if (!build(image, mask, inputSize, &input, error))
            return std::nullopt;
        return input;
    }
};
