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
void setOpener(std::function<void(SettingsTab)> opener);
void open(SettingsTab tab);
} // namespace SettingsRoute

} // namespace Quorvel
