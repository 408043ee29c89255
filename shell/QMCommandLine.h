#pragma once
// The program's command line: --help, --version, --library DIR and one
// optional photo to open. In: the arguments as the process got them (the
// program name first). Out: what to do, with the library folder as an
// absolute path and the photo as an absolute local path. Fails with
// action `error` and a one-line message for an unknown option, a missing
// or unusable library folder, or more than one photo; nothing is stored
// by parsing itself.

#include <QString>
#include <QStringList>

class QMCommandLine {
public:
    enum class Action { run, help, version, error };

    struct Result {
        Action action = Action::run;
        QString libraryRoot;  // empty: keep the stored library
        QString photoFile;    // empty: start on the grid
        QString message;      // the error, or the help or version text
    };

    static Result parse(const QStringList& arguments);
};
