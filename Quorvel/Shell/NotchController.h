#pragma once
// The one owner of the notch on screen. It picks the screen, computes the
// notch's sizes, creates and places the notch window, watches the pointer
// and Escape, and decides when the notch opens and closes: after the pointer
// rests on the closed notch, on a click, when a file is dragged onto it, by
// the hot key or the status menu, and when the pointer leaves, a click lands
// outside or Escape is pressed. Pointer move by pointer move it also decides
// whether the window takes the pointer or lets it through to the
// applications below. Everyone else opens, closes or re-places the notch
// only through these operations.
//
// Geometry is in global points, y up (see NotchPlatform.h).
#ifndef Q_MOC_RUN // moc cannot parse the standard headers Clock.h pulls in
#include "Quorvel/Foundation/Clock.h"
#endif
#include "Quorvel/Shell/NotchCardSource.h"
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Platform/NotchPlatform.h"
#include "QuorvelKit/Notch/NotchGeometry.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

class QWidget;

namespace Quorvel {

class AppSettings;
class ClosedEarFeeds;
class LiveStatus;
class ToolRegistry;

class NotchController : public QObject {
    Q_OBJECT
public:
    // Transparent room around the panel inside the window.
    static constexpr double kMargin = 30;
    // How long after the pointer left the open panel it closes (hover mode).
    static constexpr double kCloseDelay = 0.4;

    // What the notch's views read: the settings, the live status, the
    // tools and the closed ears' feeds, all made by the application.
    struct Stores {
        AppSettings& settings;
        LiveStatus& live;
        ToolRegistry& tools;
        ClosedEarFeeds& ears;
    };

    NotchController(std::unique_ptr<NotchPlatform> platform, Stores stores, QObject* parent = nullptr);
    ~NotchController() override;

    AppSettings& settings() const { return settings_; }
    LiveStatus& live() const { return live_; }
    ToolRegistry& tools() const { return tools_; }
    ClosedEarFeeds& ears() const { return ears_; }

    NotchState& state() { return state_; }
    const NotchState& state() const { return state_; }
    NotchPlatform& platform() { return *platform_; }

    // Once at launch: first layout, then the pointer, Escape and screen
    // monitors.
    void start();
    // Runs `then` once the closed notch is on screen: on the next turn of
    // the event loop after its first frame was drawn, so that frame reaches
    // the display first. Without a screen (no window to draw) it runs on
    // the next turn; should the first frame never come, after
    // kFirstFrameWait seconds.
    void whenShown(std::function<void()> then);
    static constexpr double kFirstFrameWait = 2.0;
    // The notch's view drew its first frame (called by the view).
    void firstFrameDrawn();
    bool shown() const { return shown_; }
    // Picks the screen, recomputes the sizes and places the window; creates
    // the window the first time a screen is found. No screen: nothing.
    void layout();
    void setOpen(bool open);
    void toggle();
    // The status menu's open item. menuWillOpen() runs when the menu opens;
    // openFromMenu() then closes the panel if it was open at that moment and
    // opens it otherwise. The click that opened the menu may already have
    // closed an unpinned panel, so toggling at choice time would reopen it.
    void menuWillOpen();
    void openFromMenu();
    // The tray item's primary click: the same choice as the open item,
    // decided from the notch as it was when the button went down, since
    // that press may already have closed an unpinned panel. A press longer
    // ago than this (or none, as with a keyboard) counts for nothing.
    static constexpr double kTrayClickWindow = 1.0;
    void trayClicked();
    // A card came or went: the window takes the pointer over the card, or
    // over the hot zone when there is none.
    void updateMousePassThrough();
    // A text field asked for the keyboard: when it sits in the notch
    // window, the window becomes key. The keyboard goes back to whoever had
    // it when the panel closes, not when the field loses its focus (a click
    // from one field to the next would bounce it to another program).
    void fieldWantsKeyboard(QWidget* field);
    // A click on the closed notch (the root view's tap).
    void notchTapped();
    // Escape: cancels the voice assistant first, else closes the open panel.
    // True when Escape was used.
    bool handleEscape();

    // The voice assistant and the alert centre hang their cards here; the
    // voice card wins over an alert card.
    void setVoiceSource(NotchCardSource* source);
    void setAlertSource(NotchCardSource* source);
    NotchCardSource* voiceSource() const { return voice_; }
    NotchCardSource* alertSource() const { return alerts_; }
    std::optional<NotchCardSource::Card> voiceCard() const;
    std::optional<NotchCardSource::Card> alertCard() const;

    const QuorvelKit::ScreenInfo& screenInfo() const { return screenInfo_; }
    QuorvelKit::Rect windowFrame() const;
    QuorvelKit::Rect panelRect() const;
    QuorvelKit::Rect hotZone() const;
    // The card hanging from the closed notch, if any.
    std::optional<QuorvelKit::Rect> interactiveRect() const;
    // Where the pointer matters: the open panel, else the hanging card,
    // else the closed notch's hover zone.
    QuorvelKit::Rect trackedArea() const;

    bool heldUntilEntered() const { return heldUntilEntered_; }
    bool hoverPending() const { return hoverWork_ != nullptr; }
    bool closePending() const { return closeWork_ != nullptr; }

    // The monitors' entry points (public for the platform and tests).
    void handlePointerEvent(PointerEvent event);
    void trackMouse(QuorvelKit::Point p);

Q_SIGNALS:
    // A card source was set, or its card came, went or changed.
    void voiceCardChanged();
    void alertCardChanged();

private:
    std::optional<ScreenDescription> screen() const;
    static QuorvelKit::ScreenInfo screenInfo(const ScreenDescription& screen);
    void setTakesMouse(bool takes);
    void updateTrackedArea();
    void cancelHover();
    void cancelClose();
    // Closes the panel when it was open (and still is), else opens it.
    void openOrClose(bool wasOpen);
    void updateEscapeWanted();
    // One of the application's menus is up: it has the pointer and the
    // keys until it closes, and the panel it came from stays open.
    static bool menuShows();
    void setSource(QPointer<NotchCardSource>& slot, NotchCardSource* source,
                   void (NotchController::*changed)());

    std::unique_ptr<NotchPlatform> platform_;
    AppSettings& settings_;
    LiveStatus& live_;
    ToolRegistry& tools_;
    ClosedEarFeeds& ears_;
    NotchState state_;
    QuorvelKit::ScreenInfo screenInfo_{{}, 0, std::nullopt, std::nullopt, 24};
    WorkHandle hoverWork_;
    WorkHandle closeWork_;
    int dragChangeCount_ = 0;
    bool mouseIsDown_ = false;
    bool heldUntilEntered_ = false;
    bool escapeWanted_ = false;
    std::optional<bool> menuSawOpen_;
    struct PressSaw {
        bool open = false;
        double at = 0; // Clock uptime
    };
    std::optional<PressSaw> pressSaw_;
    // When a tray click last opened the panel (Clock uptime). The tray's
    // own window may take the keyboard back a moment after the click; that
    // lost focus is the same click, not one outside.
    std::optional<double> trayOpenedAt_;
    QPointer<NotchCardSource> voice_;
    QPointer<NotchCardSource> alerts_;
    bool shown_ = false;
    std::vector<std::function<void()>> whenShown_;
    WorkHandle whenShownWork_;
    void runWhenShownAfter(double seconds);
    // Ask the geometry for a simulated camera notch on screens without one.
    static constexpr bool kSimulate = false;
};

} // namespace Quorvel
