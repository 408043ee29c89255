// The settings screen: its rows and header, what each row opens (the about
// screen, the store link, a mailto link whose subject and body survive the
// trip through percent-encoding), the machine's model read defensively,
// the notices page and the cancel button.
#include "platform/ml/ModelSearchPath.h"
#include "platform/ui/NavigationController.h"
#include "shell/QMAboutVC.h"
#include "shell/QMFeedbackLinks.h"
#include "shell/QMNoticesVC.h"
#include "shell/QMResources.h"
#include "shell/QMSettingCell.h"
#include "shell/QMSettingHeader.h"
#include "shell/QMSettingVC.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Turns percent sequences back into characters so that a value can be compared with the text it
// was built from. QUrlQuery leaves a '+' as it is and doesn't read it as a space.
QString decoded(const QUrl& url, const QString& key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

// Puts a settings screen at the root of a shown stack and records the links it asks to open. The
// fixture hands the screen to the stack as a raw pointer and deletes only the stack itself.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMResources::installTranslations(QLocale(QLocale::English));
        // The duration is static and shared by all stacks. Zero lets tests read the stack right
        // after a push, and TearDown sets 300 again for whatever runs next.
        NavigationController::setTransitionDuration(0);
        settings = new QMSettingVC;
        // Links are collected here instead of reaching a browser or mail program; returning true
        // reports that the link was opened.
        settings->setUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        nav = std::make_unique<NavigationController>(settings);
        nav->resize(390, 844);
        nav->show();
        // The view loads some time after the stack is shown, and the rows and header exist only
        // then. A failure here makes gtest skip the test body.
        ASSERT_TRUE(testsupport::waitUntil([&] { return settings->isViewLoaded(); }));
    }
    void TearDown() override { NavigationController::setTransitionDuration(300); }

    QMSettingVC* settings = nullptr;
    std::unique_ptr<NavigationController> nav;
    QList<QUrl> opened;
};

TEST_F(SettingsTest, ThreeRowsUnderTheNameAndVersion)
{
    EXPECT_EQ(settings->numberOfSections(), 1);
    ASSERT_EQ(settings->numberOfRows(0), 3);
    // A section out of range has no rows, and the row one past the last gives a null cell instead
    // of an invalid access.
    EXPECT_EQ(settings->numberOfRows(1), 0);
    EXPECT_EQ(settings->cellForRow(0, 3), nullptr);
    const QStringList titles{"About", "Rate Quillmo", "Send Feedback"};
    ASSERT_EQ(settings->cells().size(), 3);
    for (int r = 0; r < 3; ++r) {
        QMSettingCell* cell = settings->cells().at(r);
        EXPECT_EQ(cell->height(), 70);
        EXPECT_EQ(cell->titleLb->text(), titles.at(r));
        EXPECT_TRUE(cell->contentLb->text().isEmpty());
        ASSERT_FALSE(cell->iconV->pixmap().isNull()) << r;
    }
    EXPECT_EQ(settings->iconItems.value(0),
              (QStringList{"info.circle", "hand.thumbsup", "questionmark.circle"}));
    EXPECT_FALSE(QMResources::shortVersion().isEmpty());
    EXPECT_EQ(settings->con->appLb->text(), "Quillmo " + QMResources::shortVersion());
    EXPECT_EQ(settings->con->userLb->text(), " ");

    if (const QByteArray dir = qgetenv("QUILLMO_SCREENSHOT_DIR"); !dir.isEmpty())
        nav->grab().save(QString::fromLocal8Bit(dir) + "/settings.png");
}

TEST_F(SettingsTest, RowsOpenAboutTheStoreAndAFeedbackMail)
{
    // Rows count from 0: row 0 opens the about screen, row 1 the store link and row 2 the feedback
    // mail.
    settings->didSelectRow(0, 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).toString(), "https://apps.quillmo.app/app/id6450000000?mt=8&action=write-review");

    settings->didSelectRow(0, 2);
    ASSERT_EQ(opened.size(), 2);
    const QUrl mail = opened.at(1);
    EXPECT_EQ(mail.scheme(), "mailto");
    // In a mailto link the address is the path of the URL, as there is no host part.
    EXPECT_EQ(mail.path(), "feedback@quillmo.app");
    EXPECT_EQ(decoded(mail, "subject"), "Send Feedback - Quillmo");
    // System version and model differ from machine to machine, so the expected body is built with
    // the same helpers and not written out.
    const QString body = QMFeedbackLinks::feedbackBody(QMFeedbackLinks::systemVersion(),
                                                       QMFeedbackLinks::machineModel(), QMResources::shortVersion());
    // The labels are Chinese even though the fixture installs English, and three line breaks leave
    // room above them for the user's message.
    EXPECT_TRUE(body.startsWith("\n\n\n系统版本：" + QSysInfo::prettyProductName() + "\n手机型号："));
    EXPECT_TRUE(body.endsWith("\nAPP版本号：" + QMResources::shortVersion() + "\n"));
    // Line breaks travel in a mailto body as CR LF, so each "\n" of the text is expected as "\r\n"
    // in the link.
    EXPECT_EQ(decoded(mail, "body"), QString(body).replace("\n", "\r\n"));

    // A click on the card runs the row too; about is pushed onto this stack.
    settings->cells().at(0)->tapped();
    ASSERT_EQ(nav->viewControllers().size(), 2);
    EXPECT_NE(qobject_cast<QMAboutVC*>(nav->topViewController()), nullptr);
    // Still two links: the about screen is pushed inside the app and opens no link.
    EXPECT_EQ(opened.size(), 2);
}

TEST(FeedbackLinks, MailLinkCarriesAnyTextIntactAndRefusesInjectedAddresses)
{
    // Holds the characters that have a meaning of their own in a query, plus non-ASCII text, so
    // any that go out unencoded would cut or alter the decoded value.
    const QString subject = QStringLiteral("a&b=c+d #?% 反馈");
    const QString body = QStringLiteral("\n\n\n系统版本：Debian 12\n手机型号：Standard PC (Q35 + ICH9, 2009)\nx&body=y\n");
    const QUrl url = QMFeedbackLinks::mailUrl("me@example.org", subject, body);
    ASSERT_TRUE(url.isValid());
    const QByteArray wire = url.toEncoded();
    // Bytes must lie between 0x21 and 0x7e, so even a space has to be encoded. Where char is
    // signed, bytes from 0x80 up are negative and fail the first comparison.
    for (char c : wire)
        EXPECT_TRUE(c > 0x20 && c < 0x7f) << "raw byte " << int(static_cast<unsigned char>(c));
    // Both subject and body contain an '&' of their own, so a count of one shows that these were
    // encoded.
    EXPECT_EQ(wire.count('&'), 1);  // only the separator
    EXPECT_EQ(wire.count('+'), 0);  // '+' is sent as %2B, never as a space
    EXPECT_TRUE(wire.startsWith("mailto:me@example.org?subject="));
    EXPECT_EQ(decoded(url, "subject"), subject);
    EXPECT_EQ(decoded(url, "body"), QString(body).replace("\n", "\r\n"));

    // An address must be one plain mailbox: "?cc=" would start the query early, a comma would add
    // a second recipient, and "x@y@z" has no single domain.
    for (const char* bad : {"", "no-at-sign", "me@example.org?cc=evil@x.org", "a@b.org,c@d.org",
                            "me@example.org&bcc=x@y", "me @example.org", "x@y@z"})
        EXPECT_FALSE(QMFeedbackLinks::mailUrl(QString::fromUtf8(bad), subject, body).isValid()) << bad;

    // The id must be digits only, and the host must be a bare, non-empty name without a slash or a
    // query.
    EXPECT_FALSE(QMFeedbackLinks::storeReviewUrl("apps.quillmo.app", "12a").isValid());
    EXPECT_FALSE(QMFeedbackLinks::storeReviewUrl("", "123").isValid());
    EXPECT_FALSE(QMFeedbackLinks::storeReviewUrl("evil.org/x?", "123").isValid());
}

TEST(FeedbackLinks, MachineModelIsCappedCleanedAndFallsBack)
{
    QTemporaryDir dir;
    const QString generic = "Linux computer (" + QSysInfo::currentCpuArchitecture() + ")";
    struct Case {
        QByteArray content;
        QString expected;
    };
    // Control characters are dropped from within the name, so "Bad\x01na\x1bme" gives "Badname". A
    // vendor's filler text or a blank line gives the generic name, and 10000 letters are cut to
    // 256.
    const Case cases[] = {
        {"ThinkPad X1 Carbon\n", "ThinkPad X1 Carbon"},
        {"Bad\x01na\x1bme\n", "Badname"},
        {"To be filled by O.E.M.\n", generic},
        {"\n", generic},
        {QByteArray(10000, 'A'), QString(256, 'A')},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::number(i++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // Closing writes the buffered bytes to disk before machineModel opens the same path on its
        // own.
        f.close();
        EXPECT_EQ(QMFeedbackLinks::machineModel(path), c.expected);
    }
    EXPECT_EQ(QMFeedbackLinks::machineModel(dir.filePath("missing")), generic);
}

TEST_F(SettingsTest, NoticesNameEveryLicenceAndShowTheInstalledWeightsText)
{
    QTemporaryDir models;
    // Points the search at an empty folder, so that weights installed on the machine can't change
    // the text.
    ModelSearchPath::setDirectories({models.path()});
    const QString without = QMNoticesVC::noticesText(QMNoticesVC::installedWeightsLicense());
    for (const char* needle : {"Qt ", "LGPL-3.0", "OpenCV ", "Apache License, Version 2.0", "MIT License",
                               "not installed"})
        EXPECT_TRUE(without.contains(QLatin1String(needle))) << needle;

    QFile license(models.filePath("realesrgangeneral512.LICENSE.txt"));
    ASSERT_TRUE(license.open(QIODevice::WriteOnly));
    license.write("The MIT License (MIT)\nCopyright (c) 2015 the authors\n");
    license.close();
    // The licence file is written before this click, because the page takes up its text when it is
    // built.
    settings->noticesBtn()->click();
    auto* notices = qobject_cast<QMNoticesVC*>(nav->topViewController());
    ASSERT_NE(notices, nullptr);
    // textV stays null until the page's view has loaded.
    ASSERT_TRUE(testsupport::waitUntil([&] { return notices->textV != nullptr; }));
    const QString with = notices->textV->toPlainText();
    EXPECT_TRUE(with.contains("Copyright (c) 2015 the authors"));
    EXPECT_FALSE(with.contains("not installed"));
    // The folder list outlives the test, while the temporary folder is deleted with models, so it
    // is taken off the list.
    ModelSearchPath::setDirectories({});
}

TEST_F(SettingsTest, CancelDismissesThePresentedStack)
{
    NavigationController::setTransitionDuration(0);
    auto* host = new ViewController;
    NavigationController base(host);
    base.resize(600, 800);
    base.show();
    auto* presented = new QMSettingVC;
    host->present(presented, false);
    // Presenting puts the screen in a stack of its own. The QPointer shows when that stack has
    // really been deleted, which may come only after events have run, hence the wait below.
    QPointer<NavigationController> sheet = base.presentedController();
    ASSERT_FALSE(sheet.isNull());
    ASSERT_TRUE(testsupport::waitUntil([&] { return presented->isViewLoaded(); }));
    // The screen is the only one on its stack, so there is nothing to pop back to and the whole
    // presented stack goes.
    presented->innerPop();
    EXPECT_TRUE(testsupport::waitUntil([&] { return sheet.isNull(); }));
    EXPECT_EQ(base.presentedController(), nullptr);
}

}  // namespace
