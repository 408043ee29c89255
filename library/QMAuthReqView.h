#pragma once
// The photo-access request shown over the whole window before access was
// ever decided: a dimmed backdrop and a 300 x 440 card with a background
// image, a description, the main button ("authview_photo") and a small close
// button ("authview_close"). It only reports: the main button calls
// photoAuthAction, the close button closeAction (unset closures are
// skipped); the owner asks for access and removes the view. Enter presses
// the main button and Escape the close button. showAccessGranted turns the
// main button grey with "authview_photo_done" on the next event-loop turn.
// Clicks on the backdrop go nowhere: the window beneath is not reachable.

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class QMAuthReqView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 300;
    static constexpr int kCardHeight = 440;

    explicit QMAuthReqView(QWidget* parent = nullptr);

    QPushButton* photoAuthBtn() const { return m_photoAuthBtn; }
    QPushButton* camAuthBtn() const { return nullptr; }  // declared by the design, never made
    QPushButton* dismissBtn() const { return m_dismissBtn; }
    QWidget* card() const { return m_card; }
    QLabel* descriptionLabel() const { return m_description; }

    std::function<void()> photoAuthAction;
    std::function<void()> closeAction;

    void showAccessGranted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void photoAuthBtnClicked();
    void closeBtnClicked();
    void layoutCard();

    QWidget* m_card;
    QPushButton* m_photoAuthBtn;
    QLabel* m_description;
    QPushButton* m_dismissBtn;
};
