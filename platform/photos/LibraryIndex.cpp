/*
 * Keeps a cache table of file headers in SQLite, keyed by raw path bytes. open() comes first and
 * either accepts the database on disk or has rebuild() delete it and create an empty one; load()
 * then hands out the whole table, and apply() writes back the differences. The methods share one
 * named Qt connection and the m_open flag, which stops load() and apply() from touching the
 * database until open() has succeeded.
 */
#include "platform/photos/LibraryIndex.h"

#include "engine/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace photos {

namespace {
// Stored in the file's user_version. Raise it whenever the columns in createSchema() change:
// open() then sees a mismatch and rebuilds, where otherwise an old table would meet queries for
// columns it lacks.
constexpr int kSchemaVersion = 2;
}

// Qt keeps connections in one process-wide registry by name, so a fresh UUID stops two instances
// from replacing each other's connection.
LibraryIndex::LibraryIndex(QString databasePath)
    : m_path(std::move(databasePath))
    , m_connection(QStringLiteral("quillmo-index-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

LibraryIndex::~LibraryIndex()
{
    if (QSqlDatabase::contains(m_connection)) {
        // The temporary handle dies at the end of this statement, as removeDatabase() needs; false
        // keeps the lookup from opening a closed connection.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool LibraryIndex::open()
{
    if (m_open)
        return true;
    if (m_path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    bool usable = false;
    {
        // The enclosing scope ends this handle and the query before rebuild() runs, since
        // rebuild() removes the connection they use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        if (!db.open()) {
            qmLog(QStringLiteral("Library index unavailable (%1); scanning without it.").arg(db.lastError().text()));
            return false;
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // A newly created file reports user_version 0, not 2, so first use also goes through
        // rebuild(). The count query proves that the table exists and can be read.
        usable = q.exec(QStringLiteral("PRAGMA user_version")) && q.next() && q.value(0).toInt() == kSchemaVersion
            && q.exec(QStringLiteral("SELECT count(*) FROM assets"));
    }
    m_open = usable || rebuild();
    return m_open;
}

bool LibraryIndex::rebuild()
{
    // The index is our own cache: when it is old or damaged, start afresh.
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    // The -wal and -shm files belong to the deleted database, and a leftover log must not meet the
    // new file. For an absent file remove() just returns false.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(m_path + suffix);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (!db.open() || !createSchema()) {
        qmLog(QStringLiteral("Library index could not be rebuilt (%1); scanning without it.").arg(db.lastError().text()));
        db.close();
        return false;
    }
    return true;
}

bool LibraryIndex::createSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // The version is stamped only once the table exists, so a failure between the two leaves a
    // version that open() rejects.
    const bool ok = q.exec(QStringLiteral(
                        "CREATE TABLE IF NOT EXISTS assets ("
                        " path BLOB PRIMARY KEY, size INTEGER, mtime_ns INTEGER, width INTEGER, height INTEGER,"
                        " created_ms INTEGER, created_offset INTEGER, created_exif INTEGER, orientation INTEGER,"
                        " media_type INTEGER, unreadable INTEGER)"))
        && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    return ok;
}

QHash<QByteArray, LibraryIndex::Entry> LibraryIndex::load()
{
    QHash<QByteArray, Entry> out;
    if (!m_open)
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT path, size, mtime_ns, width, height, created_ms, created_offset,"
                               " created_exif, orientation, media_type, unreadable FROM assets"))) {
        qmLog(QStringLiteral("Library index unreadable (%1); it is rebuilt on the next scan.").arg(q.lastError().text()));
        // Clearing the flag makes a later apply() on this instance return false without writing.
        m_open = false;
        return out;
    }
    while (q.next()) {
        Entry e;
        e.size = q.value(1).toLongLong();
        e.mtimeNs = q.value(2).toLongLong();
        e.width = q.value(3).toInt();
        e.height = q.value(4).toInt();
        e.createdMs = q.value(5).toLongLong();
        e.createdOffset = q.value(6).toInt();
        e.createdFromExif = q.value(7).toInt() != 0;
        e.orientation = q.value(8).toInt();
        e.mediaType = q.value(9).toInt();
        e.unreadable = q.value(10).toInt() != 0;
        out.insert(q.value(0).toByteArray(), e);
    }
    return out;
}

bool LibraryIndex::apply(const QHash<QByteArray, Entry>& upserts, const QList<QByteArray>& removals)
{
    // With nothing to write, this reports whether the index is usable and starts no transaction.
    if (!m_open || (upserts.isEmpty() && removals.isEmpty()))
        return m_open;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return false;
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT OR REPLACE INTO assets (path, size, mtime_ns, width, height, created_ms,"
                               " created_offset, created_exif, orientation, media_type, unreadable)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (auto it = upserts.constBegin(); it != upserts.constEnd(); ++it) {
        const Entry& e = it.value();
        // Values bind by position, so this order must follow the column list above. After exec()
        // the next addBindValue() starts again at the first placeholder.
        ins.addBindValue(it.key());
        ins.addBindValue(e.size);
        ins.addBindValue(e.mtimeNs);
        ins.addBindValue(e.width);
        ins.addBindValue(e.height);
        ins.addBindValue(e.createdMs);
        ins.addBindValue(e.createdOffset);
        ins.addBindValue(e.createdFromExif ? 1 : 0);
        ins.addBindValue(e.orientation);
        ins.addBindValue(e.mediaType);
        ins.addBindValue(e.unreadable ? 1 : 0);
        if (!ins.exec()) {
            qmLog(QStringLiteral("Library index write failed: %1").arg(ins.lastError().text()));
            // One failed row undoes the whole batch, so the table keeps its earlier state.
            db.rollback();
            return false;
        }
    }
    QSqlQuery del(db);
    del.prepare(QStringLiteral("DELETE FROM assets WHERE path = ?"));
    for (const QByteArray& path : removals) {
        del.addBindValue(path);
        if (!del.exec()) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

}  // namespace photos
