/*
 * Gives a menu the same dark colours twice, through its palette and through a style sheet, so that
 * parts drawn from either one match.
 */
#include "Quorvel/Design/Widgets/PanelMenu.h"
#include "Quorvel/Design/Tokens/Fonts.h"

#include <QMenu>
#include <QPalette>

namespace Quorvel::PanelMenu {

void style(QMenu& menu) {
    menu.setFont(Fonts::system(12));
    // The palette too, for what the style sheet leaves to it (the check
    // indicator of checkable items, disabled text).
    QPalette pal = menu.palette();
    // The same shade as #1C1C1E in the sheet below; a change to one needs the other.
    pal.setColor(QPalette::Window, QColor(0x1C, 0x1C, 0x1E));
    pal.setColor(QPalette::Base, QColor(0x1C, 0x1C, 0x1E));
    pal.setColor(QPalette::WindowText, QColor(255, 255, 255, 230));
    pal.setColor(QPalette::Text, QColor(255, 255, 255, 230));
    pal.setColor(QPalette::ButtonText, QColor(255, 255, 255, 230));
    pal.setColor(QPalette::Highlight, QColor(0x3A, 0x3A, 0x3C));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    // The calls above without a group set every group, the disabled one included, so these two
    // must come after them. An alpha of 90 is about 35 percent, against 90 percent for enabled
    // text.
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(255, 255, 255, 90));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(255, 255, 255, 90));
    menu.setPalette(pal);
    // Replaces a style sheet set on the menu earlier, rather than adding to it.
    menu.setStyleSheet(
        QStringLiteral("QMenu { background: #1C1C1E; color: rgba(255,255,255,230); border: 1px solid "
                       "#3A3A3C; padding: 4px; }"
                       "QMenu::item { padding: 4px 16px 4px 8px; background: transparent; }"
                       "QMenu::item:selected { background: #3A3A3C; color: white; }"
                       "QMenu::item:disabled { color: rgba(255,255,255,90); }"
                       "QMenu::separator { height: 1px; background: #3A3A3C; margin: 4px 6px; }"
                       "QMenu::icon { padding-left: 6px; }"));
}

} // namespace Quorvel::PanelMenu
