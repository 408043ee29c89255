/*
 * Loads an ONNX network with its card and runs it on named pixel buffers. load() checks files,
 * card and tensor names before constructing the object. prediction() converts each input to a
 * float blob, runs the network whole or in tiles, then converts the outputs back and fills skipped
 * tiles from the input. Both routes go through forwardWhole(), which sets inputs on the shared
 * m_net, so calls on one object must not overlap. OpenCV exceptions are caught in load() and
 * prediction() and become an error text.
 */
#include "platform/ml/OnnxModel.h"

#include <QFile>
#include <QFileInfo>

#include <opencv2/imgproc.hpp>

#include <new>
#include <string>
#include <vector>

namespace {

void setError(QString* error, const QString& why)
{
    if (error)
        *error = why;
}

// Byte index of R, G, B inside an ARGB32 buffer pixel, in the card's order.
std::vector<int> colourIndices(TensorInfo::Channels channels)
{
    // Plane 0 is then blue, at byte 3. Byte 0, the alpha, is in neither order, so the network does
    // not see transparency.
    if (channels == TensorInfo::Channels::BGR)
        return {3, 2, 1};
    return {1, 2, 3};
}

// A pixel buffer as an NCHW float tensor with values mapped onto the card's range.
cv::Mat toBlob(const PixelBuffer& buffer, const TensorInfo& info, QString* error)
{
    const bool gray = info.channels == TensorInfo::Channels::Gray;
    const bool bufferGray = buffer.format() == PixelFormat::OneComponent8;
    // Channel counts are not converted: a mismatch is an error, and the empty Mat returned is how
    // the caller recognises it.
    if (gray != bufferGray) {
        setError(error, QStringLiteral("feature \"%1\" is a %2 buffer but tensor \"%3\" takes %4")
                            .arg(info.feature, bufferGray ? QStringLiteral("one-channel") : QStringLiteral("ARGB"),
                                 info.tensor, gray ? QStringLiteral("one channel") : QStringLiteral("colour")));
        return {};
    }
    const int h = buffer.height(), w = buffer.width();
    const int planes = gray ? 1 : 3;
    const int shape[] = {1, planes, h, w};
    cv::Mat blob(4, shape, CV_32F);
    // For the range [-1, 1] this is 2/255, so pixel 0 becomes -1 and pixel 255 becomes 1.
    const double alpha = (info.high - info.low) / 255.0;
    cv::Mat channel;
    for (int c = 0; c < planes; ++c) {
        // This is a header over the blob's own memory. convertTo() below finds the size and type
        // already right, so it writes into the blob instead of allocating a new matrix.
        cv::Mat plane(h, w, CV_32F, blob.ptr<float>(0, c));
        if (gray)
            channel = buffer.mat();
        else
            cv::extractChannel(buffer.mat(), channel, colourIndices(info.channels)[static_cast<size_t>(c)]);
        channel.convertTo(plane, CV_32F, alpha, info.low);
    }
    return blob;
}

// An NCHW float tensor back to a buffer, clamping to 0..255.
PixelBuffer fromBlob(const cv::Mat& blob, const TensorInfo& info, QString* error)
{
    const bool gray = info.channels == TensorInfo::Channels::Gray;
    const int planes = gray ? 1 : 3;
    // The planes are read through raw pointers below, so type, rank and channel count must be
    // settled first.
    if (blob.type() != CV_32F || blob.dims != 4 || blob.size[0] != 1 || blob.size[1] != planes
        || blob.size[2] < 1 || blob.size[3] < 1) {
        QStringList dims;
        for (int i = 0; i < blob.dims; ++i)
            dims << QString::number(blob.size[i]);
        setError(error, QStringLiteral("output \"%1\" has shape [%2]; expected [1, %3, height, width]")
                            .arg(info.tensor, dims.join(QStringLiteral(", ")))
                            .arg(planes));
        return {};
    }
    const int h = blob.size[2], w = blob.size[3];
    // The inverse of toBlob: for [-1, 1], alpha and beta are both 127.5, so -1 gives 0 and 1 gives
    // 255. Values beyond the range saturate in the conversion to 8 bits.
    const double alpha = 255.0 / (info.high - info.low);
    const double beta = -info.low * alpha;
    auto plane8 = [&](int c) {
        cv::Mat out;
        // The const_cast only serves to build a matrix header; the blob is read and not written.
        cv::Mat(h, w, CV_32F, const_cast<float*>(blob.ptr<float>(0, c))).convertTo(out, CV_8U, alpha, beta);
        return out;
    };
    if (gray)
        return PixelBuffer(plane8(0), PixelFormat::OneComponent8);
    std::vector<cv::Mat> argb(4);
    // The tensor carries no alpha, so the result is made fully opaque.
    argb[0] = cv::Mat(h, w, CV_8U, cv::Scalar(255));
    const auto idx = colourIndices(info.channels);
    for (int c = 0; c < 3; ++c)
        argb[static_cast<size_t>(idx[static_cast<size_t>(c)])] = plane8(c);
    cv::Mat merged;
    cv::merge(argb, merged);
    return PixelBuffer(merged, PixelFormat::ARGB32);
}

}  // namespace

OnnxModel::OnnxModel(cv::dnn::Net net, ModelCard card, QString name)
    : m_net(std::move(net))
    , m_card(std::move(card))
    , m_name(std::move(name))
{
}

// Returns nullptr with a reason in error on any failure. The cheap checks come first: file size,
// then the card, and only then are the network's bytes read and parsed.
std::unique_ptr<OnnxModel> OnnxModel::load(const QString& onnxPath, QString* error, qint64 maxBytes)
{
    const QFileInfo info(onnxPath);
    // Only the last suffix is removed, so a.b.onnx is paired with a.b.json.
    const QString name = info.completeBaseName();
    if (!info.isFile()) {
        setError(error, QStringLiteral("model %1 not found").arg(onnxPath));
        return nullptr;
    }
    if (info.size() > maxBytes) {
        setError(error, QStringLiteral("model %1 is %2 bytes, over the limit of %3")
                            .arg(onnxPath).arg(info.size()).arg(maxBytes));
        return nullptr;
    }
    QString why;
    auto card = ModelCard::read(info.path() + QLatin1Char('/') + name + QStringLiteral(".json"), &why);
    if (!card) {
        setError(error, QStringLiteral("model %1: %2").arg(name, why));
        return nullptr;
    }
    QFile file(onnxPath);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("model %1 cannot be read: %2").arg(onnxPath, file.errorString()));
        return nullptr;
    }
    // Read with the cap, so a file that grows after the check is still bounded.
    const QByteArray bytes = file.read(maxBytes + 1);
    // An empty result also covers a read that failed after the file was opened.
    if (bytes.size() > maxBytes || bytes.isEmpty()) {
        setError(error, QStringLiteral("model %1 is empty or over the size limit").arg(onnxPath));
        return nullptr;
    }
    try {
        cv::dnn::Net net = cv::dnn::readNetFromONNX(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (net.empty()) {
            setError(error, QStringLiteral("model %1 holds no network").arg(onnxPath));
            return nullptr;
        }
        // Layer 0 is OpenCV's input layer, whose outputs carry the names of the network's inputs.
        // Checking them here reports a wrong card at load time instead of at the first prediction.
        cv::Ptr<cv::dnn::Layer> inputLayer = net.getLayer(0);
        for (const TensorInfo& info : card->inputs) {
            if (inputLayer->outputNameToIndex(info.tensor.toStdString()) < 0) {
                setError(error, QStringLiteral("model %1 has no input tensor \"%2\" (named by its card for \"%3\")")
                                    .arg(name, info.tensor, info.feature));
                return nullptr;
            }
        }
        for (const TensorInfo& info : card->outputs) {
            // Outputs are looked up as layer names, since forward() is later asked for them by the
            // same names.
            if (net.getLayerId(info.tensor.toStdString()) < 0) {
                setError(error, QStringLiteral("model %1 has no output tensor \"%2\" (named by its card for \"%3\")")
                                    .arg(name, info.tensor, info.feature));
                return nullptr;
            }
        }
        return std::unique_ptr<OnnxModel>(new OnnxModel(std::move(net), std::move(*card), name));
    } catch (const cv::Exception& e) {
        setError(error, QStringLiteral("model %1 could not be loaded: %2").arg(onnxPath, QString::fromStdString(e.msg)));
    } catch (const std::exception& e) {
        setError(error, QStringLiteral("model %1 could not be loaded: %2").arg(onnxPath, QString::fromUtf8(e.what())));
    }
    return nullptr;
}

// Inputs must all be present and of one size. The result holds one buffer per output in the card,
// under its feature name; any failure gives nullopt and no partial result.
std::optional<DictionaryFeatureProvider> OnnxModel::prediction(const FeatureProvider& input, QString* error)
{
    QString why;
    // Reset before anything can fail, so the counts describe this call and not the previous one.
    m_tilesRun = m_tilesSkipped = 0;
    try {
        // This setting applies to OpenCV as a whole, not just to this network.
        cv::setNumThreads(2);
        cv::Size inputSize;
        std::vector<cv::Mat> blobs;
        std::vector<PixelBuffer> buffers;
        for (const TensorInfo& info : m_card.inputs) {
            const auto buffer = input.featureValueForName(info.feature);
            if (!buffer || buffer->isNull()) {
                setError(error, QStringLiteral("model %1: input feature \"%2\" is missing").arg(m_name, info.feature));
                return std::nullopt;
            }
            const cv::Size size(buffer->width(), buffer->height());
            if (m_card.inputSize > 0 && (size.width != m_card.inputSize || size.height != m_card.inputSize)) {
                setError(error, QStringLiteral("model %1 takes %2 x %2 inputs, not %3 x %4")
                                    .arg(m_name).arg(m_card.inputSize).arg(size.width).arg(size.height));
                return std::nullopt;
            }
            // The first input sets the size that the others must match. Tiling depends on this,
            // because one tile rectangle is used to cut all of them.
            if (inputSize.empty())
                inputSize = size;
            if (size != inputSize) {
                setError(error, QStringLiteral("model %1: its inputs differ in size").arg(m_name));
                return std::nullopt;
            }
            blobs.push_back(toBlob(*buffer, info, &why));
            // Kept so that skipped tiles can be filled from the original pixels after the run.
            buffers.push_back(*buffer);
            if (blobs.back().empty()) {
                setError(error, QStringLiteral("model %1: %2").arg(m_name, why));
                return std::nullopt;
            }
        }
        // Tiling needs a margin from the card and a known scale to place each tile's output. With
        // a tile size of 512, a 512 x 512 input runs whole unless a needed area is set, since only
        // the tiled route can skip parts.
        const bool tiled = m_card.tileMargin >= 0 && m_card.scale >= 1 && m_tileSize > 0
                           && (inputSize.width > m_tileSize || inputSize.height > m_tileSize || !m_neededArea.isNull());
        std::vector<cv::Mat> outputs;
        std::vector<cv::Rect> skipped;
        if (!(tiled ? forwardTiled(blobs, &outputs, &skipped, &why) : forwardWhole(blobs, &outputs, &why))) {
            setError(error, QStringLiteral("model %1 %2").arg(m_name, why));
            return std::nullopt;
        }
        DictionaryFeatureProvider result;
        for (qsizetype i = 0; i < m_card.outputs.size(); ++i) {
            const TensorInfo& info = m_card.outputs[i];
            const PixelBuffer buffer = fromBlob(outputs[static_cast<size_t>(i)], info, &why);
            if (buffer.isNull()) {
                setError(error, QStringLiteral("model %1: %2").arg(m_name, why));
                return std::nullopt;
            }
            // With scale 2, a 512 x 512 input must give 1024 x 1024. The rectangles scaled below
            // rely on this to stay inside the output.
            if (m_card.scale > 0
                && (buffer.width() != inputSize.width * m_card.scale || buffer.height() != inputSize.height * m_card.scale)) {
                setError(error, QStringLiteral("model %1 gave a %2 x %3 output for a %4 x %5 input; its card says x%6")
                                    .arg(m_name).arg(buffer.width()).arg(buffer.height())
                                    .arg(inputSize.width).arg(inputSize.height).arg(m_card.scale));
                return std::nullopt;
            }
            // Skipped tiles: the input of the same kind, resampled.
            const auto source = std::find_if(buffers.begin(), buffers.end(),
                                              [&](const PixelBuffer& b) { return b.format() == buffer.format(); });
            for (const cv::Rect& r : skipped) {
                const cv::Rect to(r.x * m_card.scale, r.y * m_card.scale, r.width * m_card.scale,
                                  r.height * m_card.scale);
                // A view into the output buffer. resize() finds the size and type it needs already
                // there, so it writes straight into the result.
                cv::Mat dst = buffer.mat()(to);
                // With no input of the output's format there is nothing to resample, so the area
                // becomes zero.
                if (source == buffers.end())
                    dst.setTo(cv::Scalar::all(0));
                else
                    cv::resize(source->mat()(r), dst, to.size(), 0, 0, cv::INTER_LINEAR);
            }
            result.setValue(info.feature, buffer);
        }
        return result;
    } catch (const cv::Exception& e) {
        // cv::Exception and bad_alloc both derive from std::exception, so they must be caught
        // before it.
        setError(error, QStringLiteral("model %1 failed to run: %2").arg(m_name, QString::fromStdString(e.msg)));
    } catch (const std::bad_alloc&) {
        setError(error, QStringLiteral("model %1 failed to run: out of memory").arg(m_name));
    } catch (const std::exception& e) {
        setError(error, QStringLiteral("model %1 failed to run: %2").arg(m_name, QString::fromUtf8(e.what())));
    }
    return std::nullopt;
}

// Outputs come back in the card's order, which prediction() relies on when it pairs them by index.
// forwardTiled() calls this once per tile that it runs.
bool OnnxModel::forwardWhole(const std::vector<cv::Mat>& inputs, std::vector<cv::Mat>* outputs, QString* why)
{
    for (size_t i = 0; i < inputs.size(); ++i)
        m_net.setInput(inputs[i], m_card.inputs[static_cast<qsizetype>(i)].tensor.toStdString());
    std::vector<cv::String> names;
    for (const TensorInfo& info : m_card.outputs)
        names.push_back(info.tensor.toStdString());
    m_net.forward(*outputs, names);
    if (outputs->size() != names.size()) {
        *why = QStringLiteral("gave %1 outputs, expected %2").arg(outputs->size()).arg(names.size());
        return false;
    }
    return true;
}

// Splits the image into tiles, runs each with a margin of surrounding pixels and copies only the
// centre of its output into full-size blobs. Tiles with no non-zero pixel in the needed area are
// listed in skipped and left for prediction() to fill.
bool OnnxModel::forwardTiled(const std::vector<cv::Mat>& inputs, std::vector<cv::Mat>* outputs,
                             std::vector<cv::Rect>* skipped, QString* why)
{
    const int h = inputs.front().size[2], w = inputs.front().size[3];
    const int m = m_card.tileMargin, s = m_card.scale, t = m_tileSize;
    const cv::Mat area = m_neededArea.isNull() ? cv::Mat() : m_neededArea.mat();
    // The mask is cut with the same tile rectangles as the inputs, so it must match them pixel for
    // pixel.
    if (!area.empty() && (area.cols != w || area.rows != h || area.type() != CV_8UC1)) {
        *why = QStringLiteral("was given a needed area that does not match its input");
        return false;
    }
    outputs->clear();
    for (int y0 = 0; y0 < h; y0 += t) {
        for (int x0 = 0; x0 < w; x0 += t) {
            // The last column and row may be smaller: a width of 1200 with tiles of 512 gives 512,
            // 512 and 176.
            const cv::Rect tile(x0, y0, std::min(t, w - x0), std::min(t, h - y0));
            if (!area.empty() && cv::countNonZero(area(tile)) == 0) {
                skipped->push_back(tile);
                ++m_tilesSkipped;
                continue;
            }
            // The tile and its margin; what lies outside the image is the edge replicated.
            const cv::Rect grown(tile.x - m, tile.y - m, tile.width + 2 * m, tile.height + 2 * m);
            // With margin 16 and tile 512, the first tile of a 1200 wide image spans -16 to 528.
            // Inside is 0 to 528, and the missing 16 columns on the left become border.
            const cv::Rect inside = grown & cv::Rect(0, 0, w, h);
            std::vector<cv::Mat> tileBlobs;
            for (const cv::Mat& blob : inputs) {
                const int planes = blob.size[1];
                const int shape[] = {1, planes, grown.height, grown.width};
                cv::Mat part(4, shape, CV_32F);
                for (int c = 0; c < planes; ++c) {
                    const cv::Mat plane(h, w, CV_32F, const_cast<float*>(blob.ptr<float>(0, c)));
                    // Again a header over the blob's memory, already the size of the padded
                    // result, so copyMakeBorder() fills part in place.
                    cv::Mat to(grown.height, grown.width, CV_32F, part.ptr<float>(0, c));
                    cv::copyMakeBorder(plane(inside), to, inside.y - grown.y, grown.br().y - inside.br().y,
                                       inside.x - grown.x, grown.br().x - inside.br().x, cv::BORDER_REPLICATE);
                }
                tileBlobs.push_back(part);
            }
            std::vector<cv::Mat> out;
            if (!forwardWhole(tileBlobs, &out, why))
                return false;
            for (size_t i = 0; i < out.size(); ++i) {
                const cv::Mat& o = out[i];
                // The output must be exactly the grown tile times the scale, or the crop below
                // would take the wrong pixels.
                if (o.dims != 4 || o.type() != CV_32F || o.size[0] != 1 || o.size[2] != grown.height * s
                    || o.size[3] != grown.width * s) {
                    *why = QStringLiteral("gave a tile output of an unexpected shape; its card says x%1").arg(s);
                    return false;
                }
                // Allocated at the first tile that runs, because the channel count is known only
                // from a real output. The zeros remain in skipped tiles until they are filled.
                if (outputs->size() <= i) {
                    const int shape[] = {1, o.size[1], h * s, w * s};
                    outputs->emplace_back(4, shape, CV_32F, cv::Scalar(0));
                }
                cv::Mat& full = (*outputs)[i];
                if (full.size[1] != o.size[1]) {
                    *why = QStringLiteral("gave tiles with differing channel counts");
                    return false;
                }
                for (int c = 0; c < o.size[1]; ++c) {
                    const cv::Mat from(o.size[2], o.size[3], CV_32F, const_cast<float*>(o.ptr<float>(0, c)));
                    cv::Mat to(h * s, w * s, CV_32F, full.ptr<float>(0, c));
                    // Cuts the scaled margin away, where border pixels may have had an effect.
                    // With margin 16 and scale 2 the crop starts at 32, and a tile at x 512 lands
                    // at x 1024.
                    from(cv::Rect(m * s, m * s, tile.width * s, tile.height * s))
                        .copyTo(to(cv::Rect(tile.x * s, tile.y * s, tile.width * s, tile.height * s)));
                }
            }
            ++m_tilesRun;
        }
    }
    if (outputs->empty()) {
        // Nothing was needed: every tile is a resample, on outputs shaped like the inputs.
        for (const TensorInfo& info : m_card.outputs) {
            // Channel counts come from the card here, since no tile ran; fromBlob() will check for
            // the same numbers.
            const int shape[] = {1, info.channels == TensorInfo::Channels::Gray ? 1 : 3, h * s, w * s};
            outputs->emplace_back(4, shape, CV_32F, cv::Scalar(0));
        }
    }
    return true;
}
