/*
 * Builds the rating box, wires its two buttons and returns it while it is still open. Only the
 * rate button has a handler; a failure to open the page is logged and not shown to the user.
 */
#include "library/QMReviewPrompt.h"

#include "engine/Log.h"
#include "shell/QMFeedbackLinks.h"
#include "shell/QMResources.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

QMessageBox* QMReviewPrompt::show(QWidget* over)
{
    if (!over)
        return nullptr;
    // Parenting to the top-level window makes the modality cover that whole window, even when over
    // is a small child widget.
    auto* box = new QMessageBox(over->window());
    box->setObjectName(QStringLiteral("reviewPrompt"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::NoIcon);
    box->setIconPixmap(QMResources::pixmap(QStringLiteral("app_icon"), QSizeF(48, 48), over->devicePixelRatioF()));
    //% "Enjoying Quillmo?"
    box->setWindowTitle(qtTrId("review_title"));
    box->setText(qtTrId("review_title"));
    //% "If Quillmo helped you, would you rate it? It takes a moment and helps others find it."
    box->setInformativeText(qtTrId("review_message"));
    QPushButton* rate = box->addButton(QMResources::localizedString("about_5star"), QMessageBox::AcceptRole);
    rate->setObjectName(QStringLiteral("reviewRate"));
    //% "Not Now"
    QPushButton* later = box->addButton(qtTrId("review_later"), QMessageBox::RejectRole);
    later->setObjectName(QStringLiteral("reviewLater"));
    box->setDefaultButton(rate);
    // Escape counts as Not Now, while Enter takes the default button and rates.
    box->setEscapeButton(later);
    QObject::connect(rate, &QPushButton::clicked, [] {
        const QUrl url = QMFeedbackLinks::storeReviewUrl();
        // An invalid address short-circuits, so the desktop is never asked to open it.
        if (!url.isValid() || !QDesktopServices::openUrl(url))
            qmLog(QStringLiteral("The rating page could not be opened."));
    });
    box->open();
    return box;
}
