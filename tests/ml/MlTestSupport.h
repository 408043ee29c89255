#pragma once
// Shared by the model tests: the committed tiny networks, a private model
// folder that replaces the search path for the length of a test, and pixel
// helpers for buffers.

#include "platform/ml/ModelSearchPath.h"
#include "platform/ml/PixelBuffer.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace mltest {

inline QString testModel(const QString& file)
{
    return QStringLiteral(QUILLMO_TEST_DATA "/ml/models/") + file;
}

// A model folder of the test's own; nothing else is on the search path.
class ModelFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ModelSearchPath::setDirectories({m_dir.path()});
    }
    void TearDown() override { ModelSearchPath::setDirectories({}); }

    // Installs a committed test network (and its card) under another name.
    void install(const QString& testName, const QString& asName)
    {
        for (const char* ext : {".onnx", ".json"}) {
            const QString dst = path(asName + QLatin1String(ext));
            QFile::remove(dst);
            ASSERT_TRUE(QFile::copy(testModel(testName + QLatin1String(ext)), dst));
        }
    }
    void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString path(const QString& file) const { return m_dir.filePath(file); }

    QTemporaryDir m_dir;
};

// The image as a CV_8UC4 A, R, G, B mat, like an ARGB32 pixel buffer.
inline cv::Mat argbOf(const QImage& image)
{
    return PixelBuffer::fromImage(image, image.width(), image.height(), PixelFormat::ARGB32).mat();
}

inline double maxDiff(const cv::Mat& a, const cv::Mat& b)
{
    return cv::norm(a, b, cv::NORM_INF);
}

}  // namespace mltest
