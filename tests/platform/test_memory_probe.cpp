/*
 * Checks how the available memory is worked out, first through the parsers on literal texts and
 * then through a whole probe reading a temporary folder. The figure starts from MemAvailable and
 * is lowered to the smallest limit minus usage found along the process's cgroup path. Each case
 * writes its files before it builds the probe.
 */
#include "platform/system/MemoryProbe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr quint64 kKiB = 1024;

TEST(MemoryProbe, ParsesMemAvailableInKibibytes)
{
    const QByteArray meminfo = "MemTotal:       32768000 kB\nMemFree:         1000000 kB\n"
                               "MemAvailable:   24165460 kB\nBuffers:          100 kB\n";
    // The "kB" of meminfo are units of 1024 bytes, so the result is 24745431040 bytes.
    EXPECT_EQ(MemoryProbe::parseMemAvailable(meminfo), std::optional<quint64>(24165460 * kKiB));
    EXPECT_FALSE(MemoryProbe::parseMemAvailable("MemTotal: 100 kB\nMemFree: 50 kB\n"));  // old kernels
    EXPECT_FALSE(MemoryProbe::parseMemAvailable("MemAvailable: lots kB\n"));
    EXPECT_FALSE(MemoryProbe::parseMemAvailable(""));
}

TEST(MemoryProbe, LimitsAndCgroupEntries)
{
    EXPECT_EQ(MemoryProbe::parseLimit("536870912\n"), std::optional<quint64>(536870912));
    EXPECT_FALSE(MemoryProbe::parseLimit("max\n"));
    // The value is 2^63 less 4096. It parses as a number but must count as no limit.
    EXPECT_FALSE(MemoryProbe::parseLimit("9223372036854771712\n"));  // v1 "unlimited"
    EXPECT_FALSE(MemoryProbe::parseLimit("garbage"));

    auto v2 = MemoryProbe::parseCgroupFile("0::/user.slice/app.scope\n");
    ASSERT_TRUE(v2);
    EXPECT_TRUE(v2->v2);
    EXPECT_EQ(v2->path, QStringLiteral("/user.slice/app.scope"));

    // Hybrid hierarchy: the v1 memory controller is the one that limits.
    auto v1 = MemoryProbe::parseCgroupFile("9:name=systemd:/\n4:cpu,memory:/box/a:b\n0::/\n");
    ASSERT_TRUE(v1);
    EXPECT_FALSE(v1->v2);
    // The path itself holds a colon, so only the first two colons of a line separate fields.
    // "memory" also has to be found inside the list "cpu,memory".
    EXPECT_EQ(v1->path, QStringLiteral("/box/a:b"));

    // Neither a memory controller nor a "0::" line is present, so there is no entry to return.
    EXPECT_FALSE(MemoryProbe::parseCgroupFile("4:cpu:/x\n"));
}

// A fake /proc and /sys/fs/cgroup built from fixture texts.
class FakeSystem {
public:
    // Parent folders are created as needed. A failed ASSERT leaves only this function, not the
    // calling test.
    void write(const QString& rel, const QByteArray& text)
    {
        const QString path = m_dir.filePath(rel);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The folder vanishes with this object, so it has to outlive the probe's reads.
    MemoryProbe probe() const { return MemoryProbe(m_dir.filePath("proc"), m_dir.filePath("cgroup")); }

private:
    QTemporaryDir m_dir;
};

TEST(MemoryProbe, TheTightestRoomOnTheCgroupPathCapsMemAvailable)
{
    const QByteArray meminfo = "MemAvailable: 8000000 kB\n";  // about 8 GB
    // MemAvailable is 8192000000 bytes, above the room in each limited case, so the cgroup decides
    // there. With a parent limit, 1000000000 - 900000000 leaves 100000000 although the child says
    // "max". Usage of 200 against a limit of 100 must give 0, where a plain unsigned subtraction
    // would wrap to a huge number.
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> files;
        quint64 expected;
    } cases[] = {
        {"no cgroup file: MemAvailable alone", {}, 8000000 * kKiB},
        {"v2 without a limit", {{"proc/self/cgroup", "0::/app\n"}, {"cgroup/app/memory.max", "max\n"}}, 8000000 * kKiB},
        {"v2 limit minus usage",
         {{"proc/self/cgroup", "0::/app\n"}, {"cgroup/app/memory.max", "2000000000\n"},
          {"cgroup/app/memory.current", "500000000\n"}},
         1500000000},
        {"v2 parent limit binds the child",
         {{"proc/self/cgroup", "0::/outer/inner\n"}, {"cgroup/outer/inner/memory.max", "max\n"},
          {"cgroup/outer/memory.max", "1000000000\n"}, {"cgroup/outer/memory.current", "900000000\n"}},
         100000000},
        {"v1 inside a container: only the mounted root exists",
         {{"proc/self/cgroup", "4:memory:/docker/abc\n0::/\n"},
          {"cgroup/memory/memory.limit_in_bytes", "3000000000\n"},
          {"cgroup/memory/memory.usage_in_bytes", "1000000000\n"}},
         2000000000},
        {"usage above the limit leaves nothing",
         {{"proc/self/cgroup", "0::/\n"}, {"cgroup/memory.max", "100\n"}, {"cgroup/memory.current", "200\n"}}, 0},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case keeps the limits of one from reaching the next.
        FakeSystem sys;
        sys.write("proc/meminfo", meminfo);
        for (const auto& [rel, text] : c.files)
            sys.write(rel, text);
        EXPECT_EQ(sys.probe().availableBytes(), c.expected) << c.name;
    }
}

TEST(MemoryProbe, UnreadableMeminfoGivesZeroSoCallersTakeTheFrugalPath)
{
    FakeSystem sys;
    // No meminfo is written, and the cgroup entry alone must not produce a figure.
    sys.write("proc/self/cgroup", "0::/\n");
    EXPECT_EQ(sys.probe().availableBytes(), 0u);
    EXPECT_GT(MemoryProbe().availableBytes(), 0u);  // this machine
}

}  // namespace
