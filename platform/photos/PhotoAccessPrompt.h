#pragma once
// The question asked when the app first wants the user's photos: allow all,
// select photos, or don't allow. A small modal dialog; closing it answers
// nothing (the decision stays open). Texts are localised by key.

#include <QDialog>

namespace photos {

class PhotoAccessPrompt : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Undecided, AllowAll, SelectPhotos, DontAllow };

    explicit PhotoAccessPrompt(const QString& folder, QWidget* parent = nullptr);
    Choice choice() const { return m_choice; }

    // Shows the prompt modally (main thread) and returns the answer.
    static Choice ask(const QString& folder, QWidget* parent = nullptr);

private:
    Choice m_choice = Choice::Undecided;
};

}  // namespace photos
