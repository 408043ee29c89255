#pragma once
// The input of EM_512_16: image and mask stretched to 512 x 512 (see InpaintingInput).
// make() gives nothing and a reason when either image is empty.

#include "engine/models/InpaintingInput.h"

#include <optional>

class EM_512_16Input : public InpaintingInput {
public:
    static constexpr int inputSize = 512;

    static std::optional<EM_512_16Input> make(const QImage& image, const QImage& mask, QString* error = nullptr)
    {
        EM_512_16Input input;
        if (!build(image, mask, inputSize, &input, error))
            return std::nullopt;
        return input;
    }
};
