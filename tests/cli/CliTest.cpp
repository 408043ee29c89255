/*
 * Runs the built command-line tool as a separate process on files in a temporary folder, and
 * judges it only by its exit code, its error output and the files it leaves. SetUp() creates a
 * patterned photo and a mask for each test, run() starts the tool and returns an Outcome, and the
 * tests compare pixels, bytes or folder listings before and after. An exit code of 0 means
 * success, 1 a folder run in which an image failed, and 2 a request refused before work began.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A PNG whose header claims 50000 x 50000 pixels (10 GB decoded) and that
// holds hardly any data: it must be refused from the header alone.
QByteArray hugePngHeader()
{
    auto crc32 = [](const QByteArray& bytes) {
        quint32 c = 0xffffffffu;
        for (char ch : bytes) {
            c ^= quint8(ch);
            // The subtraction turns the low bit into a mask: 1 becomes all ones and applies the
            // polynomial, 0 becomes 0 and leaves the shifted value alone.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    // PNG stores its numbers with the highest byte first. 50000 is 0xC350, so it becomes the bytes
    // 00 00 C3 50 on any machine.
    auto be32 = [](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        // The length counts the data alone, while the checksum covers type and data. Both must be
        // right, or the file could be refused for a broken chunk instead of for its size.
        return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
    };
    // The length of 5 is given because the bytes include zeros, at which a plain C string would
    // end.
    const QByteArray ihdr = be32(50000) + be32(50000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray("\x78\x9c", 2)) +
        chunk("IEND", {});
}

struct Outcome {
    // Stays at -1 when the tool times out or crashes, so neither can be mistaken for an exit code
    // the tool chose.
    int code = -1;
    QString err;
};

// A photo with a pattern, and masks at half its size (a screen-sized overlay).
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        photo = path("photo.png");
        mask = path("mask.png");
        ASSERT_TRUE(testsupport::patternImage(240, 160).convertToFormat(QImage::Format_RGB32).save(photo));
        // The mask is half the photo's 240 x 160, so its white area at (50, 30), 20 x 15, selects
        // (100, 60), 40 x 30 in the photo.
        ASSERT_TRUE(maskImage(QSize(120, 80), QRect(50, 30, 20, 15)).save(mask));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // An empty rectangle leaves the mask black throughout, which the bad-input test uses as a mask
    // that selects nothing.
    static QImage maskImage(QSize size, QRect white)
    {
        QImage m(size, QImage::Format_Grayscale8);
        m.fill(0);
        QPainter(&m).fillRect(white, Qt::white);
        return m;
    }

    Outcome run(const QStringList& args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLMO_MODELS", m_dir.filePath("no-models"));  // the built-in models, always
        // Points the home folder at the temporary one, so the user's own settings play no part in
        // the result.
        env.insert("HOME", m_dir.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUILLMO_CLI_PATH), args);
        if (!p.waitForFinished(120000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // Only the tool's own files: no temporary file left next to an output.
    QStringList filesIn(const QString& dir) const
    {
        // Hidden files are listed too, so a leftover with a leading dot would show. Sorting by
        // name makes two listings comparable.
        return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir m_dir;
    QString photo, mask;
};

// The selection is (100, 60, 40, 30) in photo pixels; its feathered rim
// reaches (2 + 3) mask pixels = 10 photo pixels further.
const QRect kAffected(100 - 11, 60 - 11, 40 + 22, 30 + 22);

TEST_F(CliTest, EraseKeepsEveryPixelAwayFromTheSelectionInBothModes)
{
    const QImage before(photo);
    for (const char* mode : {"crop", "whole"}) {
        const QString out = path(QStringLiteral("out-%1.png").arg(mode));
        const Outcome r = run({"erase", "--image", photo, "--mask", mask, "--out", out, "--mode", mode});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QImage after(out);
        ASSERT_EQ(after.size(), before.size());
        int outside = 0, inside = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y))
                    ++(kAffected.contains(x, y) ? inside : outside);
        EXPECT_EQ(outside, 0) << mode;
        // More than 600 of the 1200 selected pixels must differ, so an output that is merely a
        // copy of the photo fails.
        EXPECT_GT(inside, 40 * 30 / 2) << mode;
    }
}

TEST_F(CliTest, HdChangesOnlyTheRectangle)
{
    const QString out = path("hd.png");
    const Outcome r = run({"hd", "--image", photo, "--rect", "30,20,50,40", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QImage before(photo), after(out);
    int outside = 0, inside = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                ++(QRect(30, 20, 50, 40).contains(x, y) ? inside : outside);
    // Unlike erasing, this mode gets no rim: a single changed pixel beyond the rectangle fails the
    // test.
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
}

TEST_F(CliTest, BadInputGetsOneLineANonZeroExitAndNoOutput)
{
    {
        // The QFile objects end with this block, which writes out their buffered data before the
        // tool reads the files.
        QFile f(path("corrupt.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\nthis is not a picture");
        QFile good(photo);
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        QFile t(path("truncated.png"));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // The first 200 bytes keep a valid PNG start, so this file fails later in reading than the
        // corrupt one does.
        t.write(good.readAll().left(200));
    }
    {
        QFile huge(path("huge.png"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write(hugePngHeader());
    }
    ASSERT_TRUE(maskImage(QSize(100, 100), QRect(10, 10, 20, 20)).save(path("square.png")));
    ASSERT_TRUE(maskImage(QSize(120, 80), QRect()).save(path("black.png")));
    QDir(m_dir.path()).mkdir("folder");
    const QString out = path("out.png");
    // The list ends with --out, so each case that extends it must put the output path first.
    const QStringList eraseTo{"erase", "--image", photo, "--mask", mask, "--out"};

    struct Case {
        const char* name;
        QStringList args;
    };
    const Case cases[] = {
        {"missing image", {"erase", "--image", path("nope.png"), "--mask", mask, "--out", out}},
        {"corrupt image", {"erase", "--image", path("corrupt.png"), "--mask", mask, "--out", out}},
        {"truncated image", {"erase", "--image", path("truncated.png"), "--mask", mask, "--out", out}},
        {"huge image", {"hd", "--image", path("huge.png"), "--rect", "0,0,10,10", "--out", out}},
        {"mask of another aspect", {"erase", "--image", photo, "--mask", path("square.png"), "--out", out}},
        {"empty mask", {"erase", "--image", photo, "--mask", path("black.png"), "--out", out}},
        {"folder as mask", {"erase", "--image", photo, "--mask", path("folder"), "--out", out}},
        {"folder as output", {"erase", "--image", photo, "--mask", mask, "--out", path("folder")}},
        {"output over the photo", eraseTo + QStringList{photo, "--force"}},
        {"unwritable format", eraseTo + QStringList{path("out.xyz")}},
        {"unknown tool", eraseTo + QStringList{out, "--tool", "spray"}},
        {"missing output", {"erase", "--image", photo, "--mask", mask}},
        {"unknown option", eraseTo + QStringList{out, "--colour", "red"}},
        {"hd rectangle outside", {"hd", "--image", photo, "--rect", "200,100,80,80", "--out", out}},
        {"hd malformed rectangle", {"hd", "--image", photo, "--rect", "1,2,3", "--out", out}},
        {"unknown command", {"paint", "--image", photo}},
    };
    // The bytes are kept because one case names the photo as its own output and adds --force,
    // which must still leave it untouched.
    const QByteArray photoBytes = [&] { QFile f(photo); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Taken after the last input is written, so any difference later is something the tool left
    // behind.
    const QStringList filesBefore = filesIn(m_dir.path());
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_NE(r.code, 0) << c.name;
        EXPECT_TRUE(r.err.startsWith("quillmo-cli: ")) << c.name << ": " << r.err.toStdString();
        // A single newline means the whole complaint fits on one line, with no usage text or
        // library messages around it.
        EXPECT_EQ(r.err.count('\n'), 1) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(filesIn(m_dir.path()), filesBefore) << c.name;
    }
    QFile f(photo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), photoBytes);
}

TEST_F(CliTest, AnExistingOutputIsKeptUnlessForced)
{
    const QString out = path("out.png");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QStringList args{"erase", "--image", photo, "--mask", mask, "--out", out};
    const Outcome refused = run(args);
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains("--force"));
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Refusing is not enough: the old content must also have survived the attempt.
    EXPECT_EQ(kept.readAll(), "keep me");
    kept.close();

    EXPECT_EQ(run(args + QStringList{"--force"}).code, 0);
    // The same arguments now succeed, and the file holds a picture of the photo's size in place of
    // the text.
    EXPECT_EQ(QImage(out).size(), QSize(240, 160));
}

TEST_F(CliTest, JpegQualityIsHonoured)
{
    for (const char* q : {"30", "95"})
        ASSERT_EQ(run({"hd", "--image", photo, "--rect", "0,0,10,10", "--out", path(QStringLiteral("q%1.jpg").arg(q)),
                       "--quality", q}).code, 0);
    // Both files have the same content and size in pixels, so a smaller file at 30 than at 95
    // shows that the option reached the encoder.
    EXPECT_LT(QFileInfo(path("q30.jpg")).size(), QFileInfo(path("q95.jpg")).size());
    EXPECT_NE(run({"hd", "--image", photo, "--rect", "0,0,10,10", "--out", path("q.jpg"), "--quality", "0"}).code, 0);
}

// A folder run pairs images with masks by name, shows progress, skips a
// corrupt image with its own line and writes the others.
TEST_F(CliTest, FolderRunPairsByNameAndSkipsOnlyTheBrokenImage)
{
    QDir root(m_dir.path());
    for (const char* sub : {"in", "masks"})
        root.mkdir(sub);
    for (const char* name : {"a", "b"}) {
        ASSERT_TRUE(QFile::copy(photo, path(QStringLiteral("in/%1.png").arg(name))));
        ASSERT_TRUE(QFile::copy(mask, path(QStringLiteral("masks/%1.png").arg(name))));
    }
    {
        QFile broken(path("in/c.png"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not an image at all");
    }
    ASSERT_TRUE(QFile::copy(mask, path("masks/c.jpg")));  // any image suffix pairs

    const Outcome r = run({"erase", "--image", path("in"), "--mask", path("masks"), "--out", path("out")});
    EXPECT_EQ(r.code, 1);
    // The broken image counts towards the progress, so the run still reaches three of three.
    EXPECT_TRUE(r.err.contains("3/3")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("c.png")) << r.err.toStdString();
    // Neither an empty nor a partial c.png may appear next to the two good results.
    EXPECT_EQ(filesIn(path("out")), (QStringList{"a.png", "b.png"}));

    // An image without its mask stops the run before anything is written.
    ASSERT_TRUE(QFile::copy(photo, path("in/d.png")));
    const Outcome unpaired = run({"erase", "--image", path("in"), "--mask", path("masks"), "--out", path("out2")});
    EXPECT_EQ(unpaired.code, 2);
    EXPECT_TRUE(unpaired.err.contains("d.png")) << unpaired.err.toStdString();
    // Pairs are checked before any work starts, so even the output folder has not been created.
    EXPECT_FALSE(QFileInfo::exists(path("out2")));
}

}  // namespace
