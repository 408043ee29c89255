// Offscreen pictures of each browsing state, for a person to look at. Runs
// only when QUILLMO_SHOTS names a folder to write them to.
#include "BrowseFixture.h"

#include "library/QMAlbumLIstVC.h"
#include "library/QMAuthReqView.h"
#include "library/QMAuthTipView.h"
#include "library/QMLibraryEmptyView.h"
#include "library/QMPhotoGridModel.h"
#include "library/QMPhotoGridView.h"
#include "platform/ui/DarkAppearance.h"
#include "shell/QMResources.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace browsetest;

namespace {

// Draws a sample photo that depends only on i, so repeated runs give the same pictures. Sizes
// cycle through three widths and two heights: i = 5 gives 240 x 180, a starting hue of 185 and the
// date 2022:06:06.
QByteArray photo(int i)
{
    QImage img(160 + (i % 3) * 40, 120 + (i % 2) * 60, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, img.width(), img.height());
    g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 160, 230));
    g.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 90));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor::fromHsv((i * 71) % 360, 90, 250));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(img.width() * 0.6, img.height() * 0.45), img.height() / 4.0, img.height() / 4.0);
    // Painting must end before the image is encoded, so that all drawing has reached it.
    p.end();
    // Months stay within 1 to 12 and days within 1 to 28, so each date is valid. The pair repeats
    // only after 84 photos, so the 40 used here have distinct dates.
    const QByteArray date = QStringLiteral("2022:%1:%2 10:00:00").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0')).toLatin1();
    return libtest::withExif(libtest::encode(img), libtest::exifTiff(1, date));
}

void shot(QWidget* w, const QString& name)
{
    // A fixed pause lets late thumbnails and layout changes reach the widget before it is grabbed.
    testsupport::waitUntil([] { return false; }, 300);
    w->grab().save(qEnvironmentVariable("QUILLMO_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
}

TEST(Screenshots, BrowsingStates)
{
    if (qEnvironmentVariableIsEmpty("QUILLMO_SHOTS"))
        GTEST_SKIP() << "set QUILLMO_SHOTS to a folder to write the pictures";
    QDir().mkpath(qEnvironmentVariable("QUILLMO_SHOTS"));
    QMResources::installTranslations(QLocale(qEnvironmentVariable("QUILLMO_SHOTS_LOCALE", QStringLiteral("en"))));
    NavigationController::setTransitionDuration(0);
    DarkAppearance::apply();
    for (int decision : {3, 0, 4, 2}) {
        Browse b;
        // Photos 0 to 11 go into the Holiday album and 12 to 39 to the root. The three photos
        // allowed under limited access are all root ones.
        for (int i = 0; i < 40; ++i)
            libtest::writeFile(b.tree.path(QStringLiteral("%1photo%2.jpg").arg(i < 12 ? "Holiday/" : "").arg(i).toUtf8()), photo(i));
        b.open(decision, decision == 4 ? QStringList{"photo20.jpg", "photo21.jpg", "photo30.jpg"} : QStringList{});
        b.window->resize(1000, 700);
        // The tablet or phone layout is set by hand, so it does not depend on the window's size.
        b.vc->collectionView()->setPad(true);
        if (decision == 0) {
            shot(b.window.get(), "auth_request");
            continue;
        }
        if (decision == 3 || decision == 4)
            b.waitRows(decision == 3 ? 40 : 3);
        b.vc->gridModel()->requestVisibleNow();
        // The result is ignored: if no thumbnail arrives, the wait runs out and the picture is
        // taken anyway.
        testsupport::waitUntil([&] { return b.vc->gridModel()->hasThumbnail(0); });
        shot(b.window.get(), decision == 3 ? "grid_pad" : decision == 4 ? "tip_limited" : "tip_denied");
        if (decision != 3)
            continue;
        b.vc->collectionView()->setPad(false);
        b.window->resize(420, 700);
        // The new layout brings other rows into view, so their thumbnails are requested again.
        b.vc->gridModel()->requestVisibleNow();
        shot(b.window.get(), "grid_phone");
        b.window->resize(1000, 700);
        b.vc->titleNameBtnTapped();
        testsupport::waitUntil([&] {
            auto* top = b.nav->presentedController();
            auto* list = top ? qobject_cast<QMAlbumLIstVC*>(top->topViewController()) : nullptr;
            return list && list->isLoaded();
        });
        shot(b.window.get(), "album_list");
    }
    {
        Browse b;
        // Nothing was written to this tree, so full access leads to the empty panel.
        b.open(3);
        b.window->resize(1000, 700);
        testsupport::waitUntil([&] { return b.vc->emptyView() && b.vc->emptyView()->isVisible(); });
        shot(b.window.get(), "empty_library");
    }
}

}  // namespace
