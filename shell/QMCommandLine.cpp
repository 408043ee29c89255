/*
 * Turns an argument list into a Result without printing or exiting, so help, version and errors
 * all go back to the caller to act on. The checks run in a fixed order and return early: parse
 * errors, help, version, the library folder, then the number of photos. So --help wins over a bad
 * folder but not over an unknown option. The folder is checked on disk, while the photo path is
 * made absolute without testing that the file exists.
 */
#include "shell/QMCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// Launchers may hand over a file: URL instead of a path.
QString localPath(const QString& argument)
{
    if (argument.startsWith(QLatin1String("file:"))) {
        const QUrl url(argument);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return argument;
}

}  // namespace

QMCommandLine::Result QMCommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quillmo removes unwanted objects from your photos."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption library(QStringLiteral("library"),
                                     QStringLiteral("Use DIR as the photo library from now on."),
                                     QStringLiteral("DIR"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(library);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A photo to open in the editor."),
                                 QStringLiteral("[FILE]"));

    Result result;
    // parse() only reports a failure; QCommandLineParser::process() would print the error and end
    // the program itself.
    if (!parser.parse(arguments)) {
        result.action = Action::error;
        result.message = parser.errorText();
        return result;
    }
    if (parser.isSet(help)) {
        result.action = Action::help;
        result.message = parser.helpText();
        // Without an application object the parser cannot know its own name.
        if (!arguments.isEmpty())
            result.message.replace(QStringLiteral("<executable_name>"), QFileInfo(arguments.first()).fileName());
        return result;
    }
    if (parser.isSet(version)) {
        result.action = Action::version;
        result.message = QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(),
                                                     QCoreApplication::applicationVersion());
        return result;
    }
    if (parser.isSet(library)) {
        const QString dir = parser.value(library);
        const QFileInfo info(dir);
        // Covers an empty value as in --library=, a path that does not exist and a path that names
        // a plain file.
        if (dir.isEmpty() || !info.isDir()) {
            result.action = Action::error;
            result.message = QStringLiteral("No such folder: %1").arg(dir);
            return result;
        }
        // On Unix, listing a folder needs the read permission and reaching the files in it needs
        // the execute permission, so both are required.
        if (!info.isReadable() || !info.isExecutable()) {
            result.action = Action::error;
            result.message = QStringLiteral("The folder cannot be read: %1").arg(dir);
            return result;
        }
        // Made absolute because the folder is stored for later runs, which may start in another
        // working directory.
        result.libraryRoot = QDir::cleanPath(info.absoluteFilePath());
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        result.action = Action::error;
        result.message = QStringLiteral("Give at most one photo to open.");
        return result;
    }
    // An empty FILE argument counts as no photo, so photoFile stays empty.
    if (!files.isEmpty() && !files.first().isEmpty())
        result.photoFile = QDir::cleanPath(QFileInfo(localPath(files.first())).absoluteFilePath());
    return result;
}
