#include "platform/system/WorkPool.h"

#include <QThread>

#include <algorithm>

QThreadPool& WorkPool::shared()
{
    // Never destroyed: work still queued at exit must not meet a dead pool.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        p->setObjectName(QStringLiteral("WorkPool"));
        return p;
    }();
    return *pool;
}
