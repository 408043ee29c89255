#pragma once
// A one-line progress bar on standard error for folder runs: redrawn in
// place on a terminal, one line per step otherwise (logs stay readable).

#include <QString>

class ProgressBar {
public:
    explicit ProgressBar(int total);
    void step(int done, const QString& label);
    void finish();

private:
    int m_total;
    bool m_terminal;
};
