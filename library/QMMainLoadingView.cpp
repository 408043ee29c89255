/*
 * Builds a grid of plain coloured labels that the layout keeps equal in size, whatever size the
 * view is given.
 */
#include "library/QMMainLoadingView.h"

#include "shell/QMUtils.h"

#include <QGridLayout>
#include <QLabel>

QMMainLoadingView::QMMainLoadingView(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(gap);
    const QColor dark = QMUtils::colorFromHex(QStringLiteral("1d1d1d")).value_or(QColor(29, 29, 29));
    for (int r = 0; r < numberOfRows; ++r) {
        for (int c = 0; c < numberOfColumns; ++c) {
            // Image views without images: only their background shows.
            auto* square = new QLabel(this);
            square->setAutoFillBackground(true);
            QPalette pal = square->palette();
            pal.setColor(QPalette::Window, dark);
            square->setPalette(pal);
            square->setMinimumSize(0, 0);
            // Together with the zero minimum this takes the labels' own size hints out of the sum,
            // so the equal stretches below decide alone: 180 less two gaps of 6 is 168, a third of
            // which is 56.
            square->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            grid->addWidget(square, r, c);
            m_squares.append(square);
        }
    }
    for (int i = 0; i < numberOfRows; ++i)
        grid->setRowStretch(i, 1);
    for (int i = 0; i < numberOfColumns; ++i)
        grid->setColumnStretch(i, 1);
}
