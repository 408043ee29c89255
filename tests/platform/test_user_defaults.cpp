/*
 * Checks that stored defaults read back by type from an ini file. Each test has its own file in a
 * temporary directory, which is removed with the DefaultsFile object. One test writes through one
 * store and reads through a second; the other writes the ini text by hand, to show how the typed
 * getters treat values that don't fit.
 */
#include "platform/system/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct DefaultsFile {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("defaults.ini")); }
};

TEST(UserDefaults, ValuesSurviveANewStoreOnTheSameFile)
{
    DefaultsFile f;
    {
        // The inner block ends the first store before the second opens the same path.
        UserDefaults d(f.path());
        d.setBool(QStringLiteral("hdmsgshowed"), true);
        d.setInteger(QStringLiteral("saveCount"), 41);
        d.setInteger(QStringLiteral("saveCount"), d.integerForKey(QStringLiteral("saveCount")) + 1);
        // The equals sign, semicolon and quotes have meaning in ini text, so this value tests the
        // escaping.
        d.setString(QStringLiteral("name"), QStringLiteral("a=b; \"c\""));
    }
    UserDefaults d(f.path());
    EXPECT_TRUE(d.boolForKey(QStringLiteral("hdmsgshowed")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("saveCount")), 42);
    EXPECT_EQ(d.stringForKey(QStringLiteral("name")), QStringLiteral("a=b; \"c\""));
    d.remove(QStringLiteral("hdmsgshowed"));
    EXPECT_FALSE(d.contains(QStringLiteral("hdmsgshowed")));
    EXPECT_FALSE(d.boolForKey(QStringLiteral("hdmsgshowed")));
}

TEST(UserDefaults, MissingOrDamagedValuesReadAsTheTypeDefault)
{
    DefaultsFile f;
    QFile file(f.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nreviewPopShowed=yes please\nsaveCount=12abc\nflag=true\nzero=0\n");
    file.close();

    UserDefaults d(f.path());
    EXPECT_FALSE(d.boolForKey(QStringLiteral("never-written")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("never-written")), 0);
    EXPECT_TRUE(d.stringForKey(QStringLiteral("never-written")).isEmpty());
    EXPECT_FALSE(d.boolForKey(QStringLiteral("reviewPopShowed")));
    // A number needs the whole text to parse: 12abc gives 0, not 12.
    EXPECT_EQ(d.integerForKey(QStringLiteral("saveCount")), 0);
    EXPECT_TRUE(d.boolForKey(QStringLiteral("flag")));
    EXPECT_FALSE(d.boolForKey(QStringLiteral("zero")));
}

}  // namespace
