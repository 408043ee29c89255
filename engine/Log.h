#pragma once
// Quillmo logs failures as plain lines on standard output, with no levels.
// qmLog writes one line and flushes, and is safe to call from any thread.

#include <QString>

void qmLog(const QString& line);
