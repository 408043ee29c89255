#pragma once
// An ONNX network run by OpenCV dnn on two threads, with the card that maps
// feature names to its tensors. load() reads <name>.onnx (at most maxBytes)
// and the card <name>.json beside it, and checks that every tensor the card
// names exists; prediction() converts each input buffer to the card's tensor
// layout, runs the network and converts the outputs back to buffers. Every
// failure (missing, oversized or corrupt file, bad card, wrong tensors, wrong
// input size, OpenCV errors, odd output shapes) gives nothing and a reason.

#include "platform/ml/ModelCard.h"
#include "platform/ml/PredictionModel.h"

#include <QString>

#include <opencv2/dnn.hpp>

#include <memory>

class OnnxModel : public PredictionModel {
public:
    static constexpr qint64 kMaxModelBytes = 512LL * 1024 * 1024;

    static std::unique_ptr<OnnxModel> load(const QString& onnxPath, QString* error = nullptr,
                                           qint64 maxBytes = kMaxModelBytes);

    const ModelCard& card() const { return m_card; }

    std::optional<DictionaryFeatureProvider> prediction(const FeatureProvider& input,
                                                        QString* error = nullptr) override;

private:
    OnnxModel(cv::dnn::Net net, ModelCard card, QString name);

    cv::dnn::Net m_net;
    ModelCard m_card;
    QString m_name;
};
