/*
 * Runs the erase and HD operations from the command line, on one image or on a folder of them.
 * CliTool::run() parses the arguments into Options, and plan() turns the paths into a list of
 * Jobs, checking them all before anything is written. Each job then goes through eraseOne() or
 * hdOne(), which read the inputs, call the engine and write the output. Errors travel as strings,
 * where an empty one means success. A refused command line or plan ends the run at once, while a
 * failed job is reported and the next one still runs.
 */
#include "cli/CliTool.h"

#include "cli/ImageFiles.h"
#include "engine/selection/MaskBounds.h"
#include "cli/ProgressBar.h"
#include "engine/HDUpscaler.h"
#include "engine/RegionWorker.h"
#include "engine/models/ModelRunner.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// Exit codes: 2 when the arguments or the plan are refused before any job starts, 1 when at least
// one job failed.
constexpr int kUsageError = 2;
constexpr int kRunError = 1;
constexpr int kDefaultJpegQuality = 95;

void printError(const QString& line)
{
    std::fprintf(stderr, "quillmo-cli: %s\n", line.toLocal8Bit().constData());
}

const char* const kUsage =
    "usage: quillmo-cli erase --image IN --mask MASK --out OUT [--tool brush|lasso|rectangle]\n"
    "                         [--brush-width N] [--mode auto|crop|whole]\n"
    "       quillmo-cli hd --image IN --rect X,Y,W,H --out OUT\n"
    "  common: [--force] (overwrite OUT) [--quality 1-100] (JPEG) [--format png|jpg|...] (folder output)\n"
    "  IN, MASK and OUT may be folders: images and masks pair up by base name.\n";

// One image to process. The mask stays empty for hd, and plan() relies on that when it compares
// the output with the inputs.
struct Job {
    QString image;
    QString mask;
    QString out;
};

// The parsed command line, shared by all jobs. The tool, brushWidth and mode fields matter to
// erase alone, rect to hd alone.
struct Options {
    bool erase = true;
    BrushMode tool = BrushMode::lasso;
    double brushWidth = MaskBounds::kDefaultBrushWidth;
    std::optional<InpaintingMode> mode;  // none = from available memory
    QRectF rect;
    bool force = false;
    int quality = kDefaultJpegQuality;
    QString format;
};

// Why a whole run cannot start; empty when it can.
struct Plan {
    // May already hold some jobs when error is set, so check error first.
    QList<Job> jobs;
    bool folder = false;
    QString error;
};

// Gives a path a form that can be compared. An existing file resolves through symbolic links, so a
// link to the photo equals the photo itself; canonicalFilePath() is empty for a missing file,
// hence the absolute path as fallback.
QString samePath(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

// Lists bare file names, sorted, from the top level of the folder; subfolders are not entered.
QStringList imagesIn(const QString& folder)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Readable, QDir::Name))
        if (ImageFiles::isImageName(name))
            names << name;
    return names;
}

// Works out every input and output path and stops at the first problem, so that a folder run does
// not fail halfway over a missing mask or an existing output. It only inspects the file system;
// run() creates the output folder afterwards.
Plan plan(const Options& o, const QString& image, const QString& mask, const QString& out)
{
    Plan p;
    const QFileInfo imageInfo(image);
    if (!imageInfo.exists()) {
        p.error = QStringLiteral("%1: no such file or folder").arg(image);
        return p;
    }
    p.folder = imageInfo.isDir();

    if (!p.folder) {
        // isDir() is also false for a missing path, so a mask file that does not exist passes here
        // and is left to the read in eraseOne().
        if (o.erase && QFileInfo(mask).isDir()) {
            p.error = QStringLiteral("%1: is a folder, expected a mask file (the image is a file)").arg(mask);
            return p;
        }
        if (QFileInfo(out).isDir()) {
            p.error = QStringLiteral("%1: is a folder, expected an output file").arg(out);
            return p;
        }
        p.jobs.append({image, mask, out});
    } else {
        if (o.erase && !QFileInfo(mask).isDir()) {
            p.error = QStringLiteral("%1: expected a folder of masks (the image is a folder)").arg(mask);
            return p;
        }
        // A missing output folder is fine here, since run() makes it.
        if (QFileInfo(out).exists() && !QFileInfo(out).isDir()) {
            p.error = QStringLiteral("%1: expected an output folder (the image is a folder)").arg(out);
            return p;
        }
        const QStringList names = imagesIn(image);
        if (names.isEmpty()) {
            p.error = QStringLiteral("%1: no images in this folder").arg(image);
            return p;
        }
        // Maps base name to file name. insert() replaces an earlier entry, so with both a.jpg and
        // a.png in the mask folder the later name in sort order, a.png, is used.
        QHash<QString, QString> masksByBase;
        if (o.erase) {
            for (const QString& name : imagesIn(mask))
                masksByBase.insert(QFileInfo(name).completeBaseName(), name);
        }
        QSet<QString> outNames;
        for (const QString& name : names) {
            // Strips the last suffix only: "trip.01.jpg" pairs with "trip.01.png", not with
            // "trip.png".
            const QString base = QFileInfo(name).completeBaseName();
            Job job;
            job.image = QDir(image).filePath(name);
            if (o.erase) {
                const auto found = masksByBase.constFind(base);
                if (found == masksByBase.constEnd()) {
                    p.error = QStringLiteral("%1: no mask named %2.* in %3").arg(job.image, base, mask);
                    return p;
                }
                job.mask = QDir(mask).filePath(*found);
            }
            // Without --format the output keeps the input's name and extension. With --format png,
            // a.jpg and a.jpeg would both become a.png, and the second would overwrite the first;
            // the check below refuses that.
            const QString outName = o.format.isEmpty() ? name : base + QLatin1Char('.') + o.format;
            if (outNames.contains(outName)) {
                p.error = QStringLiteral("%1: two images would be written to this name").arg(outName);
                return p;
            }
            outNames.insert(outName);
            job.out = QDir(out).filePath(outName);
            p.jobs.append(job);
        }
    }

    for (const Job& job : p.jobs) {
        if (!ImageFiles::canWrite(job.out)) {
            p.error = QStringLiteral("%1: cannot write this format (use .png or .jpg)").arg(job.out);
            return p;
        }
        // Applies to a single output file only. In a folder run the folder may not exist yet.
        if (!p.folder && !QFileInfo(QFileInfo(job.out).absolutePath()).isDir()) {
            p.error = QStringLiteral("%1: the folder does not exist").arg(QFileInfo(job.out).absolutePath());
            return p;
        }
        const QString target = samePath(job.out);
        // The original photo and its mask are never written to, --force or not.
        if (target == samePath(job.image) || (!job.mask.isEmpty() && target == samePath(job.mask))) {
            p.error = QStringLiteral("%1: is an input; choose another output").arg(job.out);
            return p;
        }
        if (QFileInfo::exists(job.out) && !o.force) {
            p.error = QStringLiteral("%1: exists (use --force to overwrite)").arg(job.out);
            return p;
        }
    }
    return p;
}

// The overlay is the photo's aspect-fit rectangle, so the mask has the
// photo's aspect up to the rounding of its pixel size.
bool sameAspect(QSize image, QSize mask)
{
    // Predicts the mask height from its width: a 4000 x 3000 photo and a mask 1200 wide give 900.
    // The tolerance is 1% of the mask height but at least 2 pixels, so 905 passes (off by 5,
    // allowed 9.05) and 910 does not (off by 10, allowed 9.1).
    const double expectedHeight = double(mask.width()) * image.height() / image.width();
    return std::abs(mask.height() - expectedHeight) <= std::max(2.0, 0.01 * mask.height());
}

// Returns an empty string on success, else the message to print. The mask is read and turned into
// a selection first, so an unusable one is reported before the photo is decoded.
QString eraseOne(const Options& o, const Job& job)
{
    QString error;
    QImage mask = ImageFiles::read(job.mask, &error);
    if (mask.isNull())
        return error;
    const std::optional<MaskBounds::Selection> selection = MaskBounds::fromMask(mask, o.tool, o.brushWidth, &error);
    // Lets go of the decoded mask before the photo is loaded; from here on only selection->mask is
    // used.
    mask = QImage();
    if (!selection)
        return QStringLiteral("%1: %2").arg(job.mask, error);
    const QImage image = ImageFiles::read(job.image, &error);
    if (image.isNull())
        return error;
    if (!sameAspect(image.size(), selection->mask.size()))
        return QStringLiteral("%1: the mask is %2 x %3, which does not have the image's aspect (%4 x %5)")
            .arg(job.mask).arg(selection->mask.width()).arg(selection->mask.height())
            .arg(image.width()).arg(image.height());

    RegionRequest request;
    request.mask = selection->mask;
    request.input = image;
    request.cropRect = selection->cropRect;
    request.mergeRect = selection->mergeRect;
    // Without --mode the choice is made anew for each job, so the images of one folder run may be
    // processed in different modes.
    request.mode = o.mode ? *o.mode : RegionWorker::chooseModeNow();
    const RegionResult result = RegionWorker()(request);
    if (!result.ok())
        return QStringLiteral("%1: %2").arg(job.image, result.error);
    if (!ImageFiles::write(result.composite, job.out, o.quality, &error))
        return error;
    return {};
}

// Returns an empty string on success, like eraseOne(). The rectangle is checked here and not while
// parsing because the image size is known only now, and it can differ between the images of a
// folder.
QString hdOne(const Options& o, const Job& job)
{
    QString error;
    const QImage image = ImageFiles::read(job.image, &error);
    if (image.isNull())
        return error;
    // Touching the edges counts as inside: 0,0,4000,3000 fits a 4000 x 3000 image, while
    // 1,0,4000,3000 does not.
    if (!QRectF(image.rect()).contains(o.rect))
        return QStringLiteral("%1: the rectangle %2,%3,%4,%5 is not inside the image (%6 x %7)")
            .arg(job.image).arg(o.rect.x()).arg(o.rect.y()).arg(o.rect.width()).arg(o.rect.height())
            .arg(image.width()).arg(image.height());
    // Declared outside the block so that the patch and the upscaled image are released before the
    // result is encoded.
    QImage composite;
    {
        const QImage patch = RegionWorker::cropImage(image, o.rect);
        const ModelRunner::Result up = ModelRunner::upscale(patch);  // a rectangle is kept whole
        if (!up.ok())
            return QStringLiteral("%1: %2").arg(job.image, up.error);
        composite = HDUpscaler::composite(image, up.image, o.rect, QImage());
    }
    if (composite.isNull())
        return QStringLiteral("%1: the result could not be composed").arg(job.image);
    if (!ImageFiles::write(composite, job.out, o.quality, &error))
        return error;
    return {};
}

// Accepts four comma-separated numbers, with spaces around them and fractions allowed. A negative
// X or Y passes here and is refused by the containment check in hdOne().
std::optional<QRectF> parseRect(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return std::nullopt;
    }
    if (!(v[2] > 0) || !(v[3] > 0))
        return std::nullopt;
    return QRectF(v[0], v[1], v[2], v[3]);
}

}  // namespace

// Expects the program name in arguments[0] and the command in arguments[1], and returns the
// process exit code.
int CliTool::run(const QStringList& arguments)
{
    // Asking for help prints to stdout and succeeds; giving no command prints the same text to
    // stderr and counts as a usage error.
    if (arguments.size() < 2 || arguments[1] == QLatin1String("--help") || arguments[1] == QLatin1String("-h")) {
        std::fputs(kUsage, arguments.size() < 2 ? stderr : stdout);
        return arguments.size() < 2 ? kUsageError : 0;
    }
    Options o;
    const QString command = arguments[1];
    if (command != QLatin1String("erase") && command != QLatin1String("hd")) {
        printError(QStringLiteral("unknown command '%1' (erase or hd)").arg(command));
        return kUsageError;
    }
    o.erase = command == QLatin1String("erase");

    QCommandLineParser parser;
    const QCommandLineOption imageOpt(QStringLiteral("image"), {}, QStringLiteral("IN"));
    const QCommandLineOption maskOpt(QStringLiteral("mask"), {}, QStringLiteral("MASK"));
    const QCommandLineOption outOpt(QStringLiteral("out"), {}, QStringLiteral("OUT"));
    const QCommandLineOption toolOpt(QStringLiteral("tool"), {}, QStringLiteral("TOOL"));
    const QCommandLineOption widthOpt(QStringLiteral("brush-width"), {}, QStringLiteral("N"));
    const QCommandLineOption modeOpt(QStringLiteral("mode"), {}, QStringLiteral("MODE"));
    const QCommandLineOption rectOpt(QStringLiteral("rect"), {}, QStringLiteral("X,Y,W,H"));
    const QCommandLineOption forceOpt(QStringLiteral("force"));
    const QCommandLineOption qualityOpt(QStringLiteral("quality"), {}, QStringLiteral("N"));
    const QCommandLineOption formatOpt(QStringLiteral("format"), {}, QStringLiteral("EXT"));
    parser.addOptions({imageOpt, outOpt, forceOpt, qualityOpt, formatOpt});
    // Each command registers its own options only, so --mask with hd or --rect with erase fails in
    // parse() as unknown.
    if (o.erase)
        parser.addOptions({maskOpt, toolOpt, widthOpt, modeOpt});
    else
        parser.addOption(rectOpt);

    QStringList args = arguments;
    // The command would otherwise show up as a positional argument and be refused below. The
    // program name stays, because the parser skips the first entry.
    args.removeAt(1);
    // parse() reports failure to the caller, where process() would end the program itself and
    // bypass the exit codes used here.
    if (!parser.parse(args)) {
        printError(parser.errorText());
        return kUsageError;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
        return kUsageError;
    }
    QStringList required{QStringLiteral("image"), QStringLiteral("out")};
    required << (o.erase ? QStringLiteral("mask") : QStringLiteral("rect"));
    for (const QString& name : required) {
        // An option given with an empty value is refused as well, so plan() never sees an empty
        // path.
        if (!parser.isSet(name) || parser.value(name).isEmpty()) {
            printError(QStringLiteral("--%1 is required").arg(name));
            return kUsageError;
        }
    }

    o.force = parser.isSet(forceOpt);
    if (parser.isSet(qualityOpt)) {
        bool ok = false;
        o.quality = parser.value(qualityOpt).toInt(&ok);
        if (!ok || o.quality < 1 || o.quality > 100) {
            printError(QStringLiteral("--quality must be a whole number from 1 to 100"));
            return kUsageError;
        }
    }
    // Lowercased, so "PNG" produces names ending in ".png". It is used for folder output only; an
    // unsupported format is caught by the canWrite() check in plan().
    o.format = parser.value(formatOpt).toLower();
    if (o.erase) {
        const QString tool = parser.isSet(toolOpt) ? parser.value(toolOpt) : QStringLiteral("lasso");
        if (tool == QLatin1String("brush"))
            o.tool = BrushMode::brush;
        else if (tool == QLatin1String("lasso"))
            o.tool = BrushMode::lasso;
        else if (tool == QLatin1String("rectangle"))
            o.tool = BrushMode::rectangle;
        else {
            printError(QStringLiteral("--tool must be brush, lasso or rectangle"));
            return kUsageError;
        }
        if (parser.isSet(widthOpt)) {
            bool ok = false;
            o.brushWidth = parser.value(widthOpt).toDouble(&ok);
            if (!ok || !(o.brushWidth >= 1) || o.brushWidth > 10000) {
                printError(QStringLiteral("--brush-width must be a number from 1 to 10000 (mask pixels)"));
                return kUsageError;
            }
        }
        // "auto" matches neither of the first two branches and leaves o.mode unset, which
        // eraseOne() takes as its cue to choose.
        const QString mode = parser.isSet(modeOpt) ? parser.value(modeOpt) : QStringLiteral("auto");
        if (mode == QLatin1String("crop"))
            o.mode = InpaintingMode::cropROI;
        else if (mode == QLatin1String("whole"))
            o.mode = InpaintingMode::wholeImage;
        else if (mode != QLatin1String("auto")) {
            printError(QStringLiteral("--mode must be auto, crop or whole"));
            return kUsageError;
        }
    } else {
        const auto rect = parseRect(parser.value(rectOpt));
        if (!rect) {
            printError(QStringLiteral("--rect must be X,Y,W,H in image pixels with W and H above 0"));
            return kUsageError;
        }
        o.rect = *rect;
    }

    const Plan p = plan(o, parser.value(imageOpt), o.erase ? parser.value(maskOpt) : QString(), parser.value(outOpt));
    if (!p.error.isEmpty()) {
        printError(p.error);
        return kUsageError;
    }
    // Runs after the plan is accepted, so a refused run leaves no new folder behind. An existing
    // folder counts as success.
    if (p.folder && !QDir().mkpath(parser.value(outOpt))) {
        printError(QStringLiteral("%1: cannot make the output folder").arg(parser.value(outOpt)));
        return kUsageError;
    }

    int failures = 0;
    // Stays empty for a single file, which then runs without a progress bar.
    std::optional<ProgressBar> progress;
    if (p.folder)
        progress.emplace(p.jobs.size());
    for (int i = 0; i < p.jobs.size(); ++i) {
        const Job& job = p.jobs[i];
        if (progress)
            progress->step(i, QFileInfo(job.image).fileName());
        const QString error = o.erase ? eraseOne(o, job) : hdOne(o, job);
        // A failure does not stop the loop. The bar is finished before the message is printed and
        // stepped again for the next image, so ProgressBar has to accept step() after finish().
        if (!error.isEmpty()) {
            if (progress)
                progress->finish();
            printError(error);
            ++failures;
        }
    }
    if (progress) {
        progress->step(p.jobs.size(), QStringLiteral("done"));
        progress->finish();
    }
    // A single file has already had its error printed in the loop, so the summary is for folders
    // only.
    if (failures > 0 && p.folder)
        printError(QStringLiteral("%1 of %2 images failed").arg(failures).arg(p.jobs.size()));
    return failures > 0 ? kRunError : 0;
}
