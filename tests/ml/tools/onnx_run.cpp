// Runs one ONNX network through OpenCV dnn for the converter tests, which
// have no OpenCV of their own in Python.
//   onnx_run MODEL.onnx IN.tensor OUT.tensor [INPUT_NAME] [OUTPUT_NAME]
// A .tensor file is int32 rank, int32 dims..., then float32 values
// (little-endian). Exit 0 on success, 1 with a reason on stderr.
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

cv::Mat readTensor(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::int32_t rank = 0;
    in.read(reinterpret_cast<char*>(&rank), 4);
    if (!in || rank < 1 || rank > 8)
        return {};
    std::vector<int> dims(static_cast<size_t>(rank));
    in.read(reinterpret_cast<char*>(dims.data()), 4 * rank);
    cv::Mat m(rank, dims.data(), CV_32F);
    in.read(reinterpret_cast<char*>(m.ptr<float>()), static_cast<std::streamsize>(m.total() * sizeof(float)));
    return in ? m : cv::Mat();
}

bool writeTensor(const char* path, const cv::Mat& m)
{
    std::ofstream out(path, std::ios::binary);
    const std::int32_t rank = m.dims;
    out.write(reinterpret_cast<const char*>(&rank), 4);
    for (int i = 0; i < m.dims; ++i) {
        const std::int32_t d = m.size[i];
        out.write(reinterpret_cast<const char*>(&d), 4);
    }
    out.write(reinterpret_cast<const char*>(m.ptr<float>()), static_cast<std::streamsize>(m.total() * sizeof(float)));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: onnx_run MODEL.onnx IN.tensor OUT.tensor [INPUT_NAME] [OUTPUT_NAME]\n";
        return 2;
    }
    try {
        cv::setNumThreads(2);
        cv::dnn::Net net = cv::dnn::readNetFromONNX(argv[1]);
        const cv::Mat input = readTensor(argv[2]);
        if (input.empty()) {
            std::cerr << "onnx_run: cannot read " << argv[2] << "\n";
            return 1;
        }
        net.setInput(input, argc > 4 ? argv[4] : "");
        const cv::Mat output = net.forward(argc > 5 ? argv[5] : "");
        if (!writeTensor(argv[3], output.type() == CV_32F ? output : cv::Mat())) {
            std::cerr << "onnx_run: cannot write " << argv[3] << "\n";
            return 1;
        }
    } catch (const cv::Exception& e) {
        std::cerr << "onnx_run: " << e.msg << "\n";
        return 1;
    }
    return 0;
}
