// Test entry for the headless folders: a QCoreApplication only, so that
// nothing in these tests can lean on a GUI.
#include <QCoreApplication>
#include <QStandardPaths>

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    QCoreApplication::setOrganizationName("Quillmo");
    QCoreApplication::setApplicationName("Quillmo");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
