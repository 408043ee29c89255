/*
 * Turns small kernel text files into one byte count. availableBytes() takes the host's figure from
 * meminfo, then cgroupRoom() finds the process's cgroup and walks from it up to the root, keeping
 * the smallest room seen; the lower of the two figures is the answer. An empty optional stands for
 * no figure or no cap, so an unreadable limit file drops just that level, while an unreadable
 * meminfo gives 0. The parse functions are static and work on text alone.
 */
#include "platform/system/MemoryProbe.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>

namespace {

// Kernel files are tiny; cap the read so a wrong path cannot pull in a
// large file.
constexpr qint64 kMaxRead = 64 * 1024;

std::optional<QByteArray> readSmall(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.read(kMaxRead);
}

// Kernel files end in a newline, hence the trim. Words, an empty text or a number beyond 64 bits
// give none rather than 0, which a caller would take for a real figure.
std::optional<quint64> parseNumber(const QByteArray& text)
{
    bool ok = false;
    const quint64 n = text.trimmed().toULongLong(&ok);
    return ok ? std::optional<quint64>(n) : std::nullopt;
}

}  // namespace

MemoryProbe::MemoryProbe(QString procRoot, QString cgroupRoot)
    : m_procRoot(std::move(procRoot))
    , m_cgroupRoot(std::move(cgroupRoot))
{
}

std::optional<quint64> MemoryProbe::parseMemAvailable(const QByteArray& meminfo)
{
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // 13 is the length of "MemAvailable:". From "MemAvailable:   2048 kB" the fields are
        // "2048" and "kB", so the result is 2048 * 1024 = 2097152. value() yields an empty field
        // when the unit is absent.
        const QList<QByteArray> fields = line.mid(13).simplified().split(' ');
        const std::optional<quint64> n = parseNumber(fields.value(0));
        if (!n)
            return std::nullopt;
        const QByteArray unit = fields.value(1).toLower();
        if (unit.isEmpty())
            return *n;
        if (unit == "kb")
            return *n * 1024;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<quint64> MemoryProbe::parseLimit(const QByteArray& text)
{
    const QByteArray t = text.trimmed();
    if (t == "max")
        return std::nullopt;
    // With 4 KB pages that v1 figure is 9223372036854771712, far above the 2^62 cut-off, so the
    // test does not depend on the page size.
    const std::optional<quint64> n = parseNumber(t);
    // cgroup v1 reports "no limit" as a page-rounded LONG_MAX.
    if (!n || *n >= (quint64(1) << 62))
        return std::nullopt;
    return n;
}

std::optional<MemoryProbe::CgroupEntry> MemoryProbe::parseCgroupFile(const QByteArray& text)
{
    std::optional<CgroupEntry> v2;
    for (const QByteArray& line : text.split('\n')) {
        // hierarchy-ID:controller-list:cgroup-path; the path may hold ':'.
        const int first = line.indexOf(':');
        const int second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const QString path = QString::fromUtf8(line.mid(second + 1).trimmed());
        if (controllers.split(',').contains("memory"))
            return CgroupEntry{false, path};  // a v1 memory controller wins
        // Kept aside rather than returned, because a v1 memory line may still follow on a host
        // that runs both hierarchies.
        if (line.left(first) == "0" && controllers.isEmpty())
            v2 = CgroupEntry{true, path};
    }
    return v2;
}

std::optional<quint64> MemoryProbe::cgroupRoom() const
{
    const std::optional<QByteArray> cgroupFile = readSmall(m_procRoot + QStringLiteral("/self/cgroup"));
    if (!cgroupFile)
        return std::nullopt;
    const std::optional<CgroupEntry> entry = parseCgroupFile(*cgroupFile);
    if (!entry)
        return std::nullopt;

    const QString base = entry->v2 ? m_cgroupRoot : m_cgroupRoot + QStringLiteral("/memory");
    const QString limitName = entry->v2 ? QStringLiteral("memory.max") : QStringLiteral("memory.limit_in_bytes");
    const QString usageName = entry->v2 ? QStringLiteral("memory.current") : QStringLiteral("memory.usage_in_bytes");

    // A parent's limit binds its children too, so walk up to the root. Inside
    // a container the path may not exist below the mounted root; the levels
    // that do exist (often only the root) still give the container's limit.
    std::optional<quint64> room;
    // The walk cuts at the last slash and stops at exactly "/", so the path must be absolute,
    // without doubled or trailing slashes.
    QString rel = QDir::cleanPath(QStringLiteral("/") + entry->path);
    if (rel.contains(QStringLiteral("..")))
        return std::nullopt;
    for (;;) {
        const QString dir = base + (rel == QStringLiteral("/") ? QString() : rel);
        const std::optional<QByteArray> limitText = readSmall(dir + QLatin1Char('/') + limitName);
        const std::optional<quint64> limit = limitText ? parseLimit(*limitText) : std::nullopt;
        if (limit) {
            const std::optional<QByteArray> usageText = readSmall(dir + QLatin1Char('/') + usageName);
            // Without a readable usage the whole limit counts as room. Usage can exceed a limit,
            // and the unsigned subtraction would then wrap to a huge value, so that case gives 0.
            const quint64 usage = usageText ? parseNumber(*usageText).value_or(0) : 0;
            const quint64 left = usage >= *limit ? 0 : *limit - usage;
            room = room ? std::min(*room, left) : left;
        }
        if (rel == QStringLiteral("/"))
            break;
        // "/a/b" becomes "/a" and then "/"; a cut at index 0 means the parent is the root.
        const int cut = rel.lastIndexOf(QLatin1Char('/'));
        rel = cut <= 0 ? QStringLiteral("/") : rel.left(cut);
    }
    return room;
}

quint64 MemoryProbe::availableBytes() const
{
    const std::optional<QByteArray> meminfo = readSmall(m_procRoot + QStringLiteral("/meminfo"));
    const std::optional<quint64> available = meminfo ? parseMemAvailable(*meminfo) : std::nullopt;
    if (!available)
        return 0;
    const std::optional<quint64> room = cgroupRoom();
    return room ? std::min(*available, *room) : *available;
}
