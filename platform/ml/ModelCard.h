#pragma once
// The JSON card that sits beside a network (<name>.json next to <name>.onnx)
// and says how pixel buffers become its tensors and back:
//   { "name": "...", "inputSize": 512, "scale": 2,
//     "inputs":  [{"feature": "input", "tensor": "x", "channels": "RGB", "range": [0, 1]}],
//     "outputs": [{"feature": "activation_out", "tensor": "y", "channels": "RGB", "range": [0, 1]}] }
// channels is "RGB", "BGR" (from/to a 32-bit ARGB buffer) or "L" (one 8-bit
// channel); range maps 0..255 linearly onto [lo, hi]. inputSize 0 means any
// size; scale 0 means the output size is not checked. "tileMargin": m (optional)
// says the network is fully convolutional and each output pixel depends only
// on input pixels at most m away, so it may be run in tiles; absent means it
// may not. Unknown keys are
// ignored. read() refuses files over kMaxBytes; any missing or malformed field
// gives nothing and a reason in *error.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct TensorInfo {
    enum class Channels { RGB, BGR, Gray };
    QString feature;  // the wrapper's feature name ("image", "mask", "output", ...)
    QString tensor;   // the network's tensor name
    Channels channels = Channels::RGB;
    double low = 0.0;   // tensor value for pixel value 0
    double high = 1.0;  // tensor value for pixel value 255
};

struct ModelCard {
    static constexpr qint64 kMaxBytes = 64 * 1024;

    QString name;
    int inputSize = 0;
    int scale = 0;
    int tileMargin = -1;  // -1: not tileable
    QList<TensorInfo> inputs;
    QList<TensorInfo> outputs;

    static std::optional<ModelCard> read(const QString& path, QString* error = nullptr);
    static std::optional<ModelCard> parse(const QByteArray& json, QString* error = nullptr);
};
