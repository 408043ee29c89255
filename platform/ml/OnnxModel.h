#pragma once
// An ONNX network run by OpenCV dnn on two threads, with the card that maps
// feature names to its tensors. load() reads <name>.onnx (at most maxBytes)
// and the card <name>.json beside it, and checks that every tensor the card
// names exists; prediction() converts each input buffer to the card's tensor
// layout, runs the network and converts the outputs back to buffers. Every
// failure (missing, oversized or corrupt file, bad card, wrong tensors, wrong
// input size, OpenCV errors, odd output shapes) gives nothing and a reason.
//
// A network whose card gives a tile margin runs in square tiles of
// tileSize() input pixels, each with the margin of real neighbours around it
// (replicated at the image's edge, as the network itself pads), so the result
// equals one whole run while the working memory stays that of one tile. With
// a needed area set, tiles that miss it are not run: their output is the
// input resampled bilinearly.

#include "platform/ml/ModelCard.h"
#include "platform/ml/PredictionModel.h"

#include <QString>

#include <opencv2/dnn.hpp>

#include <algorithm>
#include <memory>
#include <vector>

class OnnxModel : public PredictionModel {
public:
    static constexpr qint64 kMaxModelBytes = 512LL * 1024 * 1024;

    static std::unique_ptr<OnnxModel> load(const QString& onnxPath, QString* error = nullptr,
                                           qint64 maxBytes = kMaxModelBytes);

    static constexpr int kDefaultTileSize = 128;

    const ModelCard& card() const { return m_card; }
    int tileSize() const { return m_tileSize; }
    // 0 runs the whole input at once even when the card allows tiles.
    void setTileSize(int inputPixels) { m_tileSize = std::max(0, inputPixels); }
    // Tiles run and skipped by the last prediction.
    int tilesRun() const { return m_tilesRun; }
    int tilesSkipped() const { return m_tilesSkipped; }

    std::optional<DictionaryFeatureProvider> prediction(const FeatureProvider& input,
                                                        QString* error = nullptr) override;
    void setNeededArea(const PixelBuffer& area) override { m_neededArea = area; }

private:
    OnnxModel(cv::dnn::Net net, ModelCard card, QString name);

    // Runs the network on the whole blobs, or tile by tile; false and *why on failure.
    bool forwardWhole(const std::vector<cv::Mat>& inputs, std::vector<cv::Mat>* outputs, QString* why);
    bool forwardTiled(const std::vector<cv::Mat>& inputs, std::vector<cv::Mat>* outputs,
                      std::vector<cv::Rect>* skipped, QString* why);

    cv::dnn::Net m_net;
    ModelCard m_card;
    QString m_name;
    int m_tileSize = kDefaultTileSize;
    PixelBuffer m_neededArea;
    int m_tilesRun = 0;
    int m_tilesSkipped = 0;
};
