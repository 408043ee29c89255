/*
 * Builds a message box, wires its button to the handler and opens it without blocking, so the
 * caller goes on before the user has answered.
 */
#include "platform/ui/Alert.h"

#include <QMessageBox>
#include <QPushButton>

QMessageBox* Alert::show(QWidget* over, const QString& title, const QString& message, const QString& actionTitle,
                         std::function<void()> handler)
{
    if (!over)
        return nullptr;
    auto* box = new QMessageBox(over->window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    box->setIcon(QMessageBox::NoIcon);
    QPushButton* action = box->addButton(actionTitle, QMessageBox::AcceptRole);
    box->setDefaultButton(action);
    box->setEscapeButton(action);
    // The box is the context object, so the connection and the handler moved into it go away with
    // the box.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [handler = std::move(handler)](QAbstractButton*) {
        if (handler)
            handler();
    });
    box->open();
    return box;
}
