#pragma once
// The settings list's header: the app icon (80 points, rounded corners),
// below it the app's name and version, and below that a line kept for the
// user (a single space). Its height is what the three need.

#include <QWidget>

class QLabel;

class QMSettingHeader : public QWidget {
    Q_OBJECT
public:
    explicit QMSettingHeader(QWidget* parent = nullptr);

    // "<app_name> <version>"; the name and one space when there is no version.
    static QString appLine();

    QLabel* icon = nullptr;
    QLabel* appLb = nullptr;
    QLabel* userLb = nullptr;
};
