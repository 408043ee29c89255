/*
 * Presents a folder tree as a photo library: a scan makes a snapshot, fetches filter and sort it
 * by the stored access decision, and image requests are answered from cached thumbnails or a fresh
 * decode. Authorization, scans with notifications, and image work each have their own thread pool.
 * m_stateMutex guards the decision, snapshot, statistics and observer list for brief copies;
 * m_scanMutex serialises scans and is taken before it. File events restart a timer whose rescan
 * publishes a changed snapshot and then tells the observers.
 */
#include "platform/photos/FolderPhotoLibrary.h"

#include "engine/Log.h"
#include "platform/photos/ImageDecoder.h"
#include "platform/photos/LibraryPaths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace photos {

// Config::standard() reads this from the application's default QSettings, not from settingsPath,
// because the root is needed while the Config is still being built.
const char* const FolderPhotoLibrary::kRootSetting = "photos/libraryRoot";

namespace {

// Holds the AuthorizationStatus as an integer; the constructor accepts 2, 3 and 4 and treats other
// values as not yet decided.
const QString kDecisionKey = QStringLiteral("photos/authorization");
const QString kLimitedKey = QStringLiteral("photos/limitedSelection");
constexpr int kMaxWatchedFolders = 4096;

// Queues fn on the application's thread and returns at once, so results reach their handlers from
// the event loop. Without an application there is no loop, and fn runs right here on the calling
// thread.
void postToMain(std::function<void()> fn)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    else
        fn();
}

// Runs fn on the main thread and waits for its answer; fallback when there is
// no application to run it.
template <typename T>
T runOnMain(const std::function<T()>& fn, T fallback)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return fallback;
    // A blocking queued call to one's own thread would deadlock, so on the main thread fn is
    // called directly.
    if (QThread::currentThread() == app->thread())
        return fn();
    T result = fallback;
    // Capturing result and fn by reference works because this thread stays blocked until the call
    // has finished.
    QMetaObject::invokeMethod(app, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
    return result;
}

// A localised text with details filled in; a text without places for them
// (an untranslated key) gets them appended, so the details are never lost.
QString withDetails(const QString& text, const QStringList& details)
{
    // Each arg() fills the lowest-numbered place left, so two details go to %1 and %2 in order. A
    // text without %1 becomes "text: first: second".
    if (text.contains(QLatin1String("%1"))) {
        QString out = text;
        for (const QString& d : details)
            out = out.arg(d);
        return out;
    }
    return text + QStringLiteral(": ") + details.join(QStringLiteral(": "));
}

// File dialogs are widgets and need a QApplication; a plain QCoreApplication, as in a command-line
// run, does not qualify.
bool isDialogCapable()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Undecided is not stored by requestAuthorization(), so a later request, made with a display, asks
// again.
PhotoAccessPrompt::Choice defaultPrompt(const QString& root)
{
    if (!isDialogCapable()) {
        qmLog(QStringLiteral("Photo access cannot be asked without a display; the decision stays open."));
        return PhotoAccessPrompt::Choice::Undecided;
    }
    return PhotoAccessPrompt::ask(root);
}

// An empty list means either a cancelled dialog or no display. Callers treat it differently: a
// first selection is stored as empty, while extending an existing one changes nothing.
QStringList defaultPicker(const QString& root, QWidget* parent)
{
    if (!isDialogCapable())
        return {};
    //% "Select photos"
    return QFileDialog::getOpenFileNames(parent, qtTrId("photos_picker_title"), root,
                                         QStringLiteral("Images (*.jpg *.jpeg *.jpe *.png *.webp *.tif *.tiff *.bmp *.gif"
                                                        " *.JPG *.JPEG *.PNG *.WEBP *.TIF *.TIFF *.BMP *.GIF)"));
}

// The membership rule behind both album contents and counts. A trashed photo belongs to Recently
// Deleted alone, even if it is also hidden; a visible one in the Screenshots folder is in Recents
// and in Screenshots.
bool memberOf(const LibrarySnapshot::Item& item, const PhotoAssetCollection& c)
{
    const PhotoAsset& a = item.asset;
    if (c.type == CollectionType::SmartAlbum) {
        switch (c.subtype) {
        case subtype::SmartAlbumUserLibrary: return !a.hidden && !a.trashed;
        case subtype::SmartAlbumAllHidden: return a.hidden && !a.trashed;
        case subtype::SmartAlbumScreenshots: return !a.hidden && !a.trashed && item.topFolder == QLatin1String("Screenshots");
        case subtype::SmartAlbumRecentlyDeleted: return a.trashed;
        default: return false;
        }
    }
    if (c.type == CollectionType::Album && c.subtype == subtype::AlbumRegular)
        return !a.hidden && !a.trashed && item.topFolder == c.folder;
    return false;
}

// A status other than Authorized or Limited permits nothing, so Restricted and NotDetermined act
// like Denied here.
bool permitted(const PhotoAsset& asset, AuthorizationStatus status, const QSet<QString>& limited)
{
    if (status == AuthorizationStatus::Authorized)
        return true;
    return status == AuthorizationStatus::Limited && limited.contains(asset.localIdentifier);
}

enum class SortKey { Unknown, CreationDate, ModificationDate, PixelWidth, PixelHeight, LocalIdentifier };

// Matches the name exactly, including case. query() translates each descriptor once, which spares
// the comparator string tests on every pair.
SortKey sortKeyFor(const QString& key)
{
    if (key == QLatin1String("creationDate")) return SortKey::CreationDate;
    if (key == QLatin1String("modificationDate")) return SortKey::ModificationDate;
    if (key == QLatin1String("pixelWidth")) return SortKey::PixelWidth;
    if (key == QLatin1String("pixelHeight")) return SortKey::PixelHeight;
    if (key == QLatin1String("localIdentifier")) return SortKey::LocalIdentifier;
    return SortKey::Unknown;
}

// -1, 0 or 1 as a orders before, with or after b on the key.
int compareOn(SortKey key, const PhotoAsset& a, const PhotoAsset& b)
{
    // Compares instead of subtracting, so widely separated values cannot overflow.
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (key) {
    case SortKey::CreationDate: return cmp(a.creationDate.toMSecsSinceEpoch(), b.creationDate.toMSecsSinceEpoch());
    case SortKey::ModificationDate: return cmp(a.modificationDate.toMSecsSinceEpoch(), b.modificationDate.toMSecsSinceEpoch());
    case SortKey::PixelWidth: return cmp(a.pixelWidth, b.pixelWidth);
    case SortKey::PixelHeight: return cmp(a.pixelHeight, b.pixelHeight);
    // QString::compare() promises just a sign, not exactly -1 or 1, so callers must test order < 0
    // or order > 0.
    case SortKey::LocalIdentifier: return a.localIdentifier.compare(b.localIdentifier);
    case SortKey::Unknown: return 0;
    }
    return 0;
}

// Smallest size of the original's aspect that covers (fill) or fits in
// (fit) the target, never larger than the original; the original's size when
// no target is given.
QSize neededSize(int w, int h, QSize target, ContentMode mode)
{
    // Needs positive w and h, which serveImage() checks before calling: they are divisors here and
    // upper limits of the clamps below.
    if (target.width() <= 0 || target.height() <= 0)
        return {w, h};
    const double sx = double(target.width()) / w;
    const double sy = double(target.height()) / h;
    const double scale = std::min(1.0, mode == ContentMode::AspectFill ? std::max(sx, sy) : std::min(sx, sy));
    // A 4000 x 3000 photo for a 200 x 200 target gets scale 0.0667 and 267 x 200 when filling, or
    // 0.05 and 200 x 150 when fitting. The 1e-9 keeps rounding noise just above 200 from being
    // raised to 201.
    return {std::clamp(int(std::ceil(w * scale - 1e-9)), 1, w), std::clamp(int(std::ceil(h * scale - 1e-9)), 1, h)};
}

// A null image measures 0 x 0 and would pass for a need of 1 x 1, so callers test isNull() first.
bool covers(const QImage& image, QSize need)
{
    // One pixel of slack: the cached sizes are rounded, and a close larger
    // image is what the fast resize mode promises.
    return image.width() >= need.width() - 1 && image.height() >= need.height() - 1;
}

}  // namespace

// The root comes from the command line, then the saved setting, then the user's Pictures folder.
// When the option is given several times the last one counts, and a trailing "--library" without a
// value is ignored.
FolderPhotoLibrary::Config FolderPhotoLibrary::Config::standard(const QStringList& arguments)
{
    Config c;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--library") && i + 1 < arguments.size())
            c.root = arguments[i + 1];
        else if (arguments[i].startsWith(QLatin1String("--library=")))
            c.root = arguments[i].mid(10);
    }
    if (c.root.isEmpty())
        c.root = QSettings().value(QLatin1String(kRootSetting)).toString();
    if (c.root.isEmpty())
        c.root = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Normalised before hashing, so "/p/lib/" and "/p/./lib" lead to the same index file.
    c.root = QDir::cleanPath(QDir(c.root).absolutePath());
    // Gives each root its own index file. The first 16 hex digits keep 64 bits of the hash, plenty
    // to tell folders apart.
    const QByteArray rootHash = QCryptographicHash::hash(c.root.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    c.indexPath = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
        + QStringLiteral("/library-index-") + QString::fromLatin1(rootHash) + QStringLiteral(".sqlite");
    // The generic locations are not specific to the application, so thumbnails and trash are the
    // ones the desktop shares between programs.
    c.thumbnailRoot = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
    c.trashRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    return c;
}

FolderPhotoLibrary::FolderPhotoLibrary(Config config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_thumbnails(m_config.thumbnailRoot)
    , m_rescanTimer(this)
{
    if (!m_config.prompt)
        m_config.prompt = defaultPrompt;
    if (!m_config.picker)
        m_config.picker = defaultPicker;
    // Repeated for a Config that was filled in by hand: identifiersForPaths() compares against
    // this path plus a slash, so it must be absolute and have no trailing slash.
    m_config.root = QDir::cleanPath(QDir(m_config.root).absolutePath());
    // The scanner and faccessat() take file names as bytes, so the roots are encoded once here.
    m_scanSettings.root = QFile::encodeName(m_config.root);
    m_scanSettings.trashRoot = QFile::encodeName(m_config.trashRoot);
    m_scanSettings.indexPath = m_config.indexPath;
    m_imagePool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    // One thread makes the jobs run in the order they were queued, so observers hear of changes in
    // sequence and a change block does not overlap a timed rescan.
    m_workPool.setMaxThreadCount(1);
    // With one thread, a second request waits for the first and then finds its decision, instead
    // of showing a second prompt.
    m_authPool.setMaxThreadCount(1);

    const auto s = settings();
    const int stored = s->value(kDecisionKey, 0).toInt();
    // Only stored decisions are restored. Restricted is worked out afresh in access(), and an
    // absent or damaged value leads to asking the user.
    switch (stored) {
    case 2: case 3: case 4: m_access.status = static_cast<AuthorizationStatus>(stored); break;
    default: m_access.status = AuthorizationStatus::NotDetermined; break;
    }
    const QStringList limited = s->value(kLimitedKey).toStringList();
    m_access.limited = QSet<QString>(limited.begin(), limited.end());

    // Timer and watcher are children of the library, so the moveToThread() below takes them along;
    // a timer has to be started on the thread it lives in.
    m_rescanTimer.setSingleShot(true);
    m_rescanTimer.setInterval(m_config.rescanDelayMs);
    // The timeout arrives on the library's thread, and the scan is passed to the work pool so that
    // the interface does not wait for the disk.
    connect(&m_rescanTimer, &QTimer::timeout, this, [this] { m_workPool.start([this] { rescan(); }); });
    if (m_config.watch) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderPhotoLibrary::onFileEvent);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &FolderPhotoLibrary::onFileEvent);
    }
    // Watching needs an event loop: the library lives on the main thread even
    // when it is first made on a worker.
    if (QCoreApplication* app = QCoreApplication::instance(); app && !parent && thread() != app->thread())
        moveToThread(app->thread());
}

// Jobs capture this, so the pools must be empty before the members go. The authorization pool is
// drained first because storing a decision queues a notification on the work pool.
FolderPhotoLibrary::~FolderPhotoLibrary()
{
    m_rescanTimer.stop();
    m_authPool.waitForDone();
    m_workPool.waitForDone();
    m_imagePool.waitForDone();
}

// Each caller gets an object of its own: settings are used from the pools as well as from calling
// threads, and one QSettings object must not be shared between threads.
std::unique_ptr<QSettings> FolderPhotoLibrary::settings() const
{
    if (m_config.settingsPath.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(m_config.settingsPath, QSettings::IniFormat);
}

// ---- access ---------------------------------------------------------------

FolderPhotoLibrary::Access FolderPhotoLibrary::access() const
{
    Access a;
    {
        // Copies under the lock and touches the file system after releasing it, so a slow disk
        // does not hold up other users of the state.
        QMutexLocker lock(&m_stateMutex);
        a = m_access;
    }
    // Listing a folder needs read permission and entering it needs execute. If either is missing
    // the copy says Restricted, but m_access keeps the decision, which applies again once the
    // folder is back, for instance on a remounted drive.
    if (::faccessat(AT_FDCWD, m_scanSettings.root.constData(), R_OK | X_OK, AT_EACCESS) != 0)
        a.status = AuthorizationStatus::Restricted;
    return a;
}

AuthorizationStatus FolderPhotoLibrary::authorizationStatus() const
{
    // Callers that do not pass a level are told Authorized for a limited selection; fetches and
    // image requests still apply the restriction.
    const AuthorizationStatus s = access().status;
    return s == AuthorizationStatus::Limited ? AuthorizationStatus::Authorized : s;
}

AuthorizationStatus FolderPhotoLibrary::authorizationStatus(AccessLevel) const
{
    return access().status;
}

void FolderPhotoLibrary::requestAuthorization(AuthorizationHandler handler)
{
    requestAuthorization(AccessLevel::ReadWrite, [handler = std::move(handler)](AuthorizationStatus s) {
        if (handler)
            handler(s == AuthorizationStatus::Limited ? AuthorizationStatus::Authorized : s);
    });
}

void FolderPhotoLibrary::requestAuthorization(AccessLevel level, AuthorizationHandler handler)
{
    // Runs off the main thread because it may wait for a dialog there. The handler is then called
    // on the pool's thread, so one that touches widgets must switch threads itself.
    m_authPool.start([this, level, handler = std::move(handler)] {
        // Checked inside the job and not when it is queued, so a decision made by an earlier
        // request is seen. If one exists, or the root is unreadable, no prompt appears.
        if (authorizationStatus(level) == AuthorizationStatus::NotDetermined) {
            const QString root = m_config.root;
            const auto choice = runOnMain<PhotoAccessPrompt::Choice>(
                [&] { return m_config.prompt(root); }, PhotoAccessPrompt::Choice::Undecided);
            switch (choice) {
            case PhotoAccessPrompt::Choice::AllowAll:
                storeDecision(AuthorizationStatus::Authorized, {});
                break;
            case PhotoAccessPrompt::Choice::DontAllow:
                storeDecision(AuthorizationStatus::Denied, {});
                break;
            // Closing the picker without a choice still stores Limited, with an empty set, and
            // then no photo is permitted until some are added.
            case PhotoAccessPrompt::Choice::SelectPhotos: {
                const QStringList files = runOnMain<QStringList>([&] { return m_config.picker(root, nullptr); }, {});
                const QStringList ids = identifiersForPaths(files);
                storeDecision(AuthorizationStatus::Limited, QSet<QString>(ids.begin(), ids.end()));
                break;
            }
            // Nothing is stored, so the handler normally gets NotDetermined and the next request
            // prompts again.
            case PhotoAccessPrompt::Choice::Undecided:
                break;
            }
        }
        if (handler)
            handler(authorizationStatus(level));
    });
}

// Replaces status and selection together, so choosing full access or refusal also clears an
// earlier selection. The settings are written after the lock is released, to keep file access out
// of it.
void FolderPhotoLibrary::storeDecision(AuthorizationStatus status, const QSet<QString>& limited)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_access.status = status;
        m_access.limited = limited;
    }
    const auto s = settings();
    s->setValue(kDecisionKey, int(status));
    QStringList list(limited.begin(), limited.end());
    // A QSet has no fixed order; sorting keeps the stored list the same for the same selection.
    list.sort();
    s->setValue(kLimitedKey, list);
    s->sync();
    // The snapshot is unchanged but the set of permitted photos may differ entirely, hence a
    // change that is not incremental.
    notifyObservers(false);
}

// Turns chosen files into the identifiers used by the scanned assets, which are built from the
// path below the root: with root /p/lib, the file /p/lib/a/b.jpg gives the relative path a/b.jpg.
QStringList FolderPhotoLibrary::identifiersForPaths(const QStringList& files) const
{
    QStringList ids;
    // Both sides are resolved, so a root that is reached through a symbolic link still matches the
    // real paths of the files. The slash added in the comparison keeps /p/library2 from counting
    // as part of /p/lib.
    const QString rootCanonical = QFileInfo(m_config.root).canonicalFilePath();
    for (const QString& file : files) {
        const QString canonical = QFileInfo(file).canonicalFilePath();
        QString rel;
        if (!canonical.isEmpty() && canonical.startsWith(rootCanonical + QLatin1Char('/')))
            rel = canonical.mid(rootCanonical.size() + 1);
        else if (QDir::cleanPath(file).startsWith(m_config.root + QLatin1Char('/')))
            rel = QDir::cleanPath(file).mid(m_config.root.size() + 1);
        // A file outside the root has no identifier here. It is logged and skipped, and the other
        // chosen files still count.
        if (rel.isEmpty()) {
            qmLog(QStringLiteral("Ignored a chosen photo outside the library: %1").arg(file));
            continue;
        }
        ids.append(paths::identifierFor(QFile::encodeName(rel)));
    }
    return ids;
}

void FolderPhotoLibrary::presentLimitedLibraryPicker(QWidget* parent)
{
    if (authorizationStatus(AccessLevel::ReadWrite) != AuthorizationStatus::Limited)
        return;
    // The picker is called directly, without runOnMain(), so this belongs on the main thread.
    const QStringList ids = identifiersForPaths(m_config.picker(m_config.root, parent));
    if (ids.isEmpty())
        return;
    // New choices are added to the old ones. Removing a photo from the selection takes
    // reconsiderAuthorization(), which replaces it.
    QSet<QString> limited = access().limited;
    for (const QString& id : ids)
        limited.insert(id);
    {
        QMutexLocker lock(&m_stateMutex);
        m_access.limited = limited;
    }
    const auto s = settings();
    QStringList list(limited.begin(), limited.end());
    list.sort();
    s->setValue(kLimitedKey, list);
    s->sync();
    notifyObservers(true);
}

// Asks again even when a decision exists, unlike requestAuthorization(). It works on the calling
// thread, which must be the main one for the default dialogs, and calls the handler before it
// returns.
void FolderPhotoLibrary::reconsiderAuthorization(QWidget* parent, AuthorizationHandler handler)
{
    // A missing root cannot be granted anything; the answer says so.
    if (access().status != AuthorizationStatus::Restricted) {
        switch (m_config.prompt(m_config.root)) {
        case PhotoAccessPrompt::Choice::AllowAll:
            storeDecision(AuthorizationStatus::Authorized, {});
            break;
        case PhotoAccessPrompt::Choice::DontAllow:
            storeDecision(AuthorizationStatus::Denied, {});
            break;
        case PhotoAccessPrompt::Choice::SelectPhotos: {
            const QStringList ids = identifiersForPaths(m_config.picker(m_config.root, parent));
            storeDecision(AuthorizationStatus::Limited, QSet<QString>(ids.begin(), ids.end()));
            break;
        }
        case PhotoAccessPrompt::Choice::Undecided:
            break;  // closed: the earlier decision stands
        }
    }
    if (handler)
        handler(authorizationStatus(AccessLevel::ReadWrite));
}

QSet<QString> FolderPhotoLibrary::limitedIdentifiers() const
{
    return access().limited;
}

// ---- scanning and change observation ---------------------------------------

std::shared_ptr<const LibrarySnapshot> FolderPhotoLibrary::snapshot()
{
    {
        // The usual path: once a snapshot exists, callers share it without waiting for a scan in
        // progress.
        QMutexLocker lock(&m_stateMutex);
        if (m_snapshot)
            return m_snapshot;
    }
    // Several threads may arrive before the first scan. One scans while the rest wait here, and
    // the second check then gives them its result.
    QMutexLocker scanLock(&m_scanMutex);
    {
        QMutexLocker lock(&m_stateMutex);
        if (m_snapshot)
            return m_snapshot;
    }
    LibraryScanner::Stats stats;
    auto snap = std::make_shared<LibrarySnapshot>(LibraryScanner::scan(m_scanSettings, &stats));
    snap->generation = 1;
    {
        // Published after its generation is set, because from here on other threads read it
        // without a lock.
        QMutexLocker lock(&m_stateMutex);
        m_snapshot = snap;
        m_stats = stats;
    }
    // The watcher belongs to the library's thread, so the directory list is sent there by a queued
    // call and not applied on the scanning thread.
    if (m_watcher)
        QMetaObject::invokeMethod(this, [this, dirs = stats.directories] { updateWatches(dirs); }, Qt::QueuedConnection);
    return snap;
}

// Fills the snapshot in the background so that the first fetch need not wait; if one exists
// already, the job does nothing.
void FolderPhotoLibrary::startInitialScan()
{
    m_workPool.start([this] { snapshot(); });
}

// Scans on the calling thread and returns when the new snapshot is in place; the observers are
// told later, from the work pool.
void FolderPhotoLibrary::reload()
{
    rescan();
}

void FolderPhotoLibrary::rescan()
{
    bool changed = false;
    {
        // Held from reading the old snapshot to publishing the new one. Otherwise two rescans
        // could compare against the same predecessor and give different contents the same
        // generation.
        QMutexLocker scanLock(&m_scanMutex);
        std::shared_ptr<const LibrarySnapshot> old;
        {
            QMutexLocker lock(&m_stateMutex);
            old = m_snapshot;
        }
        LibraryScanner::Stats stats;
        auto snap = std::make_shared<LibrarySnapshot>(LibraryScanner::scan(m_scanSettings, &stats));
        // A first scan has nothing to differ from, so it publishes its snapshot without notifying
        // anyone.
        changed = old && !old->sameContentAs(*snap);
        // From generation 4, equal content stays at 4 and different content becomes 5, so an
        // unchanged number means unchanged content.
        snap->generation = old ? old->generation + (changed ? 1 : 0) : 1;
        {
            QMutexLocker lock(&m_stateMutex);
            // When nothing changed, the existing snapshot stays and the new copy is dropped; the
            // statistics are updated either way.
            if (!old || changed)
                m_snapshot = snap;
            m_stats = stats;
        }
        if (m_watcher)
            QMetaObject::invokeMethod(this, [this, dirs = stats.directories] { updateWatches(dirs); }, Qt::QueuedConnection);
    }
    if (changed)
        notifyObservers(true);
}

LibraryScanner::Stats FolderPhotoLibrary::lastScanStats() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_stats;
}

// Starting a running timer begins its wait again, so a burst becomes one scan: with a delay of 500
// ms, events at 0, 200 and 400 ms lead to a single rescan at 900 ms.
void FolderPhotoLibrary::onFileEvent()
{
    m_rescanTimer.start();
}

void FolderPhotoLibrary::updateWatches(const QStringList& directories)
{
    if (!m_watcher)
        return;
    QStringList wanted = directories;
    // While the root is missing, its parent tells us when it appears; once it
    // is there the parent (often the home folder, busy) is not worth a rescan.
    if (!QFileInfo(m_config.root).isDir())
        wanted.prepend(QFileInfo(m_config.root).absolutePath());
    // A missing root's parent was put at the front, so it survives this cut and the root's return
    // is still noticed.
    if (wanted.size() > kMaxWatchedFolders) {
        if (!m_watchCapLogged)
            qmLog(QStringLiteral("Watching the first %1 of %2 library folders; changes elsewhere appear on the next scan.")
                      .arg(kMaxWatchedFolders).arg(wanted.size()));
        m_watchCapLogged = true;
        wanted = wanted.mid(0, kMaxWatchedFolders);
    }
    const QStringList current = m_watcher->directories();
    // Only the differences are applied, so a folder that stays wanted keeps its watch without a
    // gap in which an event could be lost.
    const QSet<QString> want(wanted.begin(), wanted.end());
    const QSet<QString> have(current.begin(), current.end());
    QStringList remove, add;
    for (const QString& d : have)
        if (!want.contains(d))
            remove.append(d);
    // A folder may have vanished since the scan, and the watcher cannot add a path that does not
    // exist.
    for (const QString& d : want)
        if (!have.contains(d) && QFileInfo(d).isDir())
            add.append(d);
    if (!remove.isEmpty())
        m_watcher->removePaths(remove);
    if (!add.isEmpty())
        m_watcher->addPaths(add);
}

void FolderPhotoLibrary::notifyObservers(bool incremental)
{
    // Queued even when called from the work pool itself, so the current job, including a
    // completion handler in performChanges(), finishes before observers are called.
    m_workPool.start([this, incremental] {
        std::shared_ptr<const LibrarySnapshot> snap;
        QList<PhotoLibraryChangeObserver*> observers;
        {
            // Takes a copy so that no state lock is held during the callbacks, which may fetch or
            // unregister and would otherwise deadlock.
            QMutexLocker lock(&m_stateMutex);
            snap = m_snapshot;
            observers = m_observers;
        }
        if (observers.isEmpty())
            return;
        if (!snap)
            snap = snapshot();
        // Read at delivery and not when the job was queued, so observers see the latest decision.
        const Access acc = access();
        // A change carries the means to repeat an earlier fetch, with its own collection and
        // options, on the new data. It owns a reference to the snapshot and a copy of the access
        // rights, so it stays valid after this job ends.
        const PhotoChange change(
            [snap, acc](const PhotoFetchResult& old) { return query(*snap, acc, old.collection(), old.options()); },
            incremental);
        // Held over all callbacks; unregisterChangeObserver() waits on it to learn that no call is
        // still running.
        QMutexLocker delivery(&m_deliveryMutex);
        for (PhotoLibraryChangeObserver* observer : observers) {
            bool stillRegistered;
            {
                // Looked up again before each call, since an earlier callback in this loop or
                // another thread may have removed the observer meanwhile.
                QMutexLocker lock(&m_stateMutex);
                stillRegistered = m_observers.contains(observer);
            }
            if (stillRegistered)
                observer->photoLibraryDidChange(change);
        }
    });
}

// Null and repeated registrations are ignored, so an observer gets one call per change. The list
// does not own its entries: an observer must be unregistered before it is destroyed.
void FolderPhotoLibrary::registerChangeObserver(PhotoLibraryChangeObserver* observer)
{
    QMutexLocker lock(&m_stateMutex);
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void FolderPhotoLibrary::unregisterChangeObserver(PhotoLibraryChangeObserver* observer)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_observers.removeAll(observer);
    }
    // Wait for a delivery in flight so that the observer may be destroyed
    // after this returns; from inside a delivery (the work pool) there is
    // nothing to wait for.
    if (!m_workPool.contains(QThread::currentThread()))
        QMutexLocker wait(&m_deliveryMutex);
}

// Drained in the destructor's order, for the same reason. Results already posted to the main
// thread may still be waiting there, and a running rescan timer is not waited for. Calling this
// from a job in one of these pools would wait for itself forever.
void FolderPhotoLibrary::waitForIdle()
{
    m_authPool.waitForDone();
    m_workPool.waitForDone();
    m_imagePool.waitForDone();
}

// ---- fetching --------------------------------------------------------------

QList<PhotoAssetCollection> FolderPhotoLibrary::collections(const LibrarySnapshot& snap, const Access& access,
                                                            CollectionType type, qint64 sub, bool topLevelUser)
{
    QList<PhotoAssetCollection> out;
    if (access.status != AuthorizationStatus::Authorized && access.status != AuthorizationStatus::Limited)
        return out;
    // Applies the same two tests as query(), so the count equals an unfiltered fetch. It goes
    // through all items once per album, which is acceptable for the few smart albums.
    auto estimate = [&](const PhotoAssetCollection& c) {
        qint64 n = 0;
        for (const auto& item : snap.items)
            if (memberOf(item, c) && permitted(item.asset, access.status, access.limited))
                ++n;
        return n;
    };
    if (type == CollectionType::SmartAlbum && !topLevelUser) {
        struct Smart { qint64 subtype; QString title; };
        //% "Recents"
        const QList<Smart> smart = {{subtype::SmartAlbumUserLibrary, qtTrId("photos_album_recents")},
                                    //% "Screenshots"
                                    {subtype::SmartAlbumScreenshots, qtTrId("photos_album_screenshots")},
                                    //% "Hidden"
                                    {subtype::SmartAlbumAllHidden, qtTrId("photos_album_hidden")},
                                    //% "Recently Deleted"
                                    {subtype::SmartAlbumRecentlyDeleted, qtTrId("photos_album_recently_deleted")}};
        for (const Smart& s : smart) {
            if (sub != subtype::Any && sub != s.subtype)
                continue;
            PhotoAssetCollection c;
            c.localIdentifier = QStringLiteral("smart/%1").arg(s.subtype);
            c.type = CollectionType::SmartAlbum;
            c.subtype = s.subtype;
            c.localizedTitle = s.title;
            c.estimatedAssetCount = estimate(c);
            out.append(c);
        }
        return out;
    }
    // A top-level request overrides the type and subtype; otherwise only regular albums are
    // served, and other combinations give an empty list.
    const bool albums = topLevelUser || (type == CollectionType::Album && (sub == subtype::Any || sub == subtype::AlbumRegular));
    if (!albums)
        return out;
    QHash<QString, qint64> perFolder;  // one pass instead of one per album
    for (const auto& item : snap.items) {
        // Must agree with memberOf() for regular albums, or an album's count would differ from
        // what a fetch of it returns.
        if (!item.topFolder.isEmpty() && !item.asset.hidden && !item.asset.trashed
            && permitted(item.asset, access.status, access.limited))
            ++perFolder[item.topFolder];
    }
    for (const LibrarySnapshot::Folder& f : snap.topFolders) {
        // The Screenshots folder is served by its smart album.
        if (f.key == QLatin1String("Screenshots"))
            continue;
        PhotoAssetCollection c;
        c.folder = f.key;
        c.localizedTitle = f.title;
        // A folder with photos of its own becomes an album. One with photos only in subfolders is
        // listed just for top-level requests, as a collection list without a count, and one with
        // neither is left out.
        if (f.hasDirectAssets) {
            c.localIdentifier = QStringLiteral("album/") + f.key;
            c.type = CollectionType::Album;
            c.subtype = subtype::AlbumRegular;
            c.estimatedAssetCount = perFolder.value(f.key);
        } else if (topLevelUser && f.hasNestedAssets) {
            c.localIdentifier = QStringLiteral("folder/") + f.key;
            c.type = CollectionType::CollectionList;
            c.subtype = subtype::FolderRegular;
            c.estimatedAssetCount = kNotFound;
        } else {
            continue;
        }
        out.append(c);
    }
    return out;
}

// Depends on nothing but its arguments, which lets a PhotoChange run it later against the snapshot
// and rights it captured.
PhotoFetchResult FolderPhotoLibrary::query(const LibrarySnapshot& snap, const Access& access,
                                           const std::optional<PhotoAssetCollection>& collection,
                                           const std::optional<PhotoFetchOptions>& options)
{
    const PhotoFetchOptions opts = options.value_or(PhotoFetchOptions());
    QList<PhotoAsset> assets;
    // Without access the result is simply empty; it is not reported as an error.
    const bool open = access.status == AuthorizationStatus::Authorized || access.status == AuthorizationStatus::Limited;
    if (open && collection && collection->isAssetCollection()) {
        for (const auto& item : snap.items) {
            if (!memberOf(item, *collection) || !permitted(item.asset, access.status, access.limited))
                continue;
            if (opts.mediaType && item.asset.mediaType != *opts.mediaType)
                continue;
            assets.append(item.asset);
        }
    }
    QList<std::pair<SortKey, bool>> sort;
    for (const PhotoSortDescriptor& d : opts.sortDescriptors) {
        const SortKey key = sortKeyFor(d.key);
        if (key == SortKey::Unknown)
            qmLog(QStringLiteral("Unknown sort key ignored: %1").arg(d.key));
        else
            sort.append({key, d.ascending});
    }
    // Applies only when no descriptor was given. If all the given ones are unknown, the list stays
    // empty and the identifier alone decides the order.
    if (opts.sortDescriptors.isEmpty())
        sort.append({SortKey::CreationDate, true});  // the library's own order: oldest first
    // The first key that differs decides, and later keys break ties. The identifier settles what
    // is left, ascending whatever the descriptors say, so equal data gives the same order on every
    // fetch.
    std::stable_sort(assets.begin(), assets.end(), [&](const PhotoAsset& a, const PhotoAsset& b) {
        for (const auto& [key, ascending] : std::as_const(sort)) {
            const int order = compareOn(key, a, b);
            if (order != 0)
                return ascending ? order < 0 : order > 0;
        }
        return a.localIdentifier < b.localIdentifier;
    });
    // Cut after sorting: a limit of 1 with descending creationDate gives the newest photo, not an
    // arbitrary one.
    if (opts.fetchLimit > 0 && assets.size() > opts.fetchLimit)
        assets.resize(opts.fetchLimit);
    return PhotoFetchResult(std::move(assets), collection, opts, snap.generation);
}

QList<PhotoAssetCollection> FolderPhotoLibrary::fetchAssetCollections(CollectionType type, qint64 sub)
{
    // The first fetch may run the whole scan on the calling thread if startInitialScan() has not
    // finished.
    const auto snap = snapshot();
    return collections(*snap, access(), type, sub, false);
}

QList<PhotoAssetCollection> FolderPhotoLibrary::fetchTopLevelUserCollections()
{
    const auto snap = snapshot();
    return collections(*snap, access(), CollectionType::Album, subtype::Any, true);
}

PhotoFetchResult FolderPhotoLibrary::fetchAssets(const PhotoAssetCollection& collection,
                                                 const std::optional<PhotoFetchOptions>& options)
{
    const auto snap = snapshot();
    return query(*snap, access(), collection, options);
}

// ---- image requests --------------------------------------------------------

qint32 FolderPhotoLibrary::requestImage(const PhotoAsset& asset, QSize targetSize, ContentMode mode,
                                        const PhotoImageRequestOptions& options, ImageHandler handler)
{
    // With an application running, the answer is queued to the main thread's event loop, so a
    // caller there receives this number before the handler can use it.
    const qint32 id = ++m_nextRequestId;
    // Permission is settled when the request is made and travels with the job; a decision made
    // later affects new requests only.
    const Access acc = access();
    const bool ok = permitted(asset, acc.status, acc.limited);
    m_imagePool.start([this, id, asset, targetSize, mode, options, handler = std::move(handler), ok] {
        serveImage(id, asset, targetSize, mode, options, handler, ok);
    });
    return id;
}

// Answers a request with at most one degraded preview followed by exactly one final image or
// error. Both are posted from this thread, so they arrive in that order.
void FolderPhotoLibrary::serveImage(qint32 id, const PhotoAsset& asset, QSize target, ContentMode mode,
                                    const PhotoImageRequestOptions& options, const ImageHandler& handler,
                                    bool allowed) const
{
    if (!handler)
        return;
    auto deliver = [&](const QImage& image, bool degraded, const QString& error = QString()) {
        QVariantMap info{{info::RequestId, id}, {info::Degraded, degraded}};
        if (!error.isEmpty())
            info.insert(info::Error, error);
        postToMain([handler, image, info] { handler(image, info); });
    };
    if (!allowed) {
        //% "Quillmo has no access to this photo."
        deliver(QImage(), false, qtTrId("photos_error_no_access_to_photo"));
        return;
    }
    if (!asset.isValid() || asset.mediaType != MediaType::Image || asset.pixelWidth <= 0 || asset.pixelHeight <= 0) {
        deliver(QImage(), false, QStringLiteral("not an image asset"));
        return;
    }
    const int w = asset.pixelWidth;
    const int h = asset.pixelHeight;
    const QSize need = neededSize(w, h, target, mode);
    // A bucket is the thumbnail size chosen for the longer side; with 0 the full answer bypasses
    // the cache, though a preview may still come from it.
    const int bucket = ThumbnailCache::bucketFor(std::max(need.width(), need.height()));

    auto finish = [&](QImage image) {
        // Exact only ever shrinks. An image that is already smaller, such as one within the pixel
        // of slack, is delivered as it is and not blown up.
        if (options.resizeMode == ResizeMode::Exact && (image.width() > need.width() || image.height() > need.height()))
            image = image.scaled(need, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        deliver(image, false);
    };

    if (bucket > 0) {
        // Larger cached sizes are tried as well, since scaling one down costs far less than
        // decoding the original.
        for (int s : ThumbnailCache::sizes()) {
            if (s < bucket)
                continue;
            const QImage cached = m_thumbnails.lookup(asset, s);
            if (!cached.isNull() && covers(cached, need)) {
                finish(cached);
                return;
            }
        }
    }
    // A smaller cached thumbnail shows while the real decode runs.
    const QList<int>& sizes = ThumbnailCache::sizes();
    // Walks the sizes from the back, so with sizes in ascending order the best preview comes first
    // and ends the search. With bucket 0 any size will do.
    for (auto it = sizes.crbegin(); it != sizes.crend(); ++it) {
        if (bucket > 0 && *it >= bucket)
            continue;
        const QImage cached = m_thumbnails.lookup(asset, *it);
        if (!cached.isNull()) {
            deliver(cached, true);
            break;
        }
    }
    // An earlier decode of this photo failed and was recorded, so the costly attempt is not
    // repeated.
    if (m_thumbnails.hasFailure(asset)) {
        deliver(QImage(), false, QStringLiteral("not a readable image"));
        return;
    }
    QSize decodeSize = need;
    if (bucket > 0) {
        // Decodes at the bucket's size, not the requested one, so that the result can serve as a
        // thumbnail: 4000 x 3000 in a bucket of 512 gives k = 0.128 and 512 x 384. Small originals
        // keep their size, and a very narrow side stays at least 1.
        const double k = std::min(1.0, double(bucket) / std::max(w, h));
        decodeSize = QSize(std::max(1, int(std::lround(w * k))), std::max(1, int(std::lround(h * k))));
    }
    QString error;
    const QImage image = ImageDecoder::decode(asset.nativePath, asset.orientation,
                                              decodeSize == QSize(w, h) ? QSize() : decodeSize, &error);
    if (image.isNull()) {
        qmLog(QStringLiteral("Image not loaded: %1: %2").arg(asset.localIdentifier, error));
        // A failure is recorded only while the file exists. One that was deleted or lies on an
        // unmounted drive may come back readable and should be tried again.
        if (::faccessat(AT_FDCWD, asset.nativePath.constData(), F_OK, AT_EACCESS) == 0)
            m_thumbnails.recordFailure(asset);
        deliver(QImage(), false, error);
        return;
    }
    // Stored before finish() scales it, so the cache gets the bucket's full size whatever this
    // request wanted.
    if (bucket > 0)
        m_thumbnails.store(asset, bucket, image);
    finish(image);
}

qint32 FolderPhotoLibrary::requestImageData(const PhotoAsset& asset, const PhotoImageRequestOptions&,
                                            DataHandler handler)
{
    const qint32 id = ++m_nextRequestId;
    const Access acc = access();
    const bool ok = permitted(asset, acc.status, acc.limited);
    m_imagePool.start([id, asset, handler = std::move(handler), ok] {
        if (!handler)
            return;
        // The bytes are passed on as they are in the file, not rotated, so the receiver needs the
        // orientation to show them upright.
        QVariantMap info{{info::RequestId, id}, {info::Orientation, asset.orientation}};
        QByteArray data;
        if (!ok) {
            info.insert(info::Error, qtTrId("photos_error_no_access_to_photo"));
        } else {
            QFile file;
            // Opens by the raw bytes of the name, which works even if they do not decode to text.
            // O_NONBLOCK keeps a named pipe from hanging the thread, and O_CLOEXEC keeps the
            // descriptor out of child processes.
            const int fd = ::open(asset.nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                // QFile closes the descriptor only after it has taken it over; when its open
                // fails, it is closed here.
                if (fd >= 0)
                    ::close(fd);
                info.insert(info::Error, QStringLiteral("cannot open file"));
            } else if (file.size() > kMaxImageDataBytes) {
                info.insert(info::Error, QStringLiteral("file too large (%1 bytes)").arg(file.size()));
            } else {
                // The limit is applied to the read too, because the file may have grown since its
                // size was checked.
                data = file.read(kMaxImageDataBytes);
            }
        }
        postToMain([handler, data, info] { handler(data, info); });
    });
    return id;
}

// ---- saving ----------------------------------------------------------------

FolderPhotoLibrary::Creation FolderPhotoLibrary::createPhoto(const QByteArray& jpeg)
{
    Creation result;
    const AuthorizationStatus status = authorizationStatus(AccessLevel::ReadWrite);
    if (status != AuthorizationStatus::Authorized && status != AuthorizationStatus::Limited) {
        //% "Quillmo is not allowed to add photos to your library. Allow photo access in Settings."
        result.error = qtTrId("photos_error_access_denied");
        return result;
    }
    if (jpeg.isEmpty()) {
        //% "There is no image to save."
        result.error = qtTrId("photos_error_no_image_data");
        return result;
    }
    // The time stamp is exact to the second, so a second photo in that second gets a number:
    // IMG_20240501_123000.jpg, then IMG_20240501_123000_1.jpg.
    const QString stem = QStringLiteral("IMG_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString name;
    QString path;
    // Claim the name with an exclusive create, so that no file can ever be
    // replaced, whoever else writes into the folder at the same moment.
    for (int n = 0; n < 10000 && name.isEmpty(); ++n) {
        const QString candidate = n == 0 ? stem + QStringLiteral(".jpg") : QStringLiteral("%1_%2.jpg").arg(stem).arg(n);
        const QString candidatePath = m_config.root + QLatin1Char('/') + candidate;
        QFile claim(candidatePath);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            name = candidate;
            path = candidatePath;
            break;
        }
        // The open failed although no such file exists, so the name was not taken and the folder
        // itself refuses. Trying further names would fail the same way.
        if (!QFileInfo::exists(candidatePath)) {
            //% "Could not save the photo: the folder %1 cannot be written (%2)."
            result.error = withDetails(qtTrId("photos_error_folder_not_writable"), {m_config.root, claim.errorString()});
            qmLog(QStringLiteral("Error saving image: ") + result.error);
            return result;
        }
    }
    if (name.isEmpty()) {
        result.error = withDetails(qtTrId("photos_error_folder_not_writable"), {m_config.root, QStringLiteral("no free name")});
        return result;
    }
    // Writes to a temporary file and renames it over the empty claim on commit, so the final name
    // shows either nothing yet or the complete photo.
    QSaveFile out(path);
    bool written = out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size();
    // Kept in case cleaning up or a later step leaves no message; an error from commit() takes
    // precedence below.
    QString why = out.errorString();
    written = written && out.commit();
    if (!written) {
        why = out.errorString().isEmpty() ? why : out.errorString();
        out.cancelWriting();
        if (QFileInfo(path).size() == 0)
            QFile::remove(path);  // our own empty claim, nothing else
        //% "Could not save the photo: %1"
        result.error = withDetails(qtTrId("photos_error_write_failed"), {why});
        qmLog(QStringLiteral("Error saving image: ") + result.error);
        return result;
    }
    result.ok = true;
    // Photos are saved directly in the root, so the file name is also the relative path from which
    // a scan derives the identifier.
    result.localIdentifier = paths::identifierFor(QFile::encodeName(name));
    // Under a limited selection the new photo would be invisible to the application that just
    // saved it, so it joins the selection. This comes before the rescan so that observers can
    // already see it.
    if (status == AuthorizationStatus::Limited) {
        QSet<QString> limited;
        {
            QMutexLocker lock(&m_stateMutex);
            m_access.limited.insert(result.localIdentifier);
            limited = m_access.limited;
        }
        const auto s = settings();
        QStringList list(limited.begin(), limited.end());
        list.sort();
        s->setValue(kLimitedKey, list);
        s->sync();
    }
    // Scans before returning, so the caller can fetch the new photo straight away without waiting
    // for the folder watcher.
    rescan();
    return result;
}

void FolderPhotoLibrary::performChanges(ChangeBlock changes, ChangeCompletion completion)
{
    // The block only collects requests; files are written after it returns. Both the block and the
    // completion handler run on the work pool's thread, not on the caller's.
    m_workPool.start([this, changes = std::move(changes), completion = std::move(completion)] {
        PhotoChangeRequest request;
        if (changes)
            changes(request);
        bool ok = true;
        QString error;
        for (const PhotoChangeRequest::Creation& creation : request.creations()) {
            // A request without image data becomes empty bytes, which createPhoto() refuses with
            // its message that there is nothing to save.
            const Creation c = createPhoto(creation.photoResource().value_or(QByteArray()));
            // Stops at the first failure without undoing earlier work: if the second of three
            // fails, the first stays in the library, the third is not tried and completion gets
            // false with the second's error.
            if (!c.ok) {
                ok = false;
                error = c.error;
                break;
            }
        }
        if (completion)
            completion(ok, error);
    });
}

}  // namespace photos
