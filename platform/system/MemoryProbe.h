#pragma once
// How much memory this process may still take, in bytes: MemAvailable from
// /proc/meminfo, capped by the room left under every memory limit on the
// process's cgroup path (cgroup v2 memory.max - memory.current, or v1
// memory.limit_in_bytes - memory.usage_in_bytes). In a container the cgroup
// limit is usually far below the host's free memory, so leaving it out would
// let the erase pick its large network and be killed.
// Returns 0 when meminfo cannot be read: callers then take the frugal path.
// The roots are parameters so that tests can feed fixture trees.

#include <QByteArray>
#include <QString>

#include <optional>

class MemoryProbe {
public:
    explicit MemoryProbe(QString procRoot = QStringLiteral("/proc"),
                         QString cgroupRoot = QStringLiteral("/sys/fs/cgroup"));

    quint64 availableBytes() const;

    // The MemAvailable line of a meminfo text, in bytes.
    static std::optional<quint64> parseMemAvailable(const QByteArray& meminfo);
    // A limit file's value; none for "max" or the v1 "unlimited" sentinel.
    static std::optional<quint64> parseLimit(const QByteArray& text);

    // The process's cgroup path from /proc/self/cgroup: the v2 entry
    // ("0::/path") or the v1 entry whose controllers include memory.
    struct CgroupEntry {
        bool v2 = false;
        QString path;
    };
    static std::optional<CgroupEntry> parseCgroupFile(const QByteArray& text);

private:
    std::optional<quint64> cgroupRoom() const;

    QString m_procRoot;
    QString m_cgroupRoot;
};
