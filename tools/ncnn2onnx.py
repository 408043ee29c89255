#!/usr/bin/python3
"""Convert a small ncnn convolutional network (.param + .bin) to ONNX.

Written for the plain feed-forward super-resolution networks that ship in
ncnn format: a chain of Convolution / Deconvolution / ReLU layers. The
result is meant for OpenCV 4.6's dnn module, which shapes what is emitted:

  * opset 10, so that Clip takes its bounds as attributes (the input form of
    later opsets does not load in OpenCV 4.6);
  * Deconvolution becomes ConvTranspose, which OpenCV runs at any input
    size (DepthToSpace would bake the size in at import);
  * height and width are symbolic, so one file serves every input size;
  * the edge padding the network needs (its convolutions are unpadded) is
    written into the graph as an "edge" Pad, so callers feed the plain image.

Usage: ncnn2onnx.py PARAM BIN OUT.onnx [--pad N] [--clip LO HI]
                    [--input-name NAME] [--output-name NAME]

Exit status 0 on success; 1 with a one-line reason on stderr for any file
that is missing, malformed, truncated or uses a layer we do not convert.
"""

import argparse
import os
import struct
import sys
import tempfile

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

PARAM_MAGIC = 7767517
TAG_FLOAT16 = 0x01306B47
TAG_FLOAT32 = 0
MAX_PARAM_BYTES = 1 << 20       # a param file is a few KB of text
MAX_BIN_BYTES = 512 << 20
ONNX_OPSET = 10


class ConvertError(Exception):
    pass


class Layer:
    def __init__(self, kind, name, bottoms, tops, params):
        self.kind = kind
        self.name = name
        self.bottoms = bottoms
        self.tops = tops
        self.params = params

    def get(self, key, default):
        return self.params.get(key, default)


def _number(text):
    try:
        if any(c in text for c in ".eE") and not text.lstrip("-").isdigit():
            return float(text)
        return int(text)
    except ValueError:
        raise ConvertError(f"bad parameter value {text!r}") from None


def parse_param(text):
    """Parses the text form: magic, counts, then one layer a line."""
    lines = [ln.strip() for ln in text.splitlines() if ln.strip()]
    if not lines or lines[0] != str(PARAM_MAGIC):
        raise ConvertError("not an ncnn text param file (magic 7767517 missing)")
    if len(lines) < 2:
        raise ConvertError("param file ends before the layer count")
    try:
        layer_count, _blob_count = (int(v) for v in lines[1].split())
    except ValueError:
        raise ConvertError("bad layer/blob count line") from None
    if len(lines) - 2 != layer_count:
        raise ConvertError(f"param file declares {layer_count} layers but has {len(lines) - 2}")
    layers = []
    for line in lines[2:]:
        fields = line.split()
        if len(fields) < 4:
            raise ConvertError(f"short layer line: {line!r}")
        kind, name = fields[0], fields[1]
        try:
            n_in, n_out = int(fields[2]), int(fields[3])
        except ValueError:
            raise ConvertError(f"bad blob counts in layer {name}") from None
        rest = fields[4:]
        if len(rest) < n_in + n_out:
            raise ConvertError(f"layer {name} lists fewer blobs than it declares")
        bottoms, tops = rest[:n_in], rest[n_in:n_in + n_out]
        params = {}
        for kv in rest[n_in + n_out:]:
            if "=" not in kv:
                raise ConvertError(f"bad parameter {kv!r} in layer {name}")
            key_text, value = kv.split("=", 1)
            try:
                key = int(key_text)
            except ValueError:
                raise ConvertError(f"bad parameter key {key_text!r} in layer {name}") from None
            if key <= -23300:
                # Arrays: key -233xx holds parameter xx as "count,v1,v2,...".
                items = value.split(",")
                count = _number(items[0])
                if not isinstance(count, int) or count != len(items) - 1:
                    raise ConvertError(f"array parameter {key} of layer {name} has a wrong count")
                params[-key - 23300] = [_number(v) for v in items[1:]]
            else:
                params[key] = _number(value)
        layers.append(Layer(kind, name, bottoms, tops, params))
    return layers


class BinReader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def _take(self, n, what):
        if self.pos + n > len(self.data):
            raise ConvertError(f"weights file ends early while reading {what}")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def tagged(self, count, what):
        """A weight blob: a 4-byte storage tag, then the values."""
        (tag,) = struct.unpack("<I", self._take(4, what))
        if tag == TAG_FLOAT16:
            nbytes = count * 2
            values = np.frombuffer(self._take(nbytes, what), dtype="<f2").astype(np.float32)
            self._take((4 - nbytes % 4) % 4, what)   # float16 blobs are padded to 4 bytes
            return values
        if tag == TAG_FLOAT32:
            return np.frombuffer(self._take(count * 4, what), dtype="<f4").astype(np.float32)
        raise ConvertError(f"unsupported weight storage tag 0x{tag:08X} in {what}")

    def raw(self, count, what):
        return np.frombuffer(self._take(count * 4, what), dtype="<f4").astype(np.float32)


class Builder:
    def __init__(self):
        self.nodes = []
        self.initializers = []

    def const(self, name, array):
        self.initializers.append(numpy_helper.from_array(np.ascontiguousarray(array, dtype=np.float32), name))
        return name

    def node(self, op, inputs, output, **attrs):
        self.nodes.append(helper.make_node(op, inputs, [output], name=output, **attrs))
        return output


def _activation(b, layer, x, out):
    kind = layer.get(9, 0)
    args = layer.get(10, [])
    if kind == 0:
        return x
    if kind == 1:
        return b.node("Relu", [x], out)
    if kind == 2:
        if len(args) != 1:
            raise ConvertError(f"leaky ReLU of layer {layer.name} needs one slope")
        return b.node("LeakyRelu", [x], out, alpha=float(args[0]))
    if kind == 3:
        if len(args) != 2:
            raise ConvertError(f"clip activation of layer {layer.name} needs two bounds")
        return b.node("Clip", [x], out, min=float(args[0]), max=float(args[1]))
    if kind == 4:
        return b.node("Sigmoid", [x], out)
    raise ConvertError(f"unsupported activation type {kind} in layer {layer.name}")


def _geometry(layer):
    kw = layer.get(1, 0)
    kh = layer.get(11, kw)
    dw = layer.get(2, 1)
    dh = layer.get(12, dw)
    sw = layer.get(3, 1)
    sh = layer.get(13, sw)
    pl = layer.get(4, 0)
    pr = layer.get(15, pl)
    pt = layer.get(14, pl)
    pb = layer.get(16, pt)
    if min(pl, pr, pt, pb) < 0:
        raise ConvertError(f"layer {layer.name} uses automatic padding, which is not supported")
    if kw <= 0 or kh <= 0 or sw <= 0 or sh <= 0 or dw <= 0 or dh <= 0:
        raise ConvertError(f"layer {layer.name} has a bad kernel, stride or dilation")
    return (kh, kw), (dh, dw), (sh, sw), [pt, pl, pb, pr]


def _conv(b, layer, x, reader, channels, transposed):
    out_ch = layer.get(0, 0)
    (kh, kw), dilation, stride, pads = _geometry(layer)
    count = layer.get(6, 0)
    if layer.get(8, 0):
        raise ConvertError(f"layer {layer.name} is quantised, which is not supported")
    if layer.get(7, 1) != 1:
        raise ConvertError(f"layer {layer.name} is grouped, which is not supported")
    if transposed and any(layer.get(k, 0) for k in (18, 19, 20, 21)):
        raise ConvertError(f"layer {layer.name} sets an output size or padding, which is not supported")
    if out_ch <= 0 or count != out_ch * channels * kh * kw:
        raise ConvertError(
            f"layer {layer.name}: {count} weights do not fit {out_ch}x{channels}x{kh}x{kw}")
    weights = reader.tagged(count, f"weights of {layer.name}").reshape(out_ch, channels, kh, kw)
    inputs = [x, b.const(f"{layer.name}.weight",
                         weights.transpose(1, 0, 2, 3) if transposed else weights)]
    if layer.get(5, 0):
        inputs.append(b.const(f"{layer.name}.bias", reader.raw(out_ch, f"bias of {layer.name}")))
    op = "ConvTranspose" if transposed else "Conv"
    conv_out = layer.tops[0] + ("_pre" if layer.get(9, 0) else "")
    y = b.node(op, inputs, conv_out, kernel_shape=[kh, kw], dilations=list(dilation),
               strides=list(stride), pads=pads)
    return _activation(b, layer, y, layer.tops[0]), out_ch


def _size_map(layer, size_map):
    """Tracks output size as a*input + c along one axis, to report the scale."""
    a, c = size_map
    (k, _), (d, _), (s, _), pads = _geometry(layer)
    span = (k - 1) * d + 1
    if layer.kind == "Deconvolution":
        return a * s, (c - 1) * s + span - pads[0] - pads[2]
    return a / s, (c + pads[0] + pads[2] - span) / s + 1


def convert(param_text, bin_data, pad=0, clip=None, input_name="input", output_name="output"):
    layers = parse_param(param_text)
    reader = BinReader(bin_data)
    b = Builder()
    if not layers or layers[0].kind != "Input":
        raise ConvertError("the first layer must be Input")
    channels = layers[0].get(2, 0)
    if channels <= 0:
        raise ConvertError("the Input layer does not say its channel count")
    blob = {layers[0].tops[0]: input_name}
    current = input_name
    if pad:
        current = b.node("Pad", [input_name], "input_padded", mode="edge",
                         pads=[0, 0, pad, pad, 0, 0, pad, pad])
    blob[layers[0].tops[0]] = current
    size = (1, 2 * pad)
    for layer in layers[1:]:
        if len(layer.bottoms) != 1 or len(layer.tops) != 1:
            raise ConvertError(f"layer {layer.name} is not a single-input single-output layer")
        if layer.bottoms[0] not in blob:
            raise ConvertError(f"layer {layer.name} reads unknown blob {layer.bottoms[0]}")
        x = blob[layer.bottoms[0]]
        if layer.kind in ("Convolution", "Deconvolution"):
            y, channels = _conv(b, layer, x, reader, channels, layer.kind == "Deconvolution")
            size = _size_map(layer, size)
        elif layer.kind == "ReLU":
            slope = layer.get(0, 0.0)
            y = (b.node("LeakyRelu", [x], layer.tops[0], alpha=float(slope)) if slope
                 else b.node("Relu", [x], layer.tops[0]))
        else:
            raise ConvertError(f"layer type {layer.kind} ({layer.name}) is not supported")
        blob[layer.tops[0]] = y
        current = y
    if reader.pos != len(bin_data):
        raise ConvertError(f"weights file has {len(bin_data) - reader.pos} bytes left over; "
                           "it does not belong to this param file")
    if clip is not None:
        current = b.node("Clip", [current], "clipped", min=float(clip[0]), max=float(clip[1]))
    # The graph's output must carry the requested name.
    b.node("Identity", [current], output_name)

    graph = helper.make_graph(
        b.nodes, "ncnn2onnx",
        [helper.make_tensor_value_info(input_name, TensorProto.FLOAT, [1, layers[0].get(2, 0), "height", "width"])],
        [helper.make_tensor_value_info(output_name, TensorProto.FLOAT, [1, channels, None, None])],
        b.initializers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", ONNX_OPSET)],
                              producer_name="quillmo-ncnn2onnx")
    model.ir_version = 5
    onnx.checker.check_model(model)
    return model, size


def _read_capped(path, cap, what):
    try:
        with open(path, "rb") as f:
            data = f.read(cap + 1)
    except OSError as e:
        raise ConvertError(f"cannot read {what} {path}: {e.strerror}") from None
    if len(data) > cap:
        raise ConvertError(f"{what} {path} is larger than {cap} bytes")
    return data


def main(argv):
    ap = argparse.ArgumentParser(description="Convert an ncnn network to ONNX for OpenCV dnn.")
    ap.add_argument("param")
    ap.add_argument("bin")
    ap.add_argument("out")
    ap.add_argument("--pad", type=int, default=0, help="edge padding added to the input, in pixels")
    ap.add_argument("--clip", type=float, nargs=2, metavar=("LO", "HI"))
    ap.add_argument("--input-name", default="input")
    ap.add_argument("--output-name", default="output")
    args = ap.parse_args(argv)
    try:
        if args.pad < 0:
            raise ConvertError("--pad must not be negative")
        param = _read_capped(args.param, MAX_PARAM_BYTES, "param file")
        try:
            param_text = param.decode("ascii")
        except UnicodeDecodeError:
            raise ConvertError("param file is not text (binary param files are not supported)") from None
        weights = _read_capped(args.bin, MAX_BIN_BYTES, "weights file")
        model, (a, c) = convert(param_text, weights, args.pad, args.clip, args.input_name, args.output_name)
        out_dir = os.path.dirname(os.path.abspath(args.out))
        fd, tmp = tempfile.mkstemp(prefix=".ncnn2onnx-", suffix=".onnx", dir=out_dir)
        try:
            with os.fdopen(fd, "wb") as f:
                f.write(model.SerializeToString())
            umask = os.umask(0)
            os.umask(umask)
            os.chmod(tmp, 0o666 & ~umask)
            os.replace(tmp, args.out)
        except BaseException:
            os.unlink(tmp)
            raise
    except (ConvertError, onnx.checker.ValidationError, OSError) as e:
        print(f"ncnn2onnx: {e}", file=sys.stderr)
        return 1
    print(f"ncnn2onnx: wrote {args.out} (output size = {a:g} x input + {c:g})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
