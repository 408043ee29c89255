// Test entry for the folders with widgets: an offscreen QApplication.
#include <QApplication>
#include <QStandardPaths>

#include "platform/system/WorkPool.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName("Quillmo");
    QCoreApplication::setApplicationName("Quillmo");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Work a test left queued ends before the application does.
    WorkPool::shared().waitForDone();
    return result;
}
