/*
 * Builds one palette by hand and installs it for the whole application together with the Fusion
 * style. Surfaces get lighter as they stack up: a black window, 0x1c for the base behind text,
 * 0x2c for buttons and tooltips.
 */
#include "platform/ui/DarkAppearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

QPalette DarkAppearance::palette()
{
    QPalette p;
    const QColor window(0x00, 0x00, 0x00);
    const QColor base(0x1c, 0x1c, 0x1e);
    const QColor raised(0x2c, 0x2c, 0x2e);
    const QColor text(0xff, 0xff, 0xff);
    const QColor dimText(0x8e, 0x8e, 0x93);
    const QColor accent(0x0a, 0x84, 0xff);

    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, raised);
    p.setColor(QPalette::ToolTipBase, raised);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dimText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, raised);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x45, 0x3a));
    p.setColor(QPalette::Light, QColor(0x48, 0x48, 0x4a));
    p.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3c));
    p.setColor(QPalette::Mid, QColor(0x2c, 0x2c, 0x2e));
    p.setColor(QPalette::Dark, QColor(0x12, 0x12, 0x12));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::LinkVisited, QColor(0xbf, 0x5a, 0xf2));

    // setColor() without a group writes the active, inactive and disabled groups alike, so these
    // overrides must come after the general colours or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x63, 0x63, 0x66));
    // The same shade as the base colour, so a disabled button loses its raised look.
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x1c, 0x1c, 0x1e));
    return p;
}

void DarkAppearance::apply()
{
    // Fusion draws every control from the palette, so no desktop theme
    // colour leaks through.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(palette());
}
