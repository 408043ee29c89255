#pragma once
// The 768 x 768 inpainting network, used on the whole image. Its model is found as
// "EraseModel" on the model search path (the built-in fill model serves when there
// is no EraseModel.onnx); see InpaintingNetwork for load(), prediction() and predict().

#include "engine/models/EraseModelInput.h"
#include "engine/models/EraseModelOutput.h"
#include "engine/models/InpaintingModel.h"

class EraseModel : public InpaintingNetwork<EraseModel, EraseModelInput, EraseModelOutput> {
public:
    static constexpr int inputSize = EraseModelInput::inputSize;
    static constexpr const char* resourceName = "EraseModel";
};
