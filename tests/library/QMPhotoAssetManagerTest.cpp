// The asset manager's decisions against a scripted fake library (camera-roll
// choice, the record cap, the size rule, result handling, the download path,
// the threads answers arrive on), then end to end on a real folder.
#include "LibraryTestSupport.h"
#include "support/TestSupport.h"

#include "library/QMPhotoAssetManager.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

using namespace photos;

namespace {

// Call this inside a callback to record the thread the callback runs on; asking after the wait
// would only describe the test's own thread.
bool isMain()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The index becomes part of the identifier, so a test can tell from a record which position it had
// in the list.
PhotoAsset asset(int i, int w = 4000, int h = 3000)
{
    PhotoAsset a;
    a.localIdentifier = QStringLiteral("a%1.jpg").arg(i);
    a.mediaType = MediaType::Image;
    a.pixelWidth = w;
    a.pixelHeight = h;
    return a;
}

QList<PhotoAsset> assets(int n)
{
    QList<PhotoAsset> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(asset(i));
    return out;
}

// The identifier doubles as the title, which lets tests compare an album's name with the id of the
// collection it came from.
PhotoAssetCollection collection(const QString& id, qint64 sub, qint64 estimate)
{
    PhotoAssetCollection c;
    c.localIdentifier = id;
    c.type = CollectionType::SmartAlbum;
    c.subtype = sub;
    c.estimatedAssetCount = estimate;
    c.localizedTitle = id;
    return c;
}

// Tests fill the public fields first and then drive the manager. Calls are logged in the counters,
// fetches and the last... fields. Authorization answers arrive on pool threads and image answers
// through the main event loop, so the manager has to cope with both. Nothing here checks that a
// call was allowed; the tests do that from the log.
class FakeLibrary : public PhotoLibrary {
public:
    AuthorizationStatus status = AuthorizationStatus::Authorized;  // read-write level
    // What a request delivers. Delivering it does not change status, so a test with an
    // undetermined status shows that the manager acts on the answer itself.
    AuthorizationStatus answer = AuthorizationStatus::Authorized;
    std::atomic<int> plainRequests {0};
    std::atomic<int> levelRequests {0};
    QList<PhotoAssetCollection> smartAlbums;
    // Keyed by collection identifier; a collection without an entry fetches as empty.
    QHash<QString, QList<PhotoAsset>> content;
    // One entry per fetchAssets() call, in call order, with the options exactly as passed. It has
    // no lock, so read it only after the manager has answered.
    QList<std::pair<QString, std::optional<PhotoFetchOptions>>> fetches;
    QList<std::pair<QImage, QVariantMap>> script;  // what each image request delivers
    QSize lastTarget;
    ContentMode lastMode = ContentMode::AspectFit;
    PhotoImageRequestOptions lastImageOptions;
    QByteArray data;
    QVariantMap dataInfo;
    std::atomic<int> dataRequests {0};
    PhotoImageRequestOptions lastDataOptions;

    AuthorizationStatus authorizationStatus() const override
    {
        // The query without a level cannot express limited access and reports it as Authorized.
        // Only the overload with a level shows Limited.
        return status == AuthorizationStatus::Limited ? AuthorizationStatus::Authorized : status;
    }
    AuthorizationStatus authorizationStatus(AccessLevel) const override { return status; }
    void requestAuthorization(AuthorizationHandler handler) override
    {
        ++plainRequests;
        const auto a = answer == AuthorizationStatus::Limited ? AuthorizationStatus::Authorized : answer;
        // The handler runs on a pool thread on purpose: a manager that passed the answer straight
        // on would fail the main-thread checks.
        QThreadPool::globalInstance()->start([handler, a] { handler(a); });
    }
    void requestAuthorization(AccessLevel, AuthorizationHandler handler) override
    {
        ++levelRequests;
        const auto a = answer;
        QThreadPool::globalInstance()->start([handler, a] { handler(a); });
    }
    void presentLimitedLibraryPicker(QWidget*) override {}
    QList<PhotoAssetCollection> fetchAssetCollections(CollectionType, qint64) override { return smartAlbums; }
    QList<PhotoAssetCollection> fetchTopLevelUserCollections() override { return {}; }
    // Only the fetch limit is applied; the media type and sort order are recorded but have no
    // effect. A limit of 0 means no limit, so 50000 assets come back whole with 0 and as 40000
    // with a limit of 40000.
    PhotoFetchResult fetchAssets(const PhotoAssetCollection& c, const std::optional<PhotoFetchOptions>& o) override
    {
        fetches.append({c.localIdentifier, o});
        QList<PhotoAsset> list = content.value(c.localIdentifier);
        if (o && o->fetchLimit > 0 && list.size() > o->fetchLimit)
            list.resize(o->fetchLimit);
        return PhotoFetchResult(list, c, o.value_or(PhotoFetchOptions()));
    }
    qint32 requestImage(const PhotoAsset&, QSize target, ContentMode mode, const PhotoImageRequestOptions& options,
                        ImageHandler handler) override
    {
        lastTarget = target;
        lastMode = mode;
        lastImageOptions = options;
        // Each delivery is queued, so the request id is returned before any handler runs, and the
        // images arrive in script order. The captures are copies, so a test may replace script
        // before the events are handled.
        for (const auto& [image, info] : script)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handler, image = image, info = info] { handler(image, info); },
                                      Qt::QueuedConnection);
        return 77;
    }
    qint32 requestImageData(const PhotoAsset&, const PhotoImageRequestOptions& options, DataHandler handler) override
    {
        ++dataRequests;
        lastDataOptions = options;
        // Copied before the job starts, so the pool thread does not read members that the test may
        // be changing.
        const QByteArray d = data;
        const QVariantMap i = dataInfo;
        // Progress from a platform thread, then the data on the main thread.
        QThreadPool::globalInstance()->start([options, handler, d, i] {
            bool stop = false;
            // Called before the data is posted, so progress precedes the data. The fake ignores
            // stop and delivers the data whatever the handler sets.
            if (options.progressHandler)
                options.progressHandler(0.5, QString(), stop, {{QStringLiteral("step"), 1}});
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handler, d, i] { handler(d, i); }, Qt::QueuedConnection);
        });
        return 78;
    }
    void performChanges(ChangeBlock, ChangeCompletion) override {}
    void registerChangeObserver(PhotoLibraryChangeObserver*) override {}
    void unregisterChangeObserver(PhotoLibraryChangeObserver*) override {}
};

QVariantMap infoOf(bool cancelled, bool inCloud, bool degraded = false)
{
    return {{info::Cancelled, cancelled}, {info::InCloud, inCloud}, {info::Degraded, degraded}};
}

QImage solid(int w, int h)
{
    return testsupport::solidImage(w, h, Qt::green);
}

}  // namespace

TEST(QMPhotoAssetManagerRules, SizeRuleInSinglePrecision)
{
    struct Case {
        int w, h;
        float width;
        QSize expected;
    };
    // Between the two bounds the height is width divided by aspect: 4000x3000 has aspect 1.333,
    // and 200 / 1.333 = 150. Above 1.8 the width is first multiplied by the aspect: 200 * 4 = 800,
    // then 800 / 4 = 200. Below 0.2 it is first halved: 100 / 0.1 = 1000. Fractions are dropped,
    // so 252.5 gives 252 and 200 / 1.8 gives 111.
    const Case cases[] = {
        {4000, 3000, 200, {200, 150}},
        {1000, 4000, 200, {200, 800}},
        {4000, 1000, 200, {800, 200}},   // aspect 4: the width becomes the height
        {500, 5000, 200, {100, 1000}},   // aspect 0.1: halved
        {1800, 1000, 200, {200, 111}},   // exactly 1.8: not widened
        {1000, 5000, 200, {200, 1000}},  // exactly 0.2: not halved
        {3000, 3000, 252.5f, {252, 252}},
        {0, 3000, 200, {200, 200}},      // no pixel size: a square of the width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 @%3").arg(c.w).arg(c.h).arg(c.width).toStdString());
        EXPECT_EQ(QMPhotoAssetManager::targetSize(c.w, c.h, c.width), c.expected);
    }
}

TEST(QMPhotoAssetManagerRules, ResultHandlingTable)
{
    using A = QMPhotoAssetManager::ResultAction;
    struct Case {
        bool image, cancelled, inCloud, network;
        A action;
    };
    // An image is delivered unless the request was cancelled, and a cancelled image does not lead
    // to a download even if it is in the cloud. Without an image, the cloud flag and network
    // permission together lead to a download, and there a cancellation does not matter.
    const Case cases[] = {
        {true, false, false, false, A::Deliver},  {true, false, true, true, A::Deliver},
        {true, true, false, true, A::Nothing},    {true, true, true, true, A::Nothing},
        {false, false, true, true, A::Download},  {false, true, true, true, A::Download},
        {false, false, true, false, A::Nothing},  {false, false, false, true, A::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image << c.cancelled << c.inCloud << c.network);
        EXPECT_EQ(QMPhotoAssetManager::resultAction(c.image, infoOf(c.cancelled, c.inCloud), c.network), c.action);
    }
    EXPECT_EQ(QMPhotoAssetManager::resultAction(true, {}, false), A::Deliver);  // absent keys read as false
}

TEST(QMPhotoAssetManagerRules, CameraRollChoiceAndRecordCap)
{
    // No choice turns into an empty string, so one comparison covers both outcomes.
    const auto choose = [](QList<PhotoAssetCollection> list) {
        const auto c = QMPhotoAssetManager::chooseCameraRoll(list);
        return c ? c->localIdentifier : QString();
    };
    // The first entry with subtype 209 and a non-zero estimate wins. "second" has more assets but
    // comes later, so list order decides and not size.
    EXPECT_EQ(choose({collection("hidden", 205, 5), collection("empty", 209, 0), collection("roll", 209, 3),
                      collection("second", 209, 9)}),
              "roll");
    EXPECT_EQ(choose({collection("unknown", 209, kNotFound)}), "unknown");  // the not-found marker is large
    EXPECT_EQ(choose({collection("deleted", 1000000201, 4), collection("empty", 209, 0)}), QString());

    QMPhotoAssetManager manager(std::make_shared<FakeLibrary>());
    // The cap lies at 40002 records: 40002 assets all get one, while 40003 and 50000 both stop at
    // 40002.
    for (const auto& [n, records] : {std::pair{0, 0}, {1, 1}, {40000, 40000}, {40001, 40001}, {40002, 40002},
                                     {40003, 40002}, {50000, 40002}}) {
        const auto models = manager.getAssets(PhotoFetchResult(assets(n), std::nullopt, {}));
        EXPECT_EQ(models.size(), records) << n;
        if (!models.isEmpty()) {
            // Shows that the leading assets are kept in order: for 40003 assets the last record is
            // a40001.jpg.
            EXPECT_EQ(models.last()->asset->localIdentifier, QStringLiteral("a%1.jpg").arg(records - 1));
            EXPECT_EQ(models.last()->type, QMAssertMediaType::photo);
            // A new record has no selection state at all, which is different from being
            // unselected.
            EXPECT_FALSE(models.last()->isSelected.has_value());
        }
    }
    const PhotoFetchOptions roll = QMPhotoAssetManager::cameraRollFetchOptions();
    EXPECT_EQ(roll.mediaType, MediaType::Image);
    EXPECT_EQ(roll.sortDescriptors, (QList<PhotoSortDescriptor>{{"creationDate", false}}));
    // The fetch limit is below the record cap, so a camera roll fetched with these options is not
    // trimmed a second time.
    EXPECT_EQ(roll.fetchLimit, 40000);
    EXPECT_EQ(QMPhotoAssetManager::albumFetchOptions().fetchLimit, 0);
}

TEST(QMPhotoAssetManager, FindsTheCameraRollOnAWorkerAndAnswersOnTheMainThread)
{
    auto fake = std::make_shared<FakeLibrary>();
    fake->smartAlbums = {collection("hidden", 205, 5), collection("empty", 209, 0), collection("roll", 209, 3),
                         collection("second", 209, 9)};
    // More assets than the fetch limit, so the count below shows that the options really reached
    // the library.
    fake->content.insert("roll", assets(50000));
    QMPhotoAssetManager manager(fake);
    QMAlbumRef album;
    int calls = 0;
    bool onMain = false;
    manager.getCameraRollAlbum([&](QMAlbumRef a) {
        album = a;
        onMain = isMain();
        ++calls;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 1; }));
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(album);
    EXPECT_EQ(album->name, QString("roll"));
    EXPECT_EQ(album->count, 40000);  // the fetch limit keeps the camera roll under the cap
    EXPECT_EQ(album->models->size(), 40000);
    EXPECT_EQ(album->isCameraRoll, true);
    EXPECT_EQ(album->collection->localIdentifier, "roll");
    EXPECT_EQ(album->options, QMPhotoAssetManager::cameraRollFetchOptions());
    ASSERT_EQ(fake->fetches.size(), 1);  // the walk stopped at the first match
    EXPECT_EQ(fake->fetches[0].first, "roll");
    EXPECT_EQ(fake->fetches[0].second, QMPhotoAssetManager::cameraRollFetchOptions());

    // Without a usable collection the callback still has to come, with a null album. The variable
    // still holds the first album at this point, so a null afterwards can only come from the
    // second answer.
    fake->smartAlbums = {collection("empty", 209, 0)};
    calls = 0;
    manager.getCameraRollAlbum([&](QMAlbumRef a) {
        album = a;
        ++calls;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 1; }));
    EXPECT_FALSE(album);
}

TEST(QMPhotoAssetManager, LoadCameraRollFollowsTheAccessStatus)
{
    struct Case {
        AuthorizationStatus status, answer;
        bool album;
        bool synchronous;  // answered before loadCameraRollAlbum returns
        int plainRequests;
    };
    // Authorized and limited access go straight to the fetch without a request. Restricted and
    // denied access answer with null before the call returns. An undetermined status leads to
    // exactly one request, and its answer decides; a limited answer counts as authorized because
    // the plain request reports it that way.
    const Case cases[] = {
        {AuthorizationStatus::Authorized, AuthorizationStatus::Authorized, true, false, 0},
        {AuthorizationStatus::Limited, AuthorizationStatus::Limited, true, false, 0},
        {AuthorizationStatus::Restricted, AuthorizationStatus::Authorized, false, true, 0},
        {AuthorizationStatus::Denied, AuthorizationStatus::Authorized, false, true, 0},
        {AuthorizationStatus::NotDetermined, AuthorizationStatus::Authorized, true, false, 1},
        {AuthorizationStatus::NotDetermined, AuthorizationStatus::Limited, true, false, 1},
        {AuthorizationStatus::NotDetermined, AuthorizationStatus::Denied, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.status) << "->" << int(c.answer));
        auto fake = std::make_shared<FakeLibrary>();
        fake->status = c.status;
        fake->answer = c.answer;
        fake->smartAlbums = {collection("roll", 209, 2)};
        fake->content.insert("roll", assets(2));
        QMPhotoAssetManager manager(fake);
        int calls = 0;
        bool onMain = false;
        QMAlbumRef album;
        manager.loadCameraRollAlbum([&](QMAlbumRef a) {
            album = a;
            onMain = isMain();
            ++calls;
        });
        // Checked before the event loop runs again, so an answer queued to the main thread cannot
        // be counted yet.
        EXPECT_EQ(calls == 1, c.synchronous);
        ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 1; }));
        EXPECT_TRUE(onMain);
        EXPECT_EQ(bool(album), c.album);
        EXPECT_EQ(fake->plainRequests, c.plainRequests);
        // Loading the camera roll must use the request without a level; the one with a level
        // belongs to requestPhotoAccess(), tested below.
        EXPECT_EQ(fake->levelRequests, 0);
        // One more round of events would bring out a second answer for the same call.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
    }

    auto fake = std::make_shared<FakeLibrary>();
    fake->answer = AuthorizationStatus::Limited;
    // -1 marks "no answer yet", since the wait below ends at any status from 0 up.
    int status = -1;
    bool onMain = false;
    // The manager is a temporary that is gone at the end of this statement, before the main thread
    // handles the answer. The callback must arrive all the same.
    QMPhotoAssetManager(fake).requestPhotoAccess([&](int s) {
        status = s;
        onMain = isMain();
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return status >= 0; }));
    EXPECT_EQ(status, 4);  // the read-write request reports limited access as such
    EXPECT_TRUE(onMain);
    EXPECT_EQ(fake->levelRequests, 1);
}

TEST(QMPhotoAssetManager, RequestPhotoPassesImagesOnAndDownloadsWhenRemote)
{
    auto fake = std::make_shared<FakeLibrary>();
    QMPhotoAssetManager manager(fake);
    struct Got {
        QImage image;
        QVariantMap info;
        bool degraded;
        bool onMain;
    };
    QList<Got> got;
    auto completion = [&](const QImage& i, const QVariantMap& info, bool d) { got.append({i, info, d, isMain()}); };
    // Some steps below expect no answer, so there is no condition to wait for. An answer can take
    // several hops between the pool and the main thread, and each round handles the queued events
    // and then waits up to 50 ms for pool jobs, which may queue more. An idle pool returns at
    // once, so the rounds are short.
    auto settle = [] {
        for (int k = 0; k < 20; ++k) {
            QCoreApplication::processEvents();
            QThreadPool::globalInstance()->waitForDone(50);
        }
    };

    // A preview, the full image and a cancelled delivery, in that order.
    fake->script = {{solid(8, 6), infoOf(false, false, true)}, {solid(80, 60), infoOf(false, false, false)},
                    {solid(80, 60), infoOf(true, false, false)}};
    // The caller gets the library's own request id back, here the fake's fixed 77.
    EXPECT_EQ(manager.requestPhoto(asset(1, 4000, 1000), 200.f, true, completion, nullptr), 77);
    // Aspect 4 is above 1.8, so a width of 200 turns into 800x200.
    EXPECT_EQ(fake->lastTarget, QSize(800, 200));
    EXPECT_EQ(fake->lastMode, ContentMode::AspectFill);
    EXPECT_EQ(fake->lastImageOptions.resizeMode, ResizeMode::Fast);
    // The caller allowed the network, yet the first request stays local. Only the later data
    // request may download.
    EXPECT_FALSE(fake->lastImageOptions.networkAccessAllowed);
    settle();
    ASSERT_EQ(got.size(), 2);  // the cancelled one is dropped
    EXPECT_TRUE(got[0].degraded);
    EXPECT_FALSE(got[1].degraded);
    EXPECT_TRUE(got[1].onMain);
    EXPECT_EQ(fake->dataRequests, 0);

    // Remote: no image, in the cloud (even cancelled) -> full data, decoded upright.
    QImage stored(60, 20, QImage::Format_RGB32);
    stored.fill(Qt::red);
    // The pixels are stored as 60x20 with orientation 6, a quarter turn, so an upright decode must
    // swap the sides.
    fake->data = libtest::withExif(libtest::encode(stored, "jpg"), libtest::exifTiff(6));
    fake->dataInfo = {{QStringLiteral("source"), QStringLiteral("data")}};
    fake->script = {{QImage(), infoOf(true, true)}};
    got.clear();
    QList<std::tuple<double, QString, bool>> progress;
    manager.requestPhoto(asset(2), 100.f, true, completion, [&](double p, const QString& e, bool&, const QVariantMap&) {
        progress.append({p, e, isMain()});
    });
    settle();
    EXPECT_EQ(fake->dataRequests, 1);
    EXPECT_TRUE(fake->lastDataOptions.networkAccessAllowed);
    EXPECT_EQ(fake->lastDataOptions.resizeMode, ResizeMode::Fast);
    ASSERT_EQ(got.size(), 1);
    // The swapped sides show that the orientation was applied. At 60x20 the EXIF data would have
    // been ignored.
    EXPECT_EQ(got[0].image.size(), QSize(20, 60));
    EXPECT_FALSE(got[0].degraded);
    // The info comes from the data request; the cancelled and in-cloud flags of the failed image
    // request are not passed on.
    EXPECT_EQ(got[0].info, fake->dataInfo);
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(std::get<0>(progress[0]), 0.5);
    EXPECT_TRUE(std::get<1>(progress[0]).isEmpty());
    EXPECT_TRUE(std::get<2>(progress[0]));  // relayed to the main thread

    // No network allowed: nothing. Undecodable data: nothing.
    got.clear();
    // The script still delivers no image and the in-cloud flag, so the missing network permission
    // alone keeps the data count at 1.
    manager.requestPhoto(asset(3), 100.f, false, completion, nullptr);
    settle();
    EXPECT_EQ(fake->dataRequests, 1);
    // The download does take place, as the count of 2 shows, but bytes that do not decode must not
    // reach the completion, not even as a null image.
    fake->data = "not an image";
    manager.requestPhoto(asset(4), 100.f, true, completion, nullptr);
    settle();
    EXPECT_EQ(fake->dataRequests, 2);
    EXPECT_TRUE(got.isEmpty());
}

TEST(QMPhotoAssetManager, RefreshAlbumRefetchesWithTheAlbumsOptions)
{
    auto fake = std::make_shared<FakeLibrary>();
    QMPhotoAssetManager manager(fake);
    // A null album gives no value rather than an empty list, and the library is not asked.
    EXPECT_FALSE(manager.refreshAlbum(nullptr).has_value());
    EXPECT_TRUE(fake->fetches.isEmpty());

    const auto roll = collection("roll", 209, 3);
    fake->content.insert("roll", assets(3));
    const PhotoFetchOptions options = QMPhotoAssetManager::albumFetchOptions();
    // This fetch goes to the fake directly but is logged too, which is why the log is cleared
    // before the refresh.
    auto album = manager.makeAlbum(fake->fetchAssets(roll, options), roll, false, false, options);
    EXPECT_FALSE(album->models.has_value());  // built without records
    EXPECT_EQ(album->count, 3);
    EXPECT_EQ(album->isCameraRoll, false);
    // The album still holds the earlier result with three assets, so five can only come from a new
    // fetch.
    fake->content.insert("roll", assets(5));
    fake->fetches.clear();
    const auto models = manager.refreshAlbum(album);
    ASSERT_TRUE(models.has_value());
    EXPECT_EQ(models->size(), 5);
    // The refresh returns the records and also updates the album in place: count, result and
    // models all have to agree.
    EXPECT_EQ(album->count, 5);
    EXPECT_EQ(album->result->count(), 5);
    EXPECT_EQ(album->models->size(), 5);
    ASSERT_EQ(fake->fetches.size(), 1);
    // The refresh reuses the options stored in the album, so an album fetched without a limit
    // stays that way.
    EXPECT_EQ(fake->fetches[0].second, options);
}

TEST(QMPhotoAssetManager, WorksEndToEndOnARealFolder)
{
    // Declared first and so destroyed last: the library is gone before its folder is removed.
    libtest::LibraryTree tree;
    // Each file differs in width and year: p0 is 300 wide and from 2010, p5 is 305 wide and from
    // 2015. The order by date therefore shows in the names.
    for (int i = 0; i < 6; ++i)
        libtest::writeFile(tree.path("Album/p" + QByteArray::number(i) + ".jpg"),
                           libtest::jpeg(300 + i, 200, Qt::darkCyan, 1, "201" + QByteArray::number(i) + ":05:05 10:00:00"));
    // A photo in a hidden folder and a video. Neither may appear in the album, which must count 6.
    libtest::writeFile(tree.path(".secret/h.jpg"), libtest::jpeg(10, 10));
    libtest::writeFile(tree.path("movie.mp4"), "video bytes");
    // Taken before the library opens, so its first scan is covered by the comparison at the end as
    // well.
    const auto before = libtest::treeChecksums(tree.root());
    auto lib = std::shared_ptr<FolderPhotoLibrary>(tree.open());
    QMPhotoAssetManager manager(lib);
    QMAlbumRef album;
    bool answered = false;
    manager.loadCameraRollAlbum([&](QMAlbumRef a) {
        album = a;
        answered = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }));
    ASSERT_TRUE(album);
    EXPECT_EQ(album->name, qtTrId("photos_album_recents"));
    EXPECT_EQ(album->count, 6);
    ASSERT_EQ(album->models->size(), 6);
    EXPECT_EQ(album->models->first()->asset->localIdentifier, "Album/p5.jpg");  // newest first
    EXPECT_EQ(album->models->last()->asset->localIdentifier, "Album/p0.jpg");

    QImage final;
    manager.requestPhoto(*album->models->first()->asset, 120.f, true,
                         [&](const QImage& img, const QVariantMap&, bool degraded) {
                             // Previews may arrive before the full image, so only a result that is
                             // not degraded ends the wait.
                             if (!degraded)
                                 final = img;
                         },
                         nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !final.isNull(); }));
    // The image has to fill the target and may be larger, hence lower bounds. The newest photo is
    // 305x200, and 120 / 1.525 = 78.7, cut to 78.
    EXPECT_GE(final.width(), 120);
    EXPECT_GE(final.height(), 78);  // 120 / (305 / 200)
    // Background work has to finish first, or a late write would escape the comparison. Comparing
    // whole maps also catches files that were added or removed.
    lib->waitForIdle();
    EXPECT_EQ(libtest::treeChecksums(tree.root()), before);
}
