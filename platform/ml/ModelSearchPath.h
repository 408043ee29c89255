#pragma once
// Where networks are looked for, first match wins: the folders in
// $QUILLMO_MODELS (a path list), the user's data folder
// (~/.local/share/Quillmo/models), the installed share folder, then the
// build's model folder. locate() gives the path of <name>.onnx in the first
// folder holding one, or an empty string. setDirectories() replaces the list
// (for tests and the command-line tool); an empty list restores the default.
// Safe to use from any thread.

#include <QString>
#include <QStringList>

class ModelSearchPath {
public:
    static QStringList directories();
    static void setDirectories(const QStringList& directories);
    static QString locate(const QString& name);
};
