/*
 * Encodes each line before taking the lock, then writes, ends and flushes it as one unit.
 */
#include "engine/Log.h"

#include <cstdio>
#include <mutex>

void qmLog(const QString& line)
{
    static std::mutex mutex;
    const QByteArray bytes = line.toUtf8();
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
