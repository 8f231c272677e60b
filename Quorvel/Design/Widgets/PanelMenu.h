#pragma once
// A menu opened from inside the notch panel wears the panel's look: dark
// like the panel and its tooltips, white text, a faint white row under the
// pointer or the keyboard, so a check mark drawn in the panel's white stays
// visible on every row.
class QMenu;

namespace Quorvel::PanelMenu {

void style(QMenu& menu);

} // namespace Quorvel::PanelMenu
