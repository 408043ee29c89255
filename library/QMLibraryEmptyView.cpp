/*
 * Stacks a title, a detail text and a button in one column and passes the button's tap on. The
 * constructor does the styling and layout once; setContent may be called repeatedly afterwards and
 * changes only texts and visibility.
 */
#include "library/QMLibraryEmptyView.h"

#include "shell/QMUtils.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QMLibraryEmptyView::QMLibraryEmptyView(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_detail(new QLabel(this))
    , m_action(new QPushButton(this))
{
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 17px; font-weight: bold; }"));
    m_detail->setObjectName(QStringLiteral("emptyDetail"));
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    // Lets the user select and copy the detail text with the mouse.
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detail->setStyleSheet(QStringLiteral("QLabel { color: #AAAAAA; font-size: 14px; }"));
    const QColor theme = QMUtils::themeColor().value_or(QColor(0xF5, 0xD5, 0x46));
    m_action->setObjectName(QStringLiteral("emptyAction"));
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setMinimumHeight(40);
    m_action->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; border: none; border-radius: 20px;"
                                           " font-size: 15px; font-weight: bold; padding: 0 24px; }"
                                           "QPushButton:pressed { background: %2; }"
                                           "QPushButton:focus { border: 2px solid white; }")
                                .arg(theme.name(), theme.darker(115).name()));
    // actionTapped is read at the moment of the click, so it can be set or replaced at any time
    // after construction; an unset one is skipped.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (actionTapped)
            actionTapped();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // The stretches of 1 above and 2 below place the block higher than the middle: of 300 spare
    // points, 100 go above it and 200 below.
    layout->addStretch(1);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
    layout->addSpacing(8);
    // The alignment keeps the button at its own width instead of stretching it across the column.
    layout->addWidget(m_action, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}

void QMLibraryEmptyView::setContent(const QString& title, const QString& detail, const QString& action)
{
    m_title->setText(title);
    m_detail->setText(detail);
    // A hidden widget takes no room in the layout, so an empty detail or action closes up.
    m_detail->setVisible(!detail.isEmpty());
    m_action->setText(action);
    m_action->setVisible(!action.isEmpty());
}
