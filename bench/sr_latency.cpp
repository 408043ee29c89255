// HD's network cost: loads realesrgangeneral512 from the model search path
// and runs it on a 512 x 512 patch, N times, printing the median wall time
// of loading and of the prediction (and the process CPU time, which shows
// how much of the wall time other load on the machine took), for each tile
// size given (0 = the whole input in one run).
//   bench_sr_latency [RUNS [TILE...]]
#include "engine/models/realesrgangeneral512.h"
#include "platform/ml/OnnxModel.h"
#include "platform/system/MemoryReuse.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double cpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemory();  // measured as the app runs
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Quillmo");
    QCoreApplication::setApplicationName("Quillmo");
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QImage patch(512, 512, QImage::Format_RGB32);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            patch.setPixel(x, y, qRgb((x * 3 + y) % 256, (y * 5) % 256, (x ^ y) % 256));
    const auto input = realesrgangeneral512Input::make(patch);
    if (!input)
        return 1;

    std::vector<int> tiles;
    for (int i = 2; i < argc; ++i)
        tiles.push_back(std::max(0, atoi(argv[i])));
    if (tiles.empty())
        tiles.push_back(OnnxModel::kDefaultTileSize);
    for (const int tile : tiles) {
    std::vector<double> load, predict, cpu;
    for (int i = 0; i < runs; ++i) {
        QString error;
        const double cpu0 = cpuSeconds();
        QElapsedTimer t;
        t.start();
        auto model = realesrgangeneral512::load(&error);
        if (!model) {
            std::printf("load failed: %s\n", qPrintable(error));
            return 1;
        }
        load.push_back(t.nsecsElapsed() / 1e9);
        if (auto* onnx = dynamic_cast<OnnxModel*>(model->model.get()))
            onnx->setTileSize(tile);
        t.restart();
        const auto out = model->prediction(*input, &error);
        predict.push_back(t.nsecsElapsed() / 1e9);
        cpu.push_back(cpuSeconds() - cpu0);
        if (!out) {
            std::printf("prediction failed: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("realesrgangeneral512 at 512x512, tile %d, %d runs: load median %.3f s, prediction median %.3f s, "
                "process CPU median %.2f s\n",
                tile, runs, median(load), median(predict), median(cpu));
    }

    return 0;
}
