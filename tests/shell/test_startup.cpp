// Start-up: the command line, the launch role (library folder kept for the
// photo library), the window the scene builds, the start-up clear of the
// temporary store, and the back rule on every stack of the app.
#include "engine/QMFileManager.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "shell/AppDelegate.h"
#include "shell/QMAboutVC.h"
#include "shell/QMCommandLine.h"
#include "shell/QMNavigationRules.h"
#include "library/QMMainVC.h"
#include "platform/photos/FolderPhotoLibrary.h"
#include "shell/QMSettingVC.h"
#include "shell/SceneDelegate.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Action = QMCommandLine::Action;

TEST(CommandLine, OptionsAndTheirRefusals)
{
    QTemporaryDir library;
    ASSERT_TRUE(library.isValid());
    // The parser returns a normalised folder, so "<dir>/./" has to come back equal to this cleaned
    // path.
    const QString libPath = QDir::cleanPath(library.path());
    // The version message is built from the application version, so it is fixed here for the
    // "Quillmo 1.0.0" case.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    // One command line and what parsing it must give. messageHas is a part of the message; when
    // empty it matches any message, so those rows don't check the text.
    struct Case {
        QStringList args;
        Action action;
        QString libraryRoot;
        QString photo;
        QString messageHas;
    };
    // A library folder has to exist or parsing ends in an error, whereas a photo path is taken
    // without looking for the file. A file URL is turned into a local path, so "b%20c.png" becomes
    // "b c.png".
    const Case cases[] = {
        {{}, Action::run, {}, {}, {}},
        {{"--help"}, Action::help, {}, {}, "--library <DIR>"},
        {{"-h"}, Action::help, {}, {}, "Usage: quillmo"},
        {{"--version"}, Action::version, {}, {}, "Quillmo 1.0.0"},
        {{"--library", library.path() + "/./"}, Action::run, libPath, {}, {}},
        {{"--library=" + library.path(), "/p/a.jpg"}, Action::run, libPath, "/p/a.jpg", {}},
        {{"file:///p/b%20c.png"}, Action::run, {}, "/p/b c.png", {}},
        {{"--library", library.path() + "/missing"}, Action::error, {}, {}, "No such folder"},
        {{"--library"}, Action::error, {}, {}, "library"},
        {{"a.jpg", "b.jpg"}, Action::error, {}, {}, "at most one"},
        {{"--frobnicate"}, Action::error, {}, {}, "frobnicate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The first entry stands for the program name, as in the application's argument list, and
        // isn't read as a photo.
        const auto r = QMCommandLine::parse(QStringList{"/usr/bin/quillmo"} + c.args);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.libraryRoot, c.libraryRoot);
        EXPECT_EQ(r.photoFile, c.photo);
        EXPECT_TRUE(r.message.contains(c.messageHas)) << r.message.toStdString();
    }
    // A relative photo path becomes absolute against the working directory.
    EXPECT_EQ(QMCommandLine::parse({"quillmo", "x.jpg"}).photoFile, QDir::current().absoluteFilePath("x.jpg"));
}

TEST(AppDelegate, KeepsTheChosenLibraryAndLeavesItAloneOtherwise)
{
    QTemporaryDir dir;
    // Settings go to a file in the temporary folder, so the user's own are neither read nor
    // changed.
    UserDefaults defaults(dir.filePath("defaults.ini"));
    AppDelegate app;
    QMCommandLine::Result options;
    options.libraryRoot = QStringLiteral("/photos/first");
    EXPECT_TRUE(app.didFinishLaunching(options, &defaults));
    EXPECT_EQ(defaults.stringForKey(AppDelegate::kLibraryRootKey), "/photos/first");

    // A default result has an empty libraryRoot, which means that no folder was given, so the
    // stored one must survive the second launch.
    EXPECT_TRUE(app.didFinishLaunching(QMCommandLine::Result{}, &defaults));
    EXPECT_EQ(defaults.stringForKey(AppDelegate::kLibraryRootKey), "/photos/first");
    EXPECT_EQ(app.configurationForConnectingScene(), "Default Configuration");
}

class SceneTest : public ::testing::Test {
protected:
    // The root grid reads the shared photo library: give it an empty
    // temporary one so that nothing here looks at the real Pictures folder.
    void SetUp() override
    {
        NavigationController::setTransitionDuration(0);
        // The rules are in place before a test creates its first stack; the tests then wait until
        // the stack reports them as its gesture delegate.
        QMNavigationRules::install();
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("Pictures");
        photos::FolderPhotoLibrary::Config config;
        config.root = m_dir.filePath("Pictures");
        config.settingsPath = m_dir.filePath("access.ini");
        config.watch = false;
        // Answers the access question at once, as a real dialog would leave the test waiting for a
        // click.
        config.prompt = [](const QString&) { return photos::PhotoAccessPrompt::Choice::AllowAll; };
        m_library = std::make_shared<photos::FolderPhotoLibrary>(config);
        photos::PhotoLibrary::setShared(m_library);
    }
    // The shared library is withdrawn first, so that new lookups no longer reach it, and then its
    // pending work is awaited. Only after that may the members go, since the temporary folder it
    // reads is deleted with them.
    void TearDown() override
    {
        NavigationController::setTransitionDuration(300);
        photos::PhotoLibrary::setShared(nullptr);
        m_library->waitForIdle();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<photos::FolderPhotoLibrary> m_library;
};

TEST_F(SceneTest, NoScreenBuildsNothingAndClearsNothing)
{
    // Plants an entry in the real temporary store as a marker: if it is still there afterwards,
    // nothing was cleared. Its folder may not exist yet, so that is made first.
    const QString stale = QMFileManager::shared().pathForEntry("00000000-0000-0000-0000-0000000000AA");
    QDir().mkpath(QFileInfo(stale).absolutePath());
    QFile(stale).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::exists(stale));

    SceneDelegate scene;
    EXPECT_EQ(scene.willConnect(nullptr), nullptr);
    EXPECT_EQ(scene.window(), nullptr);
    // Gives any clearing that was merely queued a chance to start; without this the checks below
    // could pass too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(scene.hasStartedClearing());
    EXPECT_TRUE(QFile::exists(stale));
    // Nothing else removes the marker in this case, so the test takes it out of the store itself.
    QFile::remove(stale);
}

TEST_F(SceneTest, OneWindowWithTheRootStackAndTheStoreClearedAfterShowing)
{
    const QString stale = QMFileManager::shared().pathForEntry("00000000-0000-0000-0000-0000000000BB");
    QDir().mkpath(QFileInfo(stale).absolutePath());
    ASSERT_TRUE(QFile(stale).open(QIODevice::WriteOnly));

    SceneDelegate scene;
    QWidget* window = scene.willConnect(QGuiApplication::primaryScreen());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(scene.rootNavigation(), nullptr);
    EXPECT_EQ(scene.rootNavigation()->window(), window);
    ASSERT_EQ(scene.rootNavigation()->viewControllers().size(), 1);
    EXPECT_NE(qobject_cast<QMMainVC*>(scene.rootNavigation()->viewControllers().first()), nullptr);

    // Clearing has to be under way by the time willConnect returns. The ASSERT keeps the next line
    // from waiting on a task that was never started.
    ASSERT_TRUE(scene.hasStartedClearing());
    // The clearing is a task of its own, so the file can be checked only once that has finished.
    scene.clearingTask().waitForFinished();
    EXPECT_FALSE(QFile::exists(stale));

    // Connecting again replaces the window.
    QPointer<QWidget> first(window);
    EXPECT_NE(scene.willConnect(QGuiApplication::primaryScreen()), nullptr);
    // The old window is deleted within the second call, without waiting for events, so the pointer
    // kept from the first call must not be used from here on.
    EXPECT_TRUE(first.isNull());
    // The second connection starts its own clearing, which must end before another test plants
    // files in the same store.
    scene.clearingTask().waitForFinished();
}

// Sends Alt+Left to the top screen, not to the stack, so the key has to find its way up to the
// stack as it would from a focused screen. sendEvent delivers before it returns, which is why the
// event can live on the stack frame and the caller can check the result at once.
void altLeft(NavigationController* nav)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
    QApplication::sendEvent(nav->topViewController(), &e);
}

TEST_F(SceneTest, BackOnlyAboveTheRootOnEveryStackEvenWithACustomBackButton)
{
    SceneDelegate scene;
    ASSERT_NE(scene.willConnect(QGuiApplication::primaryScreen()), nullptr);
    NavigationController* root = scene.rootNavigation();
    auto& rules = QMNavigationRules::shared();
    // The delegate is set some time after the stack is built, and asking the rules before then
    // would not show that the stack uses them.
    ASSERT_TRUE(testsupport::waitUntil([&] { return root->gestureDelegate() == &rules; }));
    EXPECT_FALSE(rules.gestureRecognizerShouldBegin(root));
    altLeft(root);
    EXPECT_EQ(root->viewControllers().size(), 1);

    // The settings stack, presented by the root screen's button.
    auto* placeholder = qobject_cast<QMMainVC*>(root->viewControllers().first());
    ASSERT_NE(placeholder, nullptr);
    // The button is null until the root screen's view has loaded.
    ASSERT_TRUE(testsupport::waitUntil([&] { return placeholder->settingBtn() != nullptr; }));
    placeholder->settingBtn()->click();
    NavigationController* sheet = root->presentedController();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->gestureDelegate() == &rules; }));
    // Depth is judged for each stack by itself: the sheet lies above the root stack but holds one
    // screen, so there is nothing to go back to.
    EXPECT_FALSE(rules.gestureRecognizerShouldBegin(sheet));
    altLeft(sheet);
    ASSERT_EQ(sheet->viewControllers().size(), 1);

    // The about screen replaces the back button with its own and still goes back.
    auto* settings = qobject_cast<QMSettingVC*>(sheet->topViewController());
    ASSERT_NE(settings, nullptr);
    settings->didSelectRow(0, 0);
    ASSERT_EQ(sheet->viewControllers().size(), 2);
    auto* about = qobject_cast<QMAboutVC*>(sheet->topViewController());
    ASSERT_NE(about, nullptr);
    // With the about screen pushed the stack holds two screens, so going back is allowed here for
    // the first time.
    EXPECT_TRUE(rules.gestureRecognizerShouldBegin(sheet));
    altLeft(sheet);
    // The key takes the sheet from two screens to one and leaves the root stack beneath it alone.
    EXPECT_EQ(sheet->viewControllers().size(), 1);
    EXPECT_EQ(root->viewControllers().size(), 1);
}

}  // namespace
