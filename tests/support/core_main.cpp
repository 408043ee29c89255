// Test entry for the headless folders: a QCoreApplication only, so that
// nothing in these tests can lean on a GUI.
#include "platform/system/MemoryReuse.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/system/WorkPool.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    MemoryReuse::keepFreedMemory();  // as in the app
    testing::InitGoogleMock(&argc, argv);
    // A home of this program's own: the test-mode data folders follow HOME,
    // and ctest runs programs side by side, so one's start-up clear of the
    // image store would otherwise delete another's history files.
    QTemporaryDir home;
    if (home.isValid())
        qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication::setOrganizationName("Quillmo");
    QCoreApplication::setApplicationName("Quillmo");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Work a test left queued ends before the application does.
    WorkPool::shared().waitForDone();
    return result;
}
