#pragma once
// The panel at the bottom of the grid when photo access is limited or denied:
// a message and a row of two buttons. Limited (4): "SelectPhotoPermit" (tag
// 1, pick more photos) and "PermitAllSetting" (open the access settings),
// with the "PhotoAuthStatusInfoBtn" link above them explaining limited access
// in an alert. Denied (2): "PermitCloseAndContinue" (tag 2, closes the panel)
// and "PermitAllSetting". Other statuses change nothing. Button taps reach
// the owner through photoAuthBtnClicked (1 = settings, 2 = pick photos);
// closing and the alert are handled here. The panel has no height of its
// own: heightForWidth gives 10 + message + 10 + (30 + 10 with the link)
// + 40 + 10 points, and the owner sizes it with that.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class QMAuthTipView : public QWidget {
    Q_OBJECT
public:
    explicit QMAuthTipView(QWidget* parent = nullptr);

    QPushButton* allowBtn() const { return m_allowBtn; }
    QPushButton* selectBtn() const { return m_selectBtn; }
    QPushButton* infoBtn() const { return m_infoBtn; }
    QLabel* textLabel() const { return m_textLabel; }
    // 1 = pick more photos (limited), 2 = close the panel (denied).
    int selectTag() const { return m_selectTag; }
    // 4 or 2 once updated; 0 while neutral.
    int shownStatus() const { return m_status; }

    std::function<void(int)> photoAuthBtnClicked;

    void updateForStatus(int status);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void allowBtnClicked();
    void selectBtnClicked();
    void infoBtnClicked();
    void relayout();
    int messageHeight(int width) const;

    QPushButton* m_allowBtn;
    QPushButton* m_selectBtn;
    QPushButton* m_infoBtn;
    QLabel* m_textLabel;
    int m_selectTag = 1;
    int m_status = 0;
};
