#pragma once
// Alerts with one default action: a window-modal message box over the
// screen's window with a title, a message and one button whose handler runs
// when the button is chosen (also by Enter or Escape, the only ways out).
// Returns the box (deleted when closed) or nullptr without a parent window.

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

class Alert {
public:
    static QMessageBox* show(QWidget* over, const QString& title, const QString& message, const QString& actionTitle,
                             std::function<void()> handler = {});
};
