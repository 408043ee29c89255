/*
 * Tests the image store on disk: saving under a UUID name, emptying the folder, refusing other
 * names, and the clear at start-up racing with a first save. The store is a single shared object,
 * so the tests judge it by the files in the temporary home and by what it prints. Its log lines
 * are checked as part of its behaviour, which is why stdout is captured around the calls. A
 * capture has to be fetched before the next one begins.
 */
#include "TempHome.h"
#include "support/TestSupport.h"

#include "engine/QMFileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSemaphore>
#include <QThreadPool>
#include <QUuid>

#include <gmock/gmock.h>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// QUuid prints lower-case letters, which the store refuses, hence the conversion.
QString newName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

int countOf(const std::string& text, const std::string& needle)
{
    int n = 0;
    // Moves on by one character after a match, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

class StoreTest : public TempHomeTest {
protected:
    QMFileManager& store = QMFileManager::shared();
};

TEST_F(StoreTest, SaveCreatesBothFoldersAndWritesAJpegOfTheSameSize)
{
    // The parent of the store folder. It must be absent at first, so that the save is shown to
    // create both levels.
    const QString tModel = QFileInfo(storeDir()).path();
    ASSERT_FALSE(QFileInfo::exists(tModel));
    const QString name = newName();

    CaptureStdout();
    // At scale 2 this image measures 32 x 24 points; reading back 64 x 48 shows that the file
    // holds all its pixels.
    EXPECT_TRUE(store.saveImage(name, testsupport::patternImage(64, 48, 2.0)));
    const std::string log = GetCapturedStdout();

    const QString path = QDir(storeDir()).filePath(name);
    EXPECT_TRUE(QFileInfo(tModel).isDir());
    EXPECT_EQ(log, ("Image " + name + " saved successfully as JPEG!,url:" + path + "\n").toStdString());
    // The format is named because the entry has no file extension, and so that data of another
    // format would not load.
    const QImage back(path, "JPEG");
    EXPECT_EQ(back.size(), QSize(64, 48));
}

TEST_F(StoreTest, SavingTwiceUnderOneNameKeepsOneFileWithTheSecondImage)
{
    const QString name = newName();
    ASSERT_TRUE(store.saveImage(name, testsupport::solidImage(32, 32, Qt::red)));
    ASSERT_TRUE(store.saveImage(name, testsupport::solidImage(32, 32, Qt::blue)));

    EXPECT_EQ(storeFiles(), QStringList{name});
    const QColor c = QImage(QDir(storeDir()).filePath(name)).pixelColor(16, 16);
    // JPEG at the highest quality keeps a flat colour within a few levels.
    EXPECT_LE(std::abs(c.red() - 0) + std::abs(c.green() - 0) + std::abs(c.blue() - 255), 8);
}

TEST_F(StoreTest, DeleteBeforeAnySaveLogsOneErrorLineAndCreatesNothing)
{
    CaptureStdout();
    EXPECT_FALSE(store.deleteAllImages());
    const std::string log = GetCapturedStdout();

    EXPECT_THAT(log, testing::StartsWith("Error deleting files: "));
    // Counting line ends catches a second message whatever its wording.
    EXPECT_EQ(countOf(log, "\n"), 1);
    EXPECT_FALSE(QFileInfo::exists(storeDir()));
}

TEST_F(StoreTest, DeleteEmptiesTheDirectoryButKeepsIt)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(store.saveImage(newName(), testsupport::solidImage(8, 8, Qt::green)));
    ASSERT_EQ(storeFiles().size(), 3);

    CaptureStdout();
    EXPECT_TRUE(store.deleteAllImages());
    EXPECT_EQ(GetCapturedStdout(), "Successfully deleted all files in images directory.\n");
    EXPECT_TRUE(QFileInfo(storeDir()).isDir());
    // Hidden is included so that a leftover dot file counts, and NoDotAndDotDot because the two
    // standard entries would otherwise make the folder look occupied.
    EXPECT_TRUE(QDir(storeDir()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(StoreTest, NamesThatAreNotUpperCaseUuidsAreRefusedBeforeAnyPath)
{
    const QString good = newName();
    // Several entries spoil the valid name in just one way. The trailing newline matters because
    // `$` in a regular expression can also match before a final line end. The path with dots has a
    // UUID's length, so a check of length alone would let it through.
    const QString refused[] = {
        QString(),
        QStringLiteral("not-a-uuid"),
        good.toLower(),
        QLatin1Char('{') + good + QLatin1Char('}'),
        good + QStringLiteral(".jpg"),
        good + QLatin1Char('\n'),
        QStringLiteral("../../../../../../../../../../tmp/xx"),  // 36 characters
        QStringLiteral("ABCDEFGH-ABCD-ABCD-ABCD-ABCDEFGHIJKL"),  // right shape, not hex
    };
    // Confirms that the unspoiled name is accepted, so each refusal below is due to the change
    // made to it.
    ASSERT_TRUE(QMFileManager::isEntryName(good));
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(QMFileManager::isEntryName(name));
        EXPECT_TRUE(store.pathForEntry(name).isEmpty());
        CaptureStdout();
        EXPECT_FALSE(store.saveImage(name, testsupport::solidImage(8, 8, Qt::red)));
        EXPECT_THAT(GetCapturedStdout(), testing::StartsWith("Error saving image: "));
    }
    // Nothing was created anywhere under the data folder.
    EXPECT_TRUE(QDir(m_home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// The start-up clear runs on a pool thread while an edit screen may already be
// saving its first entry; whichever runs first, that entry must survive and
// the stale files of an earlier run must go, with exactly one clear.
TEST_F(StoreTest, StartupClearNeverDeletesAnEntrySavedAfterIt)
{
    for (const bool clearRunsFirst : {true, false}) {
        SCOPED_TRACE(clearRunsFirst ? "clear task before the save" : "clear task after the save");
        const QString stale = newName();
        ASSERT_TRUE(store.saveImage(stale, testsupport::solidImage(8, 8, Qt::red)));

        QThreadPool pool;
        // With a single thread, the task waiting at the gate fills the pool and the clear stays
        // queued behind it until the gate opens.
        pool.setMaxThreadCount(1);
        QSemaphore gate;
        if (!clearRunsFirst)
            pool.start([&gate] { gate.acquire(); });  // holds the clear task back

        CaptureStdout();
        QFuture<void> clear = store.clearAtStartup(&pool);
        if (clearRunsFirst)
            clear.waitForFinished();
        const QString fresh = newName();
        // Kept in a variable instead of asserted here: an early return would leave the gate shut,
        // and the pool's destructor would wait for the blocked task without end.
        const bool saved = store.saveImage(fresh, testsupport::solidImage(8, 8, Qt::blue));
        // Has to come before the wait below, which would otherwise hang in the second order. In
        // the first order no task is waiting and the permit goes unused.
        gate.release();
        clear.waitForFinished();
        pool.waitForDone();
        const std::string log = GetCapturedStdout();

        EXPECT_TRUE(saved);
        EXPECT_EQ(storeFiles(), QStringList{fresh});
        // In the second order the save comes while the clear is still queued. A count of one shows
        // that the folder was not cleared once for the save and again by the task.
        EXPECT_EQ(countOf(log, "Successfully deleted all files in images directory."), 1);
        // Empties the store for the next round. It runs after the log was fetched, so its own
        // success message is not counted.
        ASSERT_TRUE(store.deleteAllImages());
    }
}

}  // namespace
