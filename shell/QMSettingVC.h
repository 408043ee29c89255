#pragma once
// The settings screen, shown as the root of its own presented stack: the
// header (icon, name and version) above three rows (about, rate, feedback)
// and a link to the third-party notices. About and the notices are pushed
// onto this stack; rating and feedback open links through the desktop (the
// store page; a mailto link with subject and body for the user's mail
// program). Cancel dismisses the stack. A link that cannot be formed or
// opened is logged and otherwise ignored.

#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class QMSettingCell;
class QMSettingHeader;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

class QMSettingVC : public ViewController {
    Q_OBJECT
public:
    explicit QMSettingVC(QWidget* parent = nullptr);

    // The table's data source and delegate.
    int numberOfSections() const { return int(items.size()); }
    int numberOfRows(int section) const;
    int rowHeight(int section, int row) const;
    // A configured row, or nullptr for a position outside the table.
    QMSettingCell* cellForRow(int section, int row);
    void didSelectRow(int section, int row);

    void innerPop();
    void openFeedbackMailLink();
    void showNotices();

    // How links leave the app; QDesktopServices::openUrl unless replaced.
    using UrlOpener = std::function<bool(const QUrl&)>;
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    QList<QStringList> items;
    QList<QStringList> iconItems;
    QScrollArea* tableView = nullptr;
    QMSettingHeader* con = nullptr;
    QList<QMSettingCell*> cells() const { return m_cells; }
    QToolButton* noticesBtn() const { return m_noticesBtn; }

protected:
    void viewDidLoad() override;

private:
    void openUrl(const QUrl& url, const char* what);

    UrlOpener m_openUrl;
    QList<QMSettingCell*> m_cells;
    QToolButton* m_noticesBtn = nullptr;
};
