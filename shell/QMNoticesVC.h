#pragma once
// The third-party notices: what ships inside Quillmo under another licence
// (Qt, OpenCV, the super-resolution weights) with the licence of each. The
// weights' licence text is read from the file installed beside them on the
// model search path; without it the page says the weights are not installed.

#include "platform/ui/ViewController.h"

class QTextBrowser;

class QMNoticesVC : public ViewController {
    Q_OBJECT
public:
    explicit QMNoticesVC(QWidget* parent = nullptr);

    // The page as plain text; `weightsLicense` is the installed licence
    // text, empty when there is none.
    static QString noticesText(const QString& weightsLicense);
    // The installed weights' licence text (capped), or empty.
    static QString installedWeightsLicense();

    QTextBrowser* textV = nullptr;

protected:
    void viewDidLoad() override;
};
