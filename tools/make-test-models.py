#!/usr/bin/python3
"""Write the tiny ONNX networks (and their cards) that the runner tests use.

Each is a few hundred bytes and behaves in a way a test can predict exactly:

  identity_inpaint   image + mask -> relu(image - mask): unmasked pixels come
                     back unchanged, fully masked ones black. Tensor names
                     differ from the feature names, so the card's mapping
                     is exercised.
  nearest_x2         x2 nearest-neighbour upscale that also swaps the first
                     and last channel; its card declares BGR in and RGB out,
                     so colours survive only if the runner honours the card.
  smooth_x2          edge padding of 2, an unpadded 5 x 5 convolution with
                     uneven weights, then a x2 nearest upscale: every output
                     pixel depends on input pixels up to 2 away, so its card
                     allows tiles with a margin of 2 and a tiled run must
                     equal a whole one.
  wrong_tensors      the identity network with other tensor names, under a
                     card that names the identity network's tensors.

Usage: make-test-models.py [OUT_DIR]   (default: tests/ml/models)
"""

import json
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 10


def _save(model, path):
    model.ir_version = 5
    onnx.checker.check_model(model)
    with open(path, "wb") as f:
        f.write(model.SerializeToString())


def _card(path, card):
    with open(path, "w") as f:
        json.dump(card, f, indent=2)
        f.write("\n")


def _image_input(name, channels):
    return helper.make_tensor_value_info(name, TensorProto.FLOAT, [1, channels, "height", "width"])


def inpaint_net(image, mask, output):
    weight = np.zeros((3, 4, 1, 1), np.float32)
    for c in range(3):
        weight[c, c] = 1.0
        weight[c, 3] = -1.0
    nodes = [
        helper.make_node("Concat", [image, mask], ["joined"], axis=1),
        helper.make_node("Conv", ["joined", "w"], ["diff"], kernel_shape=[1, 1]),
        helper.make_node("Relu", ["diff"], [output]),
    ]
    graph = helper.make_graph(nodes, "identity_inpaint",
                              [_image_input(image, 3), _image_input(mask, 1)],
                              [_image_input(output, 3)],
                              [numpy_helper.from_array(weight, "w")])
    return helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])


def nearest_x2_net():
    # ConvTranspose weights are [in][out][kh][kw]; a 2x2 kernel of ones at
    # stride 2 copies each pixel into its 2x2 block.
    weight = np.zeros((3, 3, 2, 2), np.float32)
    for c in range(3):
        weight[c, 2 - c] = 1.0
    nodes = [helper.make_node("ConvTranspose", ["lowres", "w"], ["highres"],
                              kernel_shape=[2, 2], strides=[2, 2])]
    graph = helper.make_graph(nodes, "nearest_x2", [_image_input("lowres", 3)],
                              [_image_input("highres", 3)],
                              [numpy_helper.from_array(weight, "w")])
    return helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])


def smooth_x2_net():
    rng = np.random.default_rng(7)
    weight = rng.uniform(0.0, 1.0, (3, 3, 5, 5)).astype(np.float32)
    weight /= weight.sum(axis=(1, 2, 3), keepdims=True)
    up = np.zeros((3, 3, 2, 2), np.float32)
    for c in range(3):
        up[c, c] = 1.0
    nodes = [
        helper.make_node("Pad", ["x"], ["padded"], mode="edge", pads=[0, 0, 2, 2, 0, 0, 2, 2]),
        helper.make_node("Conv", ["padded", "w"], ["smooth"], kernel_shape=[5, 5]),
        helper.make_node("ConvTranspose", ["smooth", "up"], ["y"], kernel_shape=[2, 2], strides=[2, 2]),
    ]
    graph = helper.make_graph(nodes, "smooth_x2", [_image_input("x", 3)], [_image_input("y", 3)],
                              [numpy_helper.from_array(weight, "w"), numpy_helper.from_array(up, "up")])
    return helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])


INPAINT_CARD = {
    "name": "identity_inpaint",
    "inputSize": 0,
    "scale": 1,
    "inputs": [
        {"feature": "image", "tensor": "img_in", "channels": "RGB", "range": [0, 1]},
        {"feature": "mask", "tensor": "mask_in", "channels": "L", "range": [0, 1]},
    ],
    "outputs": [{"feature": "output", "tensor": "result", "channels": "RGB", "range": [0, 1]}],
}

SR_CARD = {
    "name": "nearest_x2",
    "inputSize": 512,
    "scale": 2,
    "inputs": [{"feature": "input", "tensor": "lowres", "channels": "BGR", "range": [0, 1]}],
    "outputs": [{"feature": "activation_out", "tensor": "highres", "channels": "RGB", "range": [0, 1]}],
}

SMOOTH_CARD = {
    "name": "smooth_x2",
    "inputSize": 0,
    "scale": 2,
    "tileMargin": 2,
    "inputs": [{"feature": "input", "tensor": "x", "channels": "RGB", "range": [0, 1]}],
    "outputs": [{"feature": "activation_out", "tensor": "y", "channels": "RGB", "range": [0, 1]}],
}


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[0] if argv else os.path.join(here, "..", "tests", "ml", "models")
    os.makedirs(out, exist_ok=True)
    _save(inpaint_net("img_in", "mask_in", "result"), os.path.join(out, "identity_inpaint.onnx"))
    _card(os.path.join(out, "identity_inpaint.json"), INPAINT_CARD)
    _save(nearest_x2_net(), os.path.join(out, "nearest_x2.onnx"))
    _card(os.path.join(out, "nearest_x2.json"), SR_CARD)
    _save(smooth_x2_net(), os.path.join(out, "smooth_x2.onnx"))
    _card(os.path.join(out, "smooth_x2.json"), SMOOTH_CARD)
    _save(inpaint_net("foo", "bar", "baz"), os.path.join(out, "wrong_tensors.onnx"))
    _card(os.path.join(out, "wrong_tensors.json"), dict(INPAINT_CARD, name="wrong_tensors"))
    print(f"make-test-models: wrote the test networks to {os.path.normpath(out)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
