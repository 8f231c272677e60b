#pragma once
#include <QPointer>
#include <QString>
#include <array>
#include <string_view>

class QLabel;
class QWidget;

namespace Quorvel {

// The pages of the settings window, in sidebar order.
enum class SettingsTab { general, notch, appearance, tools, agents, halvo, revenue, about };

inline constexpr std::array<SettingsTab, 8> kSettingsTabs{
    SettingsTab::general, SettingsTab::notch, SettingsTab::appearance, SettingsTab::tools,
    SettingsTab::agents,  SettingsTab::halvo, SettingsTab::revenue,    SettingsTab::about};

std::string_view raw(SettingsTab tab);
QString title(SettingsTab tab);

// The one settings window. Until its pages exist it is a small window that
// names the page it was opened at.
class SettingsWindowController {
public:
    static SettingsWindowController& shared();

    // Creates the window on first use, switches it to `tab` and brings it to
    // the front with the keyboard focus.
    void show(SettingsTab tab);

    SettingsTab currentTab() const { return current_; }
    QWidget* window() const { return window_; }

private:
    SettingsTab current_ = SettingsTab::general;
    QPointer<QWidget> window_;
    QPointer<QLabel> pageTitle_;
};

} // namespace Quorvel
