#pragma once
// The one-time request for a rating, shown in the app: a small window-modal
// box over the given window asking whether the user would rate Quillmo, with
// "Rate" (opens the store's review page through the desktop; nothing opens
// when the page's address cannot be formed) and "Not Now". It never blocks:
// the box is returned at once and deletes itself when closed. The caller
// decides when to show it (at most once per installation).

class QMessageBox;
class QWidget;

class QMReviewPrompt {
public:
    // nullptr when there is no window to show it over.
    static QMessageBox* show(QWidget* over);
};
