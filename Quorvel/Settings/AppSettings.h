#pragma once
// The notch's own settings: how it opens, the panel size, the screen, the
// dock's tools and order, the hot key, the last tool, the look, what the
// closed notch shows, the agent emoji and the Home widgets.
//
// Read once from the user defaults when created; every assignment writes its
// key (also when the value is unchanged) and performs its side effect, and
// the change signal fires only when the value really changed. Absent, wrongly
// typed and unknown stored values read as the defaults. Main thread only.
#include "QuorvelKit/Notch/NotchGeometry.h"
#include "QuorvelKit/Catalogue/SettingsChoices.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QObject>
#include <QString>

#include <memory>
#include <set>
#include <vector>

namespace Quorvel {

class Autostart;
class UserDefaults;

using QuorvelKit::ClosedStyle;
using QuorvelKit::DisplayChoice;
using QuorvelKit::HomeWidget;
using QuorvelKit::OpenMode;
using QuorvelKit::PanelSize;
using QuorvelKit::ThemeStyle;
using QuorvelKit::ToolID;

class AppSettings : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultHoverDelay = 0.15;
    static QString defaultAgentEmoji(); // "🤖"
    static std::vector<HomeWidget> defaultHomeWidgets();
    static std::vector<ToolID> defaultOrder();

    // Key names in the user defaults.
    struct Keys {
        static constexpr const char* kOpenMode = "openMode";
        static constexpr const char* kHoverDelay = "hoverDelay";
        static constexpr const char* kPanelSize = "panelSize";
        static constexpr const char* kDisplay = "display";
        static constexpr const char* kToolOrder = "toolOrder";
        static constexpr const char* kHiddenTools = "hiddenTools";
        static constexpr const char* kHotkeyOn = "hotkeyOn";
        static constexpr const char* kLastTool = "lastTool";
        static constexpr const char* kTheme = "theme";
        static constexpr const char* kClosedStyle = "closedStyle";
        static constexpr const char* kAgentEmoji = "agentEmoji";
        static constexpr const char* kHomeWidgets = "homeWidgets";
    };

    // Reads every key of `defaults` now. `autostart` answers and switches
    // launch at login (the user's autostart folder when null).
    explicit AppSettings(UserDefaults& defaults, std::shared_ptr<Autostart> autostart = nullptr,
                         QObject* parent = nullptr);
    ~AppSettings() override;

    OpenMode openMode() const { return openMode_; }
    void setOpenMode(OpenMode mode);
    double hoverDelay() const { return hoverDelay_; }
    void setHoverDelay(double seconds); // not finite or negative: the default
    PanelSize panelSize() const { return panelSize_; }
    void setPanelSize(PanelSize size);
    DisplayChoice display() const { return display_; }
    void setDisplay(DisplayChoice kDisplay);
    // Always every offered tool once; an assigned list is completed the same
    // way a stored one is.
    const std::vector<ToolID>& order() const { return order_; }
    void setOrder(const std::vector<ToolID>& order);
    const std::set<ToolID>& hidden() const { return hidden_; }
    void setHidden(const std::set<ToolID>& hidden);
    bool hotkeyOn() const { return hotkeyOn_; }
    void setHotkeyOn(bool on);
    ToolID lastTool() const { return lastTool_; }
    void setLastTool(ToolID tool);
    ThemeStyle theme() const { return theme_; }
    void setTheme(ThemeStyle kTheme); // also the look in force (Theme::current)
    ClosedStyle closedStyle() const { return closedStyle_; }
    void setClosedStyle(ClosedStyle style);
    const QString& agentEmoji() const { return agentEmoji_; }
    void setAgentEmoji(const QString& emoji);
    // Home's cards in order, each card once: a repeat, read or assigned,
    // keeps only its first place.
    const std::vector<HomeWidget>& homeWidgets() const { return homeWidgets_; }
    void setHomeWidgets(const std::vector<HomeWidget>& widgets);

    // The dock's tools: `order` without the hidden ones; home always stays.
    std::vector<ToolID> visibleTools() const;

    // Every setting back to its default; launch at login is left alone.
    void resetToDefaults();

    // Whether the desktop starts the application at login, as the autostart
    // entry says right now.
    bool launchAtLogin() const;
    // Writes or removes the autostart entry; a failure leaves the state as
    // the entry shows it and is not reported.
    void setLaunchAtLogin(bool on);

Q_SIGNALS:
    void openModeChanged(QuorvelKit::OpenMode mode);
    void hoverDelayChanged(double seconds);
    void panelSizeChanged(QuorvelKit::PanelSize size);
    void displayChanged(QuorvelKit::DisplayChoice kDisplay);
    void orderChanged();
    void hiddenChanged();
    void hotkeyOnChanged(bool on);
    void lastToolChanged(QuorvelKit::ToolID tool);
    void themeChanged(QuorvelKit::ThemeStyle kTheme);
    void closedStyleChanged(QuorvelKit::ClosedStyle style);
    void agentEmojiChanged(const QString& emoji);
    void homeWidgetsChanged();
    void launchAtLoginChanged(bool on);

    // Side effects of assignments, on every assignment, also of an equal
    // value. The notch controller lays its window out again on the first;
    // the hot key is registered again (or released) on the second.
    void layoutRequested();
    void hotkeyRegistrationRequested(bool on);

private:
    void load();

    UserDefaults& defaults_;
    std::shared_ptr<Autostart> autostart_;
    OpenMode openMode_ = OpenMode::hover;
    double hoverDelay_ = kDefaultHoverDelay;
    PanelSize panelSize_ = PanelSize::automatic;
    DisplayChoice display_ = DisplayChoice::automatic;
    std::vector<ToolID> order_;
    std::set<ToolID> hidden_;
    bool hotkeyOn_ = true;
    ToolID lastTool_ = ToolID::home;
    ThemeStyle theme_ = ThemeStyle::neon;
    ClosedStyle closedStyle_ = ClosedStyle::agentRevenue;
    QString agentEmoji_;
    std::vector<HomeWidget> homeWidgets_;
};

} // namespace Quorvel
