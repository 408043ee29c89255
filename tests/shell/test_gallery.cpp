// Renders the shared pieces together offscreen, at scale 1 and 2: a stack
// with a bar, every icon, texts in both languages, a covered placeholder and
// a status panel. With QUILLMO_SCREENSHOT_DIR set the renders are saved there
// for a look by eye.
#include "library/LoadingShimmer.h"
#include "library/QMMainLoadingView.h"
#include "platform/ui/DarkAppearance.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StatusOverlay.h"
#include "platform/ui/ViewController.h"
#include "shell/QMResources.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Builds its content once, when the view loads, so the language installed at that moment decides
// the title.
class Gallery : public ViewController {
protected:
    void viewDidLoad() override
    {
        navigationItem()->setTitle(QMResources::localizedString("setting_title"));
        navigationItem()->setLeftItem(NavigationItem::makeButton(QMResources::image(QStringLiteral("navi_back"))));
        navigationItem()->setRightItem(NavigationItem::makeButton(QMResources::image(QStringLiteral("imagesave"))));
        auto* grid = new QGridLayout(this);
        const char* names[] = {"brush_normal", "brush_selected", "lasso_normal", "lasso_selected",
                               "rectangle_normal", "rectangle_selected", "compare", "hdres", "undo", "redo",
                               "navi_setting", "setting_icon"};
        int i = 0;
        for (const char* name : names) {
            auto* b = new QToolButton(this);
            b->setIcon(QMResources::image(QString::fromLatin1(name)));
            b->setIconSize(QSize(32, 32));
            b->setAutoRaise(true);
            // Six icons to a row: i = 7 lands in row 1, column 1.
            grid->addWidget(b, i / 6, i % 6);
            ++i;
        }
        for (const char* name : {"info.circle", "hand.thumbsup", "questionmark.circle"}) {
            auto* b = new QToolButton(this);
            b->setIcon(QMResources::systemImage(QString::fromLatin1(name)));
            b->setIconSize(QSize(24, 24));
            b->setAutoRaise(true);
            // The twelve icons above fill rows 0 and 1 and leave i at 12, so these three take
            // columns 0 to 2 of row 2.
            grid->addWidget(b, 2, i++ % 6);
        }
        // The installed language applies to the whole program, so the Chinese texts are copied
        // into zh first, and English is back before the label reads its own half.
        QMResources::installTranslations(QLocale(QLocale::Chinese, QLocale::China));
        const QString zh = QMResources::localizedString("videointro2") + QLatin1Char('\n')
            + QMResources::localizedString("authview_des");
        QMResources::installTranslations(QLocale(QLocale::English));
        auto* text = new QLabel(QMResources::localizedString("videointro2") + QLatin1Char('\n') + zh, this);
        text->setWordWrap(true);
        grid->addWidget(text, 3, 0, 1, 6);
        loading = new QMMainLoadingView(this);
        loading->setFixedSize(180, 180);
        grid->addWidget(loading, 4, 0, 1, 6, Qt::AlignCenter);
    }

public:
    // Null until viewDidLoad has run; public so that the test can cover it with the shimmer.
    QMMainLoadingView* loading = nullptr;
};

QImage renderAt(QWidget* w, double scale)
{
    // The image gets scale times the pixels, and the device pixel ratio maps widget units onto
    // them: 390 x 700 at scale 2 fills 780 x 1400 pixels with the same layout. The ratio must be
    // set before render for that to hold.
    QImage img(w->size() * scale, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::black);
    w->render(&img);
    return img;
}

TEST(Gallery, RendersAtScaleOneAndTwo)
{
    // Palette and language come before the gallery is shown, because its texts are read just once.
    DarkAppearance::apply();
    QMResources::installTranslations(QLocale(QLocale::English));
    NavigationController::setTransitionDuration(0);
    auto* gallery = new Gallery;
    NavigationController nav(gallery);
    nav.resize(390, 700);
    nav.show();
    // Lets pending show and layout events run, since the next step uses gallery->loading, which
    // the view load sets.
    QCoreApplication::processEvents();
    LoadingShimmer::shared().startCovering(gallery->loading);
    StatusOverlay::shared()->setHost(&nav);
    StatusOverlay::shared()->showSuccess(QMResources::localizedString("imgsaved"));

    EXPECT_EQ(nav.palette().color(QPalette::Window), QColor(Qt::black));
    for (double scale : {1.0, 2.0}) {
        const QImage img = renderAt(&nav, scale);
        EXPECT_EQ(img.size(), QSize(390, 700) * scale);
        if (!qEnvironmentVariableIsEmpty("QUILLMO_SCREENSHOT_DIR"))
            img.save(qEnvironmentVariable("QUILLMO_SCREENSHOT_DIR") + QStringLiteral("/gallery@%1x.png").arg(int(scale)));
    }
    // The overlay and the shimmer are shared and outlive nav, which is a local. The overlay is
    // taken out of the window so that nav does not delete it as a child, and the shimmer lets go
    // of the loading view while that still exists.
    StatusOverlay::shared()->dismiss();
    StatusOverlay::shared()->setHost(nullptr);
    StatusOverlay::shared()->setParent(nullptr);
    LoadingShimmer::shared().stopCovering(gallery->loading);
    // The dark look is set on the application's palette, so a default palette is put back for
    // later tests.
    QApplication::setPalette(QPalette());
}

}  // namespace
