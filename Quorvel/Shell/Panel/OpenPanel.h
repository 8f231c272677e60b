#pragma once
// The open panel: the header, the chosen tool's view and the dock, in one
// column inside the black notch body.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Shell/SettingsRoute.h"

#include <QPointer>
#include <QWidget>

namespace Quorvel {

class AppSettings;
class Dock;
class KeyboardChain;
class LiveStatus;
class NotchController;
class PanelHeader;
class ToolContentHost;

// The one way from the open notch into the settings window: closes the
// notch, then opens the settings at `tab`.
void openSettingsWindow(NotchController& controller, SettingsTab tab);

class OpenPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInset = 14;      // the column's sides
    static constexpr double kToolInset = 14;  // the tool view, inside the column
    static constexpr double kDockTop = 8;     // above the dock
    static constexpr double kDockBottom = 12; // below it

    OpenPanel(NotchController& controller, AppSettings& settings, LiveStatus& live,
              QWidget* parent = nullptr);

    // Registers the panel with the notch's root view. Once, before the notch is shown.
    static void install();

    PanelHeader* header() const { return header_; }
    ToolContentHost* toolArea() const { return tools_; }
    Dock* dock() const { return dock_; }
    QRectF toolAreaRect() const;
    // Whether the new tool's view is still fading in.
    bool isSwitching() const { return switchIn_.isAnimating(); }
    // The picture of the tool view that left, while it fades out.
    const LeavingPicture& leavingTool() const { return leaving_; }

    static constexpr double kSwitchOut = 0.08;
    static constexpr double kSwitchIn = 0.2;
    static constexpr double kSwitchRise = 6;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    // The keyboard starts on the dock when the panel shows, unless a field
    // of the window already asked for it.
    void showEvent(QShowEvent*) override;
    // Tab, Shift+Tab and a control that went away: the panel's chain.
    bool focusNextPrevChild(bool next) override;

public:
    KeyboardChain* keyboardChain() const { return chain_; }

private:
    void place();
    void toolWillChange();
    void toolDidChange();
    void switchMoved();

    NotchController& controller_;
    AppSettings& settings_;
    PanelHeader* header_ = nullptr;
    ToolContentHost* tools_ = nullptr;
    Dock* dock_ = nullptr;
    KeyboardChain* chain_ = nullptr;
    // The switch between tool views: the old one fades out from its picture
    // in 0.08 s, the new one rises 6 points into place while it fades in,
    // both with everything inside them.
    LeavingPicture leaving_;
    TimedValue switchIn_{1};
};

} // namespace Quorvel
