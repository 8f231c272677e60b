#pragma once
// The way from the notch into the settings window. The shell names a page;
// the application decides which window shows it.
#include "QuorvelKit/SettingsWindow/SettingsTab.h"

#include <QString>
#include <functional>

namespace Quorvel {

using QuorvelKit::kSettingsTabs;
using QuorvelKit::SettingsTab;

QString title(SettingsTab tab);

namespace SettingsRoute {
// Set once where the application is put together; until then (and in tests
// that set none) opening does nothing.
void setOpener(std::function<void(SettingsTab, const QString& section)> opener);
// Opens the window at `tab`; a `section` (the title of one of the page's
// sections) is scrolled into view, without moving the keyboard into it.
void open(SettingsTab tab, const QString& section = {});
} // namespace SettingsRoute

} // namespace Quorvel
