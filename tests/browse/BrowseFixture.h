/*
 * Builds a complete browsing screen for one test: a temporary library tree, a photo library over
 * it, a defaults file in the tree's state folder, and the grid inside a navigation controller in a
 * shown window. A test writes its photos first, calls open() with an access decision, and only
 * then reads the grid through rows(), ids() and waitRows(). The scripted prompt and picker read
 * their answers when they are called, so a test can change them between clicks.
 */
#pragma once
// A window with a navigation stack holding the main grid on a temporary
// library of small generated photos (never the user's own), with its own
// user-defaults file and scripted answers for the access prompt and picker.

#include "library/LibraryTestSupport.h"
#include "library/QMMainVC.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "support/TestSupport.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace browsetest {

// Three photos whose name order differs from their date order.
inline void writeThreePhotos(const libtest::LibraryTree& tree, const QByteArray& folder = {})
{
    const QByteArray prefix = folder.isEmpty() ? QByteArray() : folder + '/';
    libtest::writeFile(tree.path(prefix + "a.jpg"), libtest::jpeg(64, 48, Qt::red, 0, "2023:05:01 10:00:00"));
    libtest::writeFile(tree.path(prefix + "b.jpg"), libtest::jpeg(48, 64, Qt::green, 0, "2021:05:01 10:00:00"));
    libtest::writeFile(tree.path(prefix + "c.jpg"), libtest::jpeg(64, 64, Qt::blue, 0, "2022:05:01 10:00:00"));
}

struct Browse {
    libtest::LibraryTree tree;
    photos::FolderPhotoLibrary::Config config;
    std::shared_ptr<photos::FolderPhotoLibrary> library;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<QWidget> window;
    // Both stay null until open(). They live inside the window's widget tree, so they must not be
    // used after window is reset.
    NavigationController* nav = nullptr;
    QMMainVC* vc = nullptr;
    int prompts = 0;
    int pickers = 0;
    photos::PhotoAccessPrompt::Choice answer = photos::PhotoAccessPrompt::Choice::AllowAll;
    QStringList picked;

    Browse() { config = tree.config(false); }

    void open(int decision, const QStringList& limited = {})
    {
        tree.setDecision(decision, limited);
        // The closures capture this and must be in config before the library is built from it.
        config.prompt = [this](const QString&) {
            ++prompts;
            return answer;
        };
        config.picker = [this](const QString&, QWidget*) {
            ++pickers;
            return picked;
        };
        library = std::make_shared<photos::FolderPhotoLibrary>(config);
        defaults = std::make_unique<UserDefaults>(tree.stateDir() + QStringLiteral("/defaults.ini"));
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        vc = new QMMainVC(library);
        vc->setUserDefaults(defaults.get());
        nav = new NavigationController(vc, window.get());
        layout->addWidget(nav);
        window->resize(820, 620);
        window->show();
    }

    ~Browse()
    {
        // The screen goes first, then the library finishes its queued work while the tree, the
        // first member and so the last destroyed, still exists.
        window.reset();
        if (library)
            library->waitForIdle();
    }

    // Gives 0 both before a list exists and for an empty one, so waitRows(0) can succeed before
    // anything has loaded.
    int rows() const { return vc->models() ? int(vc->models()->size()) : 0; }
    QStringList ids() const
    {
        QStringList out;
        if (vc->models())
            for (const auto& r : *vc->models())
                out << r->asset->localIdentifier;
        return out;
    }
    bool waitRows(int n) { return testsupport::waitUntil([&] { return rows() == n; }); }
};

inline QString text(const char* key)
{
    return qtTrId(key);
}

}  // namespace browsetest
