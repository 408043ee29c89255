#pragma once
// The 512 x 512 inpainting network, used on a crop. Its model is found as
// "EM_512_16" on the model search path (the built-in fill model serves when there
// is no EM_512_16.onnx); see InpaintingNetwork for load(), prediction() and predict().

#include "engine/models/EM_512_16Input.h"
#include "engine/models/EM_512_16Output.h"
#include "engine/models/InpaintingModel.h"

class EM_512_16 : public InpaintingNetwork<EM_512_16, EM_512_16Input, EM_512_16Output> {
public:
    static constexpr int inputSize = EM_512_16Input::inputSize;
    static constexpr const char* resourceName = "EM_512_16";
};
