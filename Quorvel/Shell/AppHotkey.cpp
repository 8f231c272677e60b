#include "Quorvel/Shell/AppHotkey.h"

namespace Quorvel {

namespace {
// A press held this long becomes a hold-to-talk instead of a toggle.
constexpr double kHoldDelay = 0.3;
} // namespace

AppHotkey::AppHotkey(std::unique_ptr<HotkeyRegistrar> registrar, Actions actions)
    : registrar_(std::move(registrar)), actions_(std::move(actions)) {
    if (registrar_) registrar_->setHandler([this](Key key, bool isPress) { handle(key, isPress); });
}

AppHotkey::~AppHotkey() {
    if (holdWork_) holdWork_->cancel();
    if (registrar_) registrar_->setHandler({});
}

void AppHotkey::registerToggle(bool hotkeyOn) {
    if (toggleGrabbed_) {
        registrar_->ungrab(Key::toggle);
        toggleGrabbed_ = false;
    }
    // A release of a chord that is no longer grabbed would never arrive.
    toggleDown_ = false;
    pressToggled_ = false;
    toggleRefused_ = false;
    if (!hotkeyOn || !registrar_) return;
    toggleGrabbed_ = registrar_->grab(Key::toggle);
    toggleRefused_ = !toggleGrabbed_;
}

void AppHotkey::setEscapeKey(bool wanted, EscapeClient client) {
    (client == EscapeClient::voice ? escapeForVoice_ : escapeForPanel_) = wanted;
    updateEscapeGrab();
}

void AppHotkey::updateEscapeGrab() {
    const bool wanted = escapeForVoice_ || escapeForPanel_;
    if (wanted == escapeGrabbed_ || !registrar_) return;
    if (wanted) {
        escapeGrabbed_ = registrar_->grab(Key::escape);
    } else {
        registrar_->ungrab(Key::escape);
        escapeGrabbed_ = false;
        escapeDown_ = false;
    }
}

void AppHotkey::handle(Key key, bool isPress) {
    if (key == Key::escape) {
        // Auto-repeat of a held Escape acts once.
        if (!isPress) {
            escapeDown_ = false;
            return;
        }
        if (escapeDown_) return;
        escapeDown_ = true;
        if (actions_.escape) actions_.escape();
        return;
    }
    if (isPress)
        pressed();
    else
        released();
}

void AppHotkey::pressed() {
    if (toggleDown_) return; // auto-repeat of the held chord
    toggleDown_ = true;
    const bool hold = actions_.holdToTalk && actions_.holdToTalk();
    if (!hold) {
        pressToggled_ = true;
        if (actions_.toggle) actions_.toggle();
        return;
    }
    pressToggled_ = false;
    if (holdWork_) holdWork_->cancel();
    holdWork_ = MainQueue::after(kHoldDelay, [this] {
        holdWork_.reset();
        holdActive_ = true;
        if (actions_.holdStarted) actions_.holdStarted();
    });
}

void AppHotkey::released() {
    if (!toggleDown_) return; // no handled press: nothing to finish
    toggleDown_ = false;
    if (pressToggled_) {
        pressToggled_ = false;
        return;
    }
    if (holdActive_) {
        holdActive_ = false;
        if (actions_.holdReleased) actions_.holdReleased();
        return;
    }
    // A hold-to-talk press let go before the hold began: a plain toggle.
    if (holdWork_) {
        holdWork_->cancel();
        holdWork_.reset();
        if (actions_.toggle) actions_.toggle();
    }
}

} // namespace Quorvel
