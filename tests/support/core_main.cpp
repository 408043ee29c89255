// Test entry for the headless folders: a QCoreApplication only, so that
// nothing in these tests can lean on a GUI.
#include <QCoreApplication>
#include <QStandardPaths>

#include "platform/system/WorkPool.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    QCoreApplication::setOrganizationName("Quillmo");
    QCoreApplication::setApplicationName("Quillmo");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Work a test left queued ends before the application does.
    WorkPool::shared().waitForDone();
    return result;
}
