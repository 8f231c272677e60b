#pragma once
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/HotkeyRegistrar.h"
#include <functional>
#include <memory>

namespace Quorvel {

// The two system-wide keys: Ctrl+Alt+Super+Space toggles the notch, and
// Escape, grabbed only while someone asks for it, reaches whoever asked.
//
// Press and release handling: the press toggles at once; its release does
// nothing more. A held key's auto-repeat presses are ignored, and a release
// that follows no handled press does nothing, so holding the chord or a
// stray release never makes the notch flicker.
class AppHotkey {
public:
    using Key = HotkeyRegistrar::Key;

    // Who wants the Escape key. It stays grabbed while anyone does.
    enum class EscapeClient { voice, panel };

    struct Actions {
        std::function<void()> toggle;       // toggles the notch panel
        std::function<void()> escape;       // an Escape press
        std::function<bool()> holdToTalk;   // the hold-to-talk test (absent: no)
        std::function<void()> holdStarted;  // a hold outlasted 0.3 s
        std::function<void()> holdReleased; // the hold ended
    };

    explicit AppHotkey(std::unique_ptr<HotkeyRegistrar> registrar, Actions actions = {});
    ~AppHotkey();
    AppHotkey(const AppHotkey&) = delete;
    AppHotkey& operator=(const AppHotkey&) = delete;

    Actions& actions() { return actions_; }

    // Brings the toggle key in line with the setting: always releases it
    // first, then grabs it again when `hotkeyOn` is true. Repeated calls
    // never grab it twice.
    void registerToggle(bool hotkeyOn);
    // Asks for Escape (true) or gives it back (false) on behalf of a client.
    void setEscapeKey(bool wanted, EscapeClient client = EscapeClient::voice);

    bool toggleRegistered() const { return toggleGrabbed_; }
    bool escapeRegistered() const { return escapeGrabbed_; }
    // The toggle chord was asked for but another application holds it.
    bool toggleRefused() const { return toggleRefused_; }

    // One press or release as the registrar reports it (main thread).
    void handle(Key key, bool pressed);
    void pressed();
    void released();

private:
    void updateEscapeGrab();

    std::unique_ptr<HotkeyRegistrar> registrar_;
    Actions actions_;
    bool toggleGrabbed_ = false;
    bool toggleRefused_ = false;
    bool escapeGrabbed_ = false;
    bool escapeForVoice_ = false;
    bool escapeForPanel_ = false;
    // One press-release pair at a time.
    bool toggleDown_ = false;   // a press was handled and its release is due
    bool pressToggled_ = false; // that press already toggled
    bool holdActive_ = false;   // a hold-to-talk is running
    bool escapeDown_ = false;
    WorkHandle holdWork_; // the pending start of a hold
};

} // namespace Quorvel
