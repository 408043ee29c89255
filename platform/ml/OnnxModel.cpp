#include "platform/ml/OnnxModel.h"

#include <QFile>
#include <QFileInfo>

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
    if (channels == TensorInfo::Channels::BGR)
        return {3, 2, 1};
    return {1, 2, 3};
}

// A pixel buffer as an NCHW float tensor with values mapped onto the card's range.
cv::Mat toBlob(const PixelBuffer& buffer, const TensorInfo& info, QString* error)
{
    const bool gray = info.channels == TensorInfo::Channels::Gray;
    const bool bufferGray = buffer.format() == PixelFormat::OneComponent8;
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
    const double alpha = (info.high - info.low) / 255.0;
    cv::Mat channel;
    for (int c = 0; c < planes; ++c) {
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
    const double alpha = 255.0 / (info.high - info.low);
    const double beta = -info.low * alpha;
    auto plane8 = [&](int c) {
        cv::Mat out;
        cv::Mat(h, w, CV_32F, const_cast<float*>(blob.ptr<float>(0, c))).convertTo(out, CV_8U, alpha, beta);
        return out;
    };
    if (gray)
        return PixelBuffer(plane8(0), PixelFormat::OneComponent8);
    std::vector<cv::Mat> argb(4);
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

std::unique_ptr<OnnxModel> OnnxModel::load(const QString& onnxPath, QString* error, qint64 maxBytes)
{
    const QFileInfo info(onnxPath);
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
        cv::Ptr<cv::dnn::Layer> inputLayer = net.getLayer(0);
        for (const TensorInfo& info : card->inputs) {
            if (inputLayer->outputNameToIndex(info.tensor.toStdString()) < 0) {
                setError(error, QStringLiteral("model %1 has no input tensor \"%2\" (named by its card for \"%3\")")
                                    .arg(name, info.tensor, info.feature));
                return nullptr;
            }
        }
        for (const TensorInfo& info : card->outputs) {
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

std::optional<DictionaryFeatureProvider> OnnxModel::prediction(const FeatureProvider& input, QString* error)
{
    QString why;
    try {
        cv::setNumThreads(2);
        cv::Size inputSize;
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
            if (inputSize.empty())
                inputSize = size;
            const cv::Mat blob = toBlob(*buffer, info, &why);
            if (blob.empty()) {
                setError(error, QStringLiteral("model %1: %2").arg(m_name, why));
                return std::nullopt;
            }
            m_net.setInput(blob, info.tensor.toStdString());
        }
        std::vector<cv::String> names;
        for (const TensorInfo& info : m_card.outputs)
            names.push_back(info.tensor.toStdString());
        std::vector<cv::Mat> outputs;
        m_net.forward(outputs, names);
        if (outputs.size() != names.size()) {
            setError(error, QStringLiteral("model %1 gave %2 outputs, expected %3")
                                .arg(m_name).arg(outputs.size()).arg(names.size()));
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
            if (m_card.scale > 0
                && (buffer.width() != inputSize.width * m_card.scale || buffer.height() != inputSize.height * m_card.scale)) {
                setError(error, QStringLiteral("model %1 gave a %2 x %3 output for a %4 x %5 input; its card says x%6")
                                    .arg(m_name).arg(buffer.width()).arg(buffer.height())
                                    .arg(inputSize.width).arg(inputSize.height).arg(m_card.scale));
                return std::nullopt;
            }
            result.setValue(info.feature, buffer);
        }
        return result;
    } catch (const cv::Exception& e) {
        setError(error, QStringLiteral("model %1 failed to run: %2").arg(m_name, QString::fromStdString(e.msg)));
    } catch (const std::bad_alloc&) {
        setError(error, QStringLiteral("model %1 failed to run: out of memory").arg(m_name));
    } catch (const std::exception& e) {
        setError(error, QStringLiteral("model %1 failed to run: %2").arg(m_name, QString::fromUtf8(e.what())));
    }
    return std::nullopt;
}
