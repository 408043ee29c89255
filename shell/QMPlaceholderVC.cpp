/*
 * Shows a centred message under a title and opens the settings screen from a button on the right
 * of the navigation item.
 */
#include "shell/QMPlaceholderVC.h"

#include "platform/ui/NavigationItem.h"
#include "shell/QMResources.h"
#include "shell/QMSettingVC.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

QMPlaceholderVC::QMPlaceholderVC(QWidget* parent)
    : ViewController(parent)
{
}

void QMPlaceholderVC::viewDidLoad()
{
    navigationItem()->setTitle(QMResources::localizedString("app_name"));
    // The navigation item gets the button below, while the member keeps a pointer for
    // settingBtn(), which returns null until the view has loaded.
    m_settingBtn = NavigationItem::makeButton(QMResources::image(QStringLiteral("navi_setting")),
                                              QMResources::localizedString("setting_title"));
    connect(m_settingBtn, &QToolButton::clicked, this, &QMPlaceholderVC::showSettings);
    navigationItem()->setRightItem(m_settingBtn);

    auto* text = new QLabel(QStringLiteral("Your photos will appear here."), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
}

void QMPlaceholderVC::showSettings()
{
    // Each click creates a new settings screen, and no pointer to it is kept here.
    present(new QMSettingVC, true);
}
