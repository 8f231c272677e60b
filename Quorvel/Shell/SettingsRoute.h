#pragma once
// The way from the notch into the settings window. The shell names a page;
// the application decides which window shows it.
#include <QString>
#include <array>
#include <functional>
#include <string_view>

namespace Quorvel {

// The pages of the settings window, in sidebar order.
enum class SettingsTab { general, notch, appearance, tools, agents, halvo, revenue, about };

inline constexpr std::array<SettingsTab, 8> kSettingsTabs{
    SettingsTab::general, SettingsTab::notch, SettingsTab::appearance, SettingsTab::tools,
    SettingsTab::agents,  SettingsTab::halvo, SettingsTab::revenue,    SettingsTab::about};

std::string_view raw(SettingsTab tab);
QString title(SettingsTab tab);

namespace SettingsRoute {
// Set once where the application is put together; until then (and in tests
// that set none) opening does nothing.
void setOpener(std::function<void(SettingsTab)> opener);
void open(SettingsTab tab);
} // namespace SettingsRoute

} // namespace Quorvel
