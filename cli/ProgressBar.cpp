/*
 * Formats a bar, a count and a label for each step, ending the line itself only when standard
 * error is not a terminal.
 */
#include "cli/ProgressBar.h"

#include <cstdio>

#include <unistd.h>

ProgressBar::ProgressBar(int total)
    : m_total(total), m_terminal(isatty(fileno(stderr)) != 0)
{
}

void ProgressBar::step(int done, const QString& label)
{
    constexpr int kWidth = 30;
    // Integer division rounds down: 3 of 7 gives 90 / 7 = 12 marks. A zero total shows a full bar.
    const int filled = m_total > 0 ? done * kWidth / m_total : kWidth;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(kWidth - filled, QLatin1Char('.'));
    const QByteArray line = QStringLiteral("[%1] %2/%3 %4").arg(bar).arg(done).arg(m_total).arg(label).toLocal8Bit();
    if (m_terminal)
        std::fprintf(stderr, "\r\033[K%s", line.constData());
    else
        std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

void ProgressBar::finish()
{
    if (m_terminal)
        std::fprintf(stderr, "\n");
}
