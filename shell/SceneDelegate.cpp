/*
 * Creates the main window with its navigation stack, centres it on the given screen and shows it,
 * then starts the startup clearing and keeps its future. The window owns the stack; m_root only
 * watches it and turns null when the stack is destroyed.
 */
#include "shell/SceneDelegate.h"

#include "engine/QMFileManager.h"
#include "platform/ui/NavigationController.h"
#include "shell/QMResources.h"
#include "shell/QMShellScreens.h"

#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

SceneDelegate::SceneDelegate() = default;

SceneDelegate::~SceneDelegate() = default;

QWidget* SceneDelegate::willConnect(QScreen* screen)
{
    if (!screen)
        return nullptr;
    m_window.reset();

    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QMResources::localizedString("app_name"));
    window->setWindowIcon(QMResources::image(QStringLiteral("app_icon")));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* nav = new NavigationController(QMShellScreens::makeRootScreen(), window.get());
    layout->addWidget(nav);

    // A comfortable desktop size that still fits small screens.
    const QRect avail = screen->availableGeometry();
    const QSize size(std::min(1100, avail.width()), std::min(780, avail.height()));
    window->resize(size);
    // With 1920 x 1040 available from (0, 0), the centre is (959, 519) and the 1100 x 780 window
    // starts at (409, 129).
    window->move(avail.center() - QPoint(size.width() / 2, size.height() / 2));

    m_window = std::move(window);
    m_root = nav;
    m_window->show();
    m_window->activateWindow();

    m_clearing = QMFileManager::shared().clearAtStartup();
    return m_window.get();
}
