#pragma once
// The root screen while the photo grid is not part of the build: the app's
// name, a line saying photos will show here, and the settings button that
// the grid will carry (it presents the settings screen in its own stack).

#include "platform/ui/ViewController.h"

class QToolButton;

class QMPlaceholderVC : public ViewController {
    Q_OBJECT
public:
    explicit QMPlaceholderVC(QWidget* parent = nullptr);

    QToolButton* settingBtn() const { return m_settingBtn; }

protected:
    void viewDidLoad() override;

private:
    void showSettings();

    QToolButton* m_settingBtn = nullptr;
};
