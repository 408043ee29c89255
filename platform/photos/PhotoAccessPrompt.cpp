#include "platform/photos/PhotoAccessPrompt.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace photos {

PhotoAccessPrompt::PhotoAccessPrompt(const QString& folder, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("photoAccessPrompt"));
    //% "Photo access"
    setWindowTitle(qtTrId("photos_access_prompt_title"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    //% "Quillmo would like to access the photos in %1. It reads them to show and edit them, and saves edited copies beside them; originals are never changed."
    const QString text = qtTrId("photos_access_prompt_message");
    const QString where = QDir::toNativeSeparators(folder);
    // An untranslated key has no place for the folder: name it after the text.
    auto* message = new QLabel(text.contains(QLatin1String("%1")) ? text.arg(where) : text + QStringLiteral(": ") + where, this);
    message->setWordWrap(true);
    layout->addWidget(message);

    const auto addChoice = [&](const QString& text, const char* name, Choice choice) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            accept();
        });
        layout->addWidget(button);
        return button;
    };
    //% "Allow access to all photos"
    addChoice(qtTrId("photos_access_allow_all"), "allowAll", Choice::AllowAll)->setDefault(true);
    //% "Select photos…"
    addChoice(qtTrId("photos_access_select"), "selectPhotos", Choice::SelectPhotos);
    //% "Don't allow"
    addChoice(qtTrId("photos_access_deny"), "dontAllow", Choice::DontAllow);
}

PhotoAccessPrompt::Choice PhotoAccessPrompt::ask(const QString& folder, QWidget* parent)
{
    PhotoAccessPrompt prompt(folder, parent);
    prompt.exec();
    return prompt.choice();
}

}  // namespace photos
