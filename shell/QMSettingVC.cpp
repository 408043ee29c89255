/*
 * Builds the settings table in viewDidLoad() and routes its clicks. items and iconItems are filled
 * first, since the section and row counts, and so the loop that creates the cells, are read from
 * items. Each cell's tapped() leads to didSelectRow(), which pushes a screen or hands a link to
 * openUrl(). Links leave through the replaceable m_openUrl, and pushes are skipped when there is
 * no navigation controller.
 */
#include "shell/QMSettingVC.h"

#include "engine/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/QMAboutVC.h"
#include "shell/QMFeedbackLinks.h"
#include "shell/QMNoticesVC.h"
#include "shell/QMResources.h"
#include "shell/QMSettingCell.h"
#include "shell/QMSettingHeader.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kFooterHeight = 49;
constexpr int kTopInset = 20;

}  // namespace

QMSettingVC::QMSettingVC(QWidget* parent)
    : ViewController(parent)
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

// Gives 0 for a section outside items, and so for every section while items is empty. cellForRow()
// relies on this for its own range check.
int QMSettingVC::numberOfRows(int section) const
{
    return section >= 0 && section < items.size() ? int(items.at(section).size()) : 0;
}

int QMSettingVC::rowHeight(int, int) const
{
    return QMSettingCell::kRowHeight;
}

void QMSettingVC::viewDidLoad()
{
    const QColor text = QMResources::color(QStringLiteral("mainText")).value_or(QColor(Qt::white));
    auto* cancel = NavigationItem::makeButton(QIcon(), QMResources::localizedString("navi_cancel"));
    QPalette bp = cancel->palette();
    bp.setColor(QPalette::ButtonText, text);
    cancel->setPalette(bp);
    connect(cancel, &QToolButton::clicked, this, &QMSettingVC::innerPop);
    navigationItem()->setLeftItem(cancel);
    navigationItem()->setTitle(QMResources::localizedString("setting_title"));

    // Both lists are indexed by section, then row, and must stay in step with each other and with
    // the row numbers in didSelectRow(): row 1 is the rating text, its thumb symbol and the store
    // link.
    items = {{QMResources::localizedString("about_title"), QMResources::localizedString("about_5star"),
              QMResources::localizedString("about_feedback")}};
    iconItems = {{QStringLiteral("info.circle"), QStringLiteral("hand.thumbsup"),
                  QStringLiteral("questionmark.circle")}};

    const QColor bg = QMResources::color(QStringLiteral("settingvcbg")).value_or(QColor(Qt::black));
    QPalette p = palette();
    p.setColor(QPalette::Window, bg);
    setPalette(p);

    tableView = new QScrollArea(this);
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setWidgetResizable(true);
    tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(p);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, kTopInset, 0, 0);
    column->setSpacing(0);

    con = new QMSettingHeader;
    column->addWidget(con);
    for (int s = 0; s < numberOfSections(); ++s) {
        for (int r = 0; r < numberOfRows(s); ++r) {
            QMSettingCell* cell = cellForRow(s, r);
            // s and r are captured by value because the loop variables are gone by the time a
            // click arrives.
            connect(cell, &QMSettingCell::tapped, this, [this, s, r] { didSelectRow(s, r); });
            column->addWidget(cell);
            m_cells.append(cell);
        }
    }

    // The footer carries the way to the licences of what ships inside.
    auto* footer = new QWidget;
    footer->setFixedHeight(kFooterHeight);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    m_noticesBtn = NavigationItem::makeButton(QIcon(), QMResources::localizedString("setting_notices"));
    QPalette np = m_noticesBtn->palette();
    np.setColor(QPalette::ButtonText, QColor(0x8e, 0x8e, 0x93));
    m_noticesBtn->setPalette(np);
    m_noticesBtn->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px 6px; font-size: 13px; }"));
    connect(m_noticesBtn, &QToolButton::clicked, this, &QMSettingVC::showNotices);
    footerRow->addWidget(m_noticesBtn, 0, Qt::AlignCenter);
    column->addWidget(footer);
    // Takes up spare height, so the rows stay together at the top when the viewport is taller than
    // the content.
    column->addStretch(1);

    tableView->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tableView);
}

// The position check must come before items.at(), which does not accept an index out of range. The
// new cell has no parent: in viewDidLoad() the column layout adopts it, and any other caller has
// to take ownership.
QMSettingCell* QMSettingVC::cellForRow(int section, int row)
{
    if (row < 0 || row >= numberOfRows(section))
        return nullptr;
    auto* cell = new QMSettingCell;
    cell->setFixedHeight(rowHeight(section, row));
    cell->setSymbol(iconItems.value(section).value(row));
    cell->titleLb->setText(items.at(section).at(row));
    cell->contentLb->clear();
    return cell;
}

void QMSettingVC::didSelectRow(int section, int row)
{
    if (section != 0)
        return;
    switch (row) {
    case 0:
        if (NavigationController* nav = navigationController())
            nav->pushViewController(new QMAboutVC, true);
        break;
    case 1:
        openUrl(QMFeedbackLinks::storeReviewUrl(), "store link");
        break;
    case 2:
        // A desktop has no mail composer of its own: the link carries the
        // subject and body to the user's mail program.
        openFeedbackMailLink();
        break;
    default:
        break;
    }
}

void QMSettingVC::innerPop()
{
    dismiss(true);
}

void QMSettingVC::openFeedbackMailLink()
{
    openUrl(QMFeedbackLinks::feedbackMailUrl(), "feedback mail link");
}

void QMSettingVC::showNotices()
{
    if (NavigationController* nav = navigationController())
        nav->pushViewController(new QMNoticesVC, true);
}

// The text in what only names the link in the log: an invalid store link gives "Cannot form the
// store link." and never reaches the opener. An empty opener does nothing and logs nothing; one
// that returns false is logged as a failure to open.
void QMSettingVC::openUrl(const QUrl& url, const char* what)
{
    if (!url.isValid()) {
        qmLog(QStringLiteral("Cannot form the %1.").arg(QLatin1String(what)));
        return;
    }
    if (m_openUrl && !m_openUrl(url))
        qmLog(QStringLiteral("Cannot open the %1.").arg(QLatin1String(what)));
}
