#pragma once
// What the grid shows instead of photos when there are none to show: a
// message (the library folder is empty, cannot be opened, or access is still
// open) and one button (choose another folder, or ask for access). The owner
// sets the texts and what the button does; the view only lays them out in
// the middle of the area it is given.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class QMLibraryEmptyView : public QWidget {
    Q_OBJECT
public:
    explicit QMLibraryEmptyView(QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& detail, const QString& action);
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    QPushButton* actionButton() const { return m_action; }

    std::function<void()> actionTapped;

private:
    QLabel* m_title;
    QLabel* m_detail;
    QPushButton* m_action;
};
