// The folder-tree photo library: what it lists and how it orders it, bad input,
// the index as a cache, change details, access decisions and saving. Every
// test runs on a temporary tree with its own caches and settings.
#include "LibraryTestSupport.h"
#include "support/TestSupport.h"

#include "platform/photos/FolderPhotoLibrary.h"
#include "platform/photos/LibraryScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

using namespace photos;
using libtest::LibraryTree;

namespace {

// Checks the folder library from the outside: the tests write photos into a temporary tree, open a
// library on it and compare what it returns with hand-worked lists. The small helpers here build
// the fetch options, pick a smart album and flatten a result to its identifiers, so one comparison
// covers both content and order. Change notices, permission answers and save results arrive
// through callbacks, so tests wait on a value the callback sets before checking the rest. Blocks
// that close and reopen a library on the same tree show what was really stored on disk.
PhotoFetchOptions newestImages(qint64 limit = 0)
{
    PhotoFetchOptions o;
    EXPECT_TRUE(o.setPredicate(QStringLiteral("mediaType = %d"), 1));
    o.sortDescriptors = {{QStringLiteral("creationDate"), false}};
    o.fetchLimit = limit;
    return o;
}

// Falls back to a default collection when the library offers no such album, because first() on an
// empty list is not allowed.
PhotoAssetCollection smart(PhotoLibrary& lib, qint64 sub)
{
    const auto list = lib.fetchAssetCollections(CollectionType::SmartAlbum, sub);
    return list.isEmpty() ? PhotoAssetCollection() : list.first();
}

// Keeps the order of the result, so comparing the list also checks sorting. A test that doesn't
// care about order must sort it first.
QStringList ids(const PhotoFetchResult& r)
{
    QStringList out;
    for (const PhotoAsset& a : r.assets())
        out << a.localIdentifier;
    return out;
}

// The date goes into the EXIF data, which lets a test fix the sort position whatever the time of
// writing. Tests that rewrite a file pass another size, so the new version can be told from the
// old one.
QByteArray dated(const char* date, int w = 40, int h = 30)
{
    return libtest::jpeg(w, h, Qt::darkCyan, 1, date);
}

// Delivery happens off the main thread, so the values a test polls are atomics and the mutex keeps
// two deliveries from running inspect at once. Set inspect before registering the observer, since
// assigning it isn't guarded by the lock.
struct Recorder : PhotoLibraryChangeObserver {
    std::atomic<int> calls {0};
    // Sticky: one delivery on the main thread sets it for good, and nothing resets it.
    std::atomic<bool> onMain {false};
    std::function<void(const PhotoChange&)> inspect;
    QMutex mutex;
    void photoLibraryDidChange(const PhotoChange& change) override
    {
        QMutexLocker lock(&mutex);
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            onMain = true;
        if (inspect)
            inspect(change);
        // Counted last, so a test that has seen calls reach 1 can also rely on everything inspect
        // wrote.
        ++calls;
    }
};

}  // namespace

TEST(FolderPhotoLibrary, ListsAlbumsSmartAlbumsAndHonoursFetchOptions)
{
    LibraryTree tree;
    libtest::writeFile(tree.path("a.jpg"), dated("2020:01:02 10:00:00"));
    libtest::writeFile(tree.path("b.png"), libtest::encode(QImage(20, 20, QImage::Format_RGB32), "png"));
    // This PNG carries no capture date, so its creation date comes from the modification time.
    // Setting that to 2022 puts it between s.png (2023) and rot.jpg (2021).
    libtest::setMtime(tree.path("b.png"), QDateTime(QDate(2022, 5, 5), QTime(12, 0), Qt::UTC));
    libtest::writeFile(tree.path("rot.jpg"), libtest::jpeg(40, 20, Qt::red, 6, "2021:06:01 08:00:00"));
    libtest::writeFile(tree.path("Trips/c.jpg"), dated("2019:03:03 10:00:00"));
    libtest::writeFile(tree.path("Trips/2019/d.jpg"), dated("2018:03:03 10:00:00"));
    libtest::writeFile(tree.path("Archive/2018/e.jpg"), dated("2017:03:03 10:00:00"));
    libtest::writeFile(tree.path("Screenshots/s.png"), libtest::encode(QImage(10, 10, QImage::Format_RGB32), "png"));
    libtest::setMtime(tree.path("Screenshots/s.png"), QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC));
    // Dated later than the other photos on purpose: if hidden files leaked into the main album,
    // this one would head the newest-first list.
    libtest::writeFile(tree.path(".hidden/h.jpg"), dated("2024:01:01 00:00:00"));
    // Its modification time is left at the moment of writing, which is why it comes last when the
    // order is oldest first.
    libtest::writeFile(tree.path("clip.mp4"), "not decoded, only listed");
    libtest::writeFile(tree.path("notes.txt"), "not a photo");
    QDir().mkpath(QFile::decodeName(tree.path("Empty")));
    // The trash lies outside the photo tree. Whether a trashed file belongs to this library is
    // decided by the original path in its .trashinfo file, so old.jpg counts and other.jpg, which
    // came from /elsewhere, does not.
    const QByteArray trash = QFile::encodeName(tree.stateDir()) + "/Trash";
    libtest::writeFile(trash + "/files/old.jpg", dated("2016:01:01 00:00:00"));
    libtest::writeFile(trash + "/info/old.jpg.trashinfo",
                       "[Trash Info]\nPath=" + (tree.root() + "/old.jpg").toPercentEncoding("/") + "\nDeletionDate=2026-01-01T00:00:00\n");
    libtest::writeFile(trash + "/files/other.jpg", dated("2016:01:01 00:00:00"));
    libtest::writeFile(trash + "/info/other.jpg.trashinfo", "[Trash Info]\nPath=/elsewhere/other.jpg\n");

    auto lib = tree.open();
    const auto smartAlbums = lib->fetchAssetCollections(CollectionType::SmartAlbum, subtype::Any);
    QList<qint64> subtypes, estimates;
    for (const auto& c : smartAlbums) {
        subtypes << c.subtype;
        estimates << c.estimatedAssetCount;
        EXPECT_TRUE(c.localizedTitle.has_value());
    }
    EXPECT_EQ(subtypes, (QList<qint64>{209, 211, 205, 1000000201}));
    // The 8 is seven images plus clip.mp4. s.png counts both here and among the screenshots, while
    // the hidden and the trashed photo stay out of the 8.
    EXPECT_EQ(estimates, (QList<qint64>{8, 1, 1, 1}));  // the video counts in estimates

    const PhotoAssetCollection library = smart(*lib, subtype::SmartAlbumUserLibrary);
    EXPECT_EQ(ids(lib->fetchAssets(library, newestImages())),
              (QStringList{"Screenshots/s.png", "b.png", "rot.jpg", "a.jpg", "Trips/c.jpg", "Trips/2019/d.jpg",
                           "Archive/2018/e.jpg"}));
    EXPECT_EQ(ids(lib->fetchAssets(library, newestImages(3))), (QStringList{"Screenshots/s.png", "b.png", "rot.jpg"}));
    // Without options nothing is filtered by media type, so the video joins the seven images.
    const PhotoFetchResult all = lib->fetchAssets(library, std::nullopt);
    EXPECT_EQ(all.count(), 8);
    EXPECT_EQ(all.firstObject()->localIdentifier, "Archive/2018/e.jpg");  // default order: oldest first
    EXPECT_EQ(all.lastObject()->localIdentifier, "clip.mp4");
    EXPECT_EQ(all.lastObject()->mediaType, MediaType::Video);

    // An unknown identifier gives a default asset, so a missing photo shows up as failed
    // expectations below and not as a crash.
    const auto byId = [&](const QString& id) {
        for (const PhotoAsset& a : all.assets())
            if (a.localIdentifier == id)
                return a;
        return PhotoAsset();
    };
    const PhotoAsset rot = byId("rot.jpg");
    EXPECT_EQ(rot.pixelWidth, 20);  // stored 40 x 20, shown turned
    EXPECT_EQ(rot.pixelHeight, 40);
    EXPECT_EQ(rot.orientation, 6);
    // EXIF dates carry no time zone here and are read as local time, while the modification time
    // on the next line is an absolute moment and is compared in UTC.
    EXPECT_EQ(byId("a.jpg").creationDate, QDateTime(QDate(2020, 1, 2), QTime(10, 0)));
    EXPECT_EQ(byId("b.png").creationDate, QDateTime(QDate(2022, 5, 5), QTime(12, 0), Qt::UTC));

    const auto top = lib->fetchTopLevelUserCollections();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].localizedTitle, QString("Archive"));
    // Archive has no photos of its own, only a subfolder, so it is a plain folder and fetching
    // from it gives nothing even though e.jpg lies below. Trips holds c.jpg directly, so it is an
    // album, and it also counts d.jpg from its subfolder. Empty and Screenshots don't appear at
    // this level.
    EXPECT_FALSE(top[0].isAssetCollection());
    EXPECT_EQ(top[1].localizedTitle, QString("Trips"));
    EXPECT_EQ(top[1].estimatedAssetCount, 2);
    EXPECT_EQ(ids(lib->fetchAssets(top[1], newestImages())), (QStringList{"Trips/c.jpg", "Trips/2019/d.jpg"}));
    EXPECT_EQ(lib->fetchAssets(top[0], std::nullopt).count(), 0);
    EXPECT_EQ(lib->fetchAssetCollections(CollectionType::Album, subtype::Any).size(), 1);
    EXPECT_TRUE(lib->fetchAssetCollections(CollectionType::Album, subtype::AlbumMyPhotoStream).isEmpty());

    EXPECT_EQ(ids(lib->fetchAssets(smart(*lib, subtype::SmartAlbumAllHidden), std::nullopt)), QStringList{".hidden/h.jpg"});
    EXPECT_EQ(ids(lib->fetchAssets(smart(*lib, subtype::SmartAlbumScreenshots), std::nullopt)), QStringList{"Screenshots/s.png"});
    // Ordinary identifiers are paths relative to the root and never start with a slash, so the
    // /trash/ prefix can't collide with a real file in the tree.
    EXPECT_EQ(ids(lib->fetchAssets(smart(*lib, subtype::SmartAlbumRecentlyDeleted), std::nullopt)), QStringList{"/trash/old.jpg"});
}

TEST(FolderPhotoLibrary, BadInputIsSkippedAndOriginalsStayUntouched)
{
    LibraryTree tree;
    const QByteArray good = libtest::encode(testsupport::patternImage(320, 240), "jpg", 95);
    libtest::writeFile(tree.path("good.jpg"), good);
    libtest::writeFile(tree.path("empty.jpg"), QByteArray());
    libtest::writeFile(tree.path("garbage.jpg"), QByteArray(3000, '\x5a'));
    // Keeping 60 percent of the bytes leaves the header whole, so the photo is still listed with
    // its size although its pixel data ends early.
    libtest::writeFile(tree.path("truncated.jpg"), good.left(good.size() * 6 / 10));
    // A lone 0xE9 byte is not valid UTF-8, so the name can't survive a round trip through QString.
    // The identifier therefore becomes /raw/caf%E9.jpg, which keeps the exact byte.
    libtest::writeFile(tree.path("caf\xe9.jpg"), libtest::jpeg(30, 20, Qt::yellow));  // Latin-1 name
    libtest::writeFile(tree.path("\xe5\x86\x99\xe7\x9c\x9f.jpg"), libtest::jpeg(30, 20));  // UTF-8 name
    libtest::writeFile(tree.path("locked/secret.jpg"), libtest::jpeg(10, 10));
    QDir().mkpath(QFile::decodeName(tree.path("loop")));
    // The link leads from loop back to the root, so a scan that followed it would go round and
    // round.
    ASSERT_EQ(::symlink("..", tree.path("loop/up").constData()), 0);
    ASSERT_EQ(::symlink("/nonexistent/photo.jpg", tree.path("dangling.jpg").constData()), 0);
    // Opening a FIFO for reading blocks until someone writes to it. A scan that trusted the .jpg
    // ending would hang here.
    ASSERT_EQ(::mkfifo(tree.path("pipe.jpg").constData(), 0644), 0);
    ::chmod(tree.path("locked").constData(), 0);
    const auto before = libtest::treeChecksums(tree.root());

    tree.setDecision(3);
    {
        // Root can read a folder whatever its mode bits say, so the locked folder only tests
        // anything when the scan runs without those rights.
        libtest::Unprivileged unprivileged;
        ASSERT_TRUE(unprivileged.ok());
        photos::FolderPhotoLibrary lib(tree.config());
        const PhotoFetchResult r = lib.fetchAssets(smart(lib, subtype::SmartAlbumUserLibrary), std::nullopt);
        QStringList listed = ids(r);
        // The files were written almost at the same moment, so their order by date means nothing.
        // Sorted by character code, the slash comes before the letters and the Chinese name comes
        // last.
        listed.sort();
        EXPECT_EQ(listed, (QStringList{"/raw/caf%E9.jpg", "good.jpg", "truncated.jpg", QString::fromUtf8("写真.jpg")}));
        // empty, garbage, the locked folder, the link back up and the dangling link
        EXPECT_GE(lib.lastScanStats().skipped, 5);

        // Every listed asset can be asked for; none hangs, none crashes.
        std::atomic<int> answered {0};
        int nonNull = 0;
        for (const PhotoAsset& a : r.assets()) {
            lib.requestImage(a, QSize(50, 50), ContentMode::AspectFill, {}, [&](const QImage& img, const QVariantMap& info) {
                // A request may deliver a degraded preview before the final image. Counting
                // previews too would push answered past the number of assets, and the wait below
                // tests for equality.
                if (!info.value(info::Degraded).toBool()) {
                    ++answered;
                    nonNull += img.isNull() ? 0 : 1;
                }
            });
        }
        EXPECT_TRUE(testsupport::waitUntil([&] { return answered == r.count(); }));
        EXPECT_GE(nonNull, 3);  // good, both names; the truncated one may or may not decode
        lib.waitForIdle();
    }
    ::chmod(tree.path("locked").constData(), 0755);
    EXPECT_EQ(libtest::treeChecksums(tree.root()), before);

    QString reason;
    // The path was never created, which gives the same result as a file deleted between listing
    // the folder and reading its header.
    const auto vanished = LibraryScanner::readHeader(tree.path("gone-during-scan.jpg"), MediaType::Image, &reason);
    EXPECT_TRUE(vanished.unreadable);
    EXPECT_TRUE(reason.contains("vanished"));
}

TEST(FolderPhotoLibrary, IndexIsOnlyACacheAndTheDiskWins)
{
    LibraryTree tree;
    // The digit completes the year, so p0 to p4 are dated 2010 to 2014 and newest first means p4
    // down to p0.
    for (int i = 0; i < 5; ++i)
        libtest::writeFile(tree.path("p" + QByteArray::number(i) + ".jpg"),
                           dated(QByteArray("201") + char('0' + i) + ":01:01 00:00:00"));
    const auto fetchAll = [](photos::FolderPhotoLibrary& lib) {
        return lib.fetchAssets(smart(lib, subtype::SmartAlbumUserLibrary), newestImages());
    };
    {
        // The block closes the library at its end, so the next one starts with nothing in memory
        // and can only be quick by using the index on disk.
        auto lib = tree.open();
        EXPECT_EQ(fetchAll(*lib).count(), 5);
        EXPECT_EQ(lib->lastScanStats().headersRead, 5);
    }
    {
        auto lib = tree.open();
        EXPECT_EQ(ids(fetchAll(*lib)), (QStringList{"p4.jpg", "p3.jpg", "p2.jpg", "p1.jpg", "p0.jpg"}));
        EXPECT_EQ(lib->lastScanStats().headersRead, 0);  // warm: all from the index
    }
    // The file changes behind the index's back: the new date wins.
    libtest::writeFile(tree.path("p0.jpg"), dated("2030:01:01 00:00:00", 41, 30));
    // Moves the modification time clearly past the indexed one. Without this, a rewrite within the
    // same second could look unchanged wherever times are kept in whole seconds.
    libtest::setMtime(tree.path("p0.jpg"), QDateTime::currentDateTimeUtc().addSecs(5));
    {
        auto lib = tree.open();
        const PhotoFetchResult r = fetchAll(*lib);
        EXPECT_EQ(r.at(0).localIdentifier, "p0.jpg");
        EXPECT_EQ(r.at(0).pixelWidth, 41);
        // Only p0.jpg is read again; the four untouched files still come from the index.
        EXPECT_EQ(lib->lastScanStats().headersRead, 1);
    }
    // A damaged or missing index loses nothing.
    const QStringList expected = {"p0.jpg", "p4.jpg", "p3.jpg", "p2.jpg", "p1.jpg"};
    libtest::writeFile(QFile::encodeName(tree.stateDir()) + "/index.sqlite", QByteArray(4096, '\x13'));
    // SQLite may replay a leftover write-ahead log over the main file. With both companion files
    // gone, only the damaged bytes remain to be opened.
    QFile::remove(tree.stateDir() + "/index.sqlite-wal");
    QFile::remove(tree.stateDir() + "/index.sqlite-shm");
    {
        auto lib = tree.open();
        EXPECT_EQ(ids(fetchAll(*lib)), expected);
    }
    QFile::remove(tree.stateDir() + "/index.sqlite");
    {
        auto lib = tree.open();
        EXPECT_EQ(ids(fetchAll(*lib)), expected);
    }
}

TEST(FolderPhotoLibrary, ChangesArriveAsIncrementalDetailsOnABackgroundThread)
{
    LibraryTree tree;
    libtest::writeFile(tree.path("p1.jpg"), dated("2020:01:01 00:00:00"));
    libtest::writeFile(tree.path("p2.jpg"), dated("2021:01:01 00:00:00"));
    libtest::writeFile(tree.path("p3.jpg"), dated("2022:01:01 00:00:00"));
    libtest::writeFile(tree.path("Other/o.jpg"), dated("2019:01:01 00:00:00"));
    auto lib = tree.open();
    // Both results are snapshots from before the edits. The change details below are worked out
    // against them, so they must be fetched before any file is touched.
    const PhotoFetchResult before = lib->fetchAssets(smart(*lib, subtype::SmartAlbumUserLibrary), newestImages());
    const PhotoFetchResult other = lib->fetchAssets(lib->fetchTopLevelUserCollections().first(), newestImages());
    ASSERT_EQ(ids(before), (QStringList{"p3.jpg", "p2.jpg", "p1.jpg", "Other/o.jpg"}));

    Recorder observer;
    std::optional<PhotoChangeDetails> details;
    // Starts as true so that the final check can't pass unless the observer ran and cleared it.
    bool otherTouched = true;
    observer.inspect = [&](const PhotoChange& change) {
        details = change.changeDetailsForFetchResult(before);
        otherTouched = change.changeDetailsForFetchResult(other).has_value();
    };
    lib->registerChangeObserver(&observer);
    lib->registerChangeObserver(&observer);  // registering twice still delivers once

    libtest::writeFile(tree.path("p4.jpg"), dated("2023:01:01 00:00:00"));
    QFile::remove(QFile::decodeName(tree.path("p1.jpg")));
    // The date stays the same and only the width changes, so p2.jpg keeps its place in the order
    // and must be reported as changed, not as removed and inserted.
    libtest::writeFile(tree.path("p2.jpg"), dated("2021:01:01 00:00:00", 50, 30));
    libtest::setMtime(tree.path("p2.jpg"), QDateTime::currentDateTimeUtc().addSecs(10));
    lib->reload();
    ASSERT_TRUE(testsupport::waitUntil([&] { return observer.calls >= 1; }));
    // Seeing one call doesn't rule out a second from the double registration. Waiting until the
    // library is idle gives a duplicate time to arrive before the count is checked.
    lib->waitForIdle();
    EXPECT_EQ(observer.calls, 1);
    EXPECT_FALSE(observer.onMain);
    ASSERT_TRUE(details.has_value());
    EXPECT_TRUE(details->hasIncrementalChanges());
    EXPECT_EQ(ids(details->fetchResultAfterChanges()), (QStringList{"p4.jpg", "p3.jpg", "p2.jpg", "Other/o.jpg"}));
    // Removed indexes refer to the old list p3, p2, p1, o, where p1 is at 2. Inserted indexes
    // refer to the new list p4, p3, p2, o, where p4 is at 0.
    EXPECT_EQ(details->removedIndexes(), QList<qint64>{2});
    EXPECT_EQ(details->insertedIndexes(), QList<qint64>{0});
    // p2.jpg moved from 1 in the old list to 2 in the new one, so the 2 shows that changed indexes
    // refer to the list after the changes.
    EXPECT_EQ(details->changedIndexes(), QList<qint64>{2});
    EXPECT_EQ(details->removedObjects().first().localIdentifier, "p1.jpg");
    EXPECT_FALSE(otherTouched);

    lib->reload();  // nothing changed: nobody is told
    lib->waitForIdle();
    EXPECT_EQ(observer.calls, 1);
    lib->unregisterChangeObserver(&observer);
}

TEST(FolderPhotoLibrary, FileSystemWatchingTriggersARescan)
{
    LibraryTree tree;
    libtest::writeFile(tree.path("Trips/p1.jpg"), dated("2020:01:01 00:00:00"));
    auto lib = tree.open(/*watch=*/true);
    const PhotoFetchResult before = lib->fetchAssets(smart(*lib, subtype::SmartAlbumUserLibrary), newestImages());
    Recorder observer;
    std::atomic<int> inserted {0};
    observer.inspect = [&](const PhotoChange& change) {
        if (auto d = change.changeDetailsForFetchResult(before))
            inserted = int(d->insertedIndexes().size());
    };
    lib->registerChangeObserver(&observer);
    // A file written before the watches exist would raise no event, and the wait below would run
    // out.
    QCoreApplication::processEvents();  // the watches are set up on the main thread
    libtest::writeFile(tree.path("Trips/p2.jpg"), dated("2021:01:01 00:00:00"));
    // Waits for the inserted photo and not for a number of calls, since one write can cause more
    // than one file system event.
    EXPECT_TRUE(testsupport::waitUntil([&] { return inserted == 1; }, 10000));
    lib->unregisterChangeObserver(&observer);
    lib->waitForIdle();
}

TEST(FolderPhotoLibrary, AccessFollowsTheUsersDecision)
{
    struct Case {
        PhotoAccessPrompt::Choice choice;
        AuthorizationStatus status;      // read-write level
        // A caller that names no level is told Authorized even when access is limited; only the
        // read-write level reveals the difference.
        AuthorizationStatus plainStatus; // without a level
        int visible;                     // assets a fetch shows
    };
    const Case cases[] = {
        {PhotoAccessPrompt::Choice::AllowAll, AuthorizationStatus::Authorized, AuthorizationStatus::Authorized, 2},
        {PhotoAccessPrompt::Choice::SelectPhotos, AuthorizationStatus::Limited, AuthorizationStatus::Authorized, 1},
        {PhotoAccessPrompt::Choice::DontAllow, AuthorizationStatus::Denied, AuthorizationStatus::Denied, 0},
        {PhotoAccessPrompt::Choice::Undecided, AuthorizationStatus::NotDetermined, AuthorizationStatus::NotDetermined, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.choice));
        // A fresh tree for each case, so that a decision stored by one can't answer the question
        // in the next.
        LibraryTree tree;
        libtest::writeFile(tree.path("a.jpg"), dated("2020:01:01 00:00:00"));
        libtest::writeFile(tree.path("b.jpg"), dated("2021:01:01 00:00:00"));
        tree.setDecision(0);
        auto config = tree.config();
        int prompts = 0;
        config.prompt = [&](const QString& root) {
            EXPECT_EQ(root, QFile::decodeName(tree.root()));
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());  // dialogs live there
            ++prompts;
            return c.choice;
        };
        // The second path lies outside the root and must be dropped, which is why selecting photos
        // leaves just one visible.
        config.picker = [&](const QString&, QWidget*) {
            return QStringList{QFile::decodeName(tree.path("a.jpg")), QStringLiteral("/elsewhere/x.jpg")};
        };
        photos::FolderPhotoLibrary lib(config);
        EXPECT_EQ(lib.authorizationStatus(AccessLevel::ReadWrite), AuthorizationStatus::NotDetermined);
        // Stands for no answer yet. The wait relies on the status values being zero or more.
        std::atomic<int> answer {-1};
        std::atomic<bool> answeredOnMain {true};
        lib.requestAuthorization(AccessLevel::ReadWrite, [&](AuthorizationStatus s) {
            // Stored before answer, because the test reads it as soon as answer changes.
            answeredOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            answer = int(s);
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return answer >= 0; }));
        EXPECT_FALSE(answeredOnMain);
        EXPECT_EQ(answer, int(c.status));
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(lib.authorizationStatus(), c.plainStatus);
        const auto smartAlbums = lib.fetchAssetCollections(CollectionType::SmartAlbum, subtype::SmartAlbumUserLibrary);
        const int visible = smartAlbums.isEmpty() ? 0 : int(lib.fetchAssets(smartAlbums.first(), std::nullopt).count());
        EXPECT_EQ(visible, c.visible);

        // The decision is remembered and not asked again.
        photos::FolderPhotoLibrary again(config);
        EXPECT_EQ(again.authorizationStatus(AccessLevel::ReadWrite), c.status);
        std::atomic<int> second {-1};
        again.requestAuthorization([&](AuthorizationStatus s) { second = int(s); });
        ASSERT_TRUE(testsupport::waitUntil([&] { return second >= 0; }));
        EXPECT_EQ(second, int(c.plainStatus));
        // Both libraries share the prompt callback, so this is the total. An undecided answer
        // isn't remembered, so the second library asks again and makes it 2; after a real choice
        // it stays at 1.
        EXPECT_EQ(prompts, c.status == AuthorizationStatus::NotDetermined ? 2 : 1);
        lib.waitForIdle();
        again.waitForIdle();
    }
}

TEST(FolderPhotoLibrary, MissingRootIsRestrictedAndLimitedPickerAddsPhotos)
{
    LibraryTree tree;
    libtest::writeFile(tree.path("a.jpg"), dated("2020:01:01 00:00:00"));
    libtest::writeFile(tree.path("b.jpg"), dated("2021:01:01 00:00:00"));
    tree.setDecision(4, {"a.jpg"});
    auto config = tree.config();
    // The picker returns only b.jpg, yet a.jpg stays visible afterwards: picks are added to the
    // chosen set and don't replace it. It returns full paths, while the set holds identifiers
    // relative to the root.
    config.picker = [&](const QString&, QWidget*) { return QStringList{QFile::decodeName(tree.path("b.jpg"))}; };
    photos::FolderPhotoLibrary lib(config);
    const auto album = smart(lib, subtype::SmartAlbumUserLibrary);
    const PhotoFetchResult before = lib.fetchAssets(album, newestImages());
    EXPECT_EQ(ids(before), QStringList{"a.jpg"});

    Recorder observer;
    std::atomic<int> inserted {0};
    observer.inspect = [&](const PhotoChange& change) {
        if (auto d = change.changeDetailsForFetchResult(before))
            inserted = int(d->insertedIndexes().size());
    };
    lib.registerChangeObserver(&observer);
    lib.presentLimitedLibraryPicker(nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return inserted == 1; }));
    // The album was fetched before the pick but still works, since fetching through it looks at
    // the current selection.
    EXPECT_EQ(ids(lib.fetchAssets(album, newestImages())), (QStringList{"b.jpg", "a.jpg"}));
    EXPECT_EQ(lib.limitedIdentifiers(), (QSet<QString>{"a.jpg", "b.jpg"}));
    lib.unregisterChangeObserver(&observer);

    auto missing = tree.config();
    missing.root = tree.stateDir() + "/no-such-folder";
    // Full access is stored before the library is opened, so Restricted can only come from the
    // missing folder and not from a missing permission.
    tree.setDecision(3);
    photos::FolderPhotoLibrary gone(missing);
    EXPECT_EQ(gone.authorizationStatus(), AuthorizationStatus::Restricted);
    EXPECT_TRUE(gone.fetchAssetCollections(CollectionType::SmartAlbum, subtype::Any).isEmpty());
    lib.waitForIdle();
}

TEST(FolderPhotoLibrary, SavingAddsNewFilesAndNeverOverwrites)
{
    LibraryTree tree;
    libtest::writeFile(tree.path("a.jpg"), dated("2020:01:01 00:00:00"));
    // Files already holding the names the next saves would pick.
    const QDateTime now = QDateTime::currentDateTime();
    // Covers the current second and the two after it, so a save made within that time finds its
    // first choice of name taken.
    for (int s = 0; s < 3; ++s)
        libtest::writeFile(tree.path("IMG_" + now.addSecs(s).toString("yyyyMMdd_HHmmss").toLatin1() + ".jpg"),
                           "someone else's photo");
    const auto before = libtest::treeChecksums(tree.root());
    auto lib = tree.open();
    const QByteArray photo = libtest::jpeg(32, 24, Qt::magenta);

    const auto first = lib->createPhoto(photo);
    // The same bytes saved again, most likely within the same second, must still get a file and a
    // name of their own.
    const auto second = lib->createPhoto(photo);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_NE(first.localIdentifier, second.localIdentifier);
    EXPECT_TRUE(first.localIdentifier.startsWith("IMG_"));
    for (const auto& created : {first, second}) {
        QFile f(QFile::decodeName(tree.root()) + "/" + created.localIdentifier);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), photo);
    }
    auto after = libtest::treeChecksums(tree.root());
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().constData();
    // Exactly two more files, so no temporary file is left behind either.
    EXPECT_EQ(after.size(), before.size() + 2);
    // a.jpg and the two saves. The three name-blocking files hold plain text and are not listed as
    // photos.
    EXPECT_EQ(lib->fetchAssets(smart(*lib, subtype::SmartAlbumUserLibrary), newestImages()).count(), 3);

    // A change block: one photo with data, then one without.
    std::atomic<int> done {0};
    std::atomic<bool> ok {false};
    std::atomic<bool> onMain {true};
    lib->performChanges([&](PhotoChangeRequest& r) { r.creationRequestForAsset().addPhotoResource(photo); },
                        [&](bool success, const QString&) {
                            ok = success;
                            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
                            ++done;
                        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done == 1; }));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(onMain);
    QString error;
    lib->performChanges([&](PhotoChangeRequest& r) { r.creationRequestForAsset(); },
                        [&](bool success, const QString& e) {
                            ok = success;
                            error = e;
                            // Raised last, because the test reads ok and error, which is an
                            // ordinary string, once it has seen the count change.
                            ++done;
                        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done == 2; }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, qtTrId("photos_error_no_image_data"));
    lib->waitForIdle();
}

TEST(FolderPhotoLibrary, SavingIsRefusedClearlyWithoutAccessOrWritableFolder)
{
    LibraryTree tree;
    libtest::writeFile(tree.path("a.jpg"), dated("2020:01:01 00:00:00"));
    const auto before = libtest::treeChecksums(tree.root());
    const QByteArray photo = libtest::jpeg(16, 16);
    {
        auto denied = tree.open(false, 2);
        const auto r = denied->createPhoto(photo);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, qtTrId("photos_error_access_denied"));
    }
    {
        auto lib = tree.open(false, 3);
        // Runs the scan while the folder still has its normal rights, so the failure that follows
        // belongs to the save alone.
        lib->fetchAssets(smart(*lib, subtype::SmartAlbumUserLibrary), std::nullopt);
        ::chmod(tree.root().constData(), 0555);  // read-only for its owner; nobody could not write anyway
        libtest::Unprivileged unprivileged;
        ASSERT_TRUE(unprivileged.ok());
        const auto r = lib->createPhoto(photo);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QFile::decodeName(tree.root()))) << r.error.toStdString();
        lib->waitForIdle();
    }
    ::chmod(tree.root().constData(), 0755);
    EXPECT_EQ(libtest::treeChecksums(tree.root()), before);  // no stray or partial file

    // Under limited access a saved photo joins the chosen set.
    tree.setDecision(4, {"a.jpg"});
    photos::FolderPhotoLibrary limited(tree.config());
    const auto saved = limited.createPhoto(photo);
    ASSERT_TRUE(saved.ok);
    EXPECT_TRUE(limited.limitedIdentifiers().contains(saved.localIdentifier));
    EXPECT_EQ(limited.fetchAssets(smart(limited, subtype::SmartAlbumUserLibrary), std::nullopt).count(), 2);
    // A second library on the same settings shows that the enlarged selection was stored and not
    // just held in memory.
    photos::FolderPhotoLibrary reopened(tree.config());
    EXPECT_TRUE(reopened.limitedIdentifiers().contains(saved.localIdentifier));
    limited.waitForIdle();
}

TEST(FolderPhotoLibrary, PromptAndStandardConfiguration)
{
    struct Case {
        // The object name of the button, used to find it because its label is translated text.
        const char* button;
        PhotoAccessPrompt::Choice choice;
    };
    for (const Case& c : {Case{"allowAll", PhotoAccessPrompt::Choice::AllowAll},
                          Case{"selectPhotos", PhotoAccessPrompt::Choice::SelectPhotos},
                          Case{"dontAllow", PhotoAccessPrompt::Choice::DontAllow}}) {
        PhotoAccessPrompt prompt(QStringLiteral("/home/someone/Pictures"));
        auto* button = prompt.findChild<QPushButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_FALSE(button->text().isEmpty());
        button->click();
        EXPECT_EQ(prompt.choice(), c.choice);
        // Refusing access also ends the dialog as accepted, since it is an answer. Only closing
        // the dialog counts as a rejection, and that leaves the choice undecided.
        EXPECT_EQ(prompt.result(), QDialog::Accepted);
    }
    PhotoAccessPrompt closed(QStringLiteral("/x"));
    closed.reject();
    EXPECT_EQ(closed.choice(), PhotoAccessPrompt::Choice::Undecided);

    // --library wins over the stored setting, which wins over XDG Pictures;
    // caches follow the XDG cache folder (the test one here, never ~/.cache).
    QSettings().remove(QLatin1String(FolderPhotoLibrary::kRootSetting));
    // The trailing slash is removed, so both ways of writing a folder give the same root.
    EXPECT_EQ(FolderPhotoLibrary::Config::standard({"quillmo", "--library", "/srv/photos/"}).root, "/srv/photos");
    EXPECT_EQ(FolderPhotoLibrary::Config::standard({"quillmo", "--library=/srv/other"}).root, "/srv/other");
    EXPECT_EQ(FolderPhotoLibrary::Config::standard({}).root,
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));
    QSettings().setValue(QLatin1String(FolderPhotoLibrary::kRootSetting), "/srv/stored");
    const auto stored = FolderPhotoLibrary::Config::standard({});
    EXPECT_EQ(stored.root, "/srv/stored");
    EXPECT_EQ(FolderPhotoLibrary::Config::standard({"quillmo", "--library", "/srv/photos"}).root, "/srv/photos");
    // Clears the stored folder so that a later test doesn't start with it.
    QSettings().remove(QLatin1String(FolderPhotoLibrary::kRootSetting));
    EXPECT_EQ(stored.thumbnailRoot,
              QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/thumbnails");
    EXPECT_NE(stored.thumbnailRoot, QDir::homePath() + "/.cache/thumbnails");
    // The index path depends on the root, so two libraries don't mix their entries in one file.
    EXPECT_NE(stored.indexPath, FolderPhotoLibrary::Config::standard({"q", "--library", "/srv/photos"}).indexPath);
}
