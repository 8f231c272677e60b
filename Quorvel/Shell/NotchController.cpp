#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchAppearance.h"
#include "Quorvel/Shell/NotchPanelWindow.h"

#include <QApplication>
#include <algorithm>

namespace Quorvel {

using QuorvelKit::NotchGeometry;
using QuorvelKit::Point;
using QuorvelKit::Rect;
using QuorvelKit::ScreenInfo;
using QuorvelKit::Size;

NotchController::NotchController(std::unique_ptr<NotchPlatform> platform, Stores stores, QObject* parent)
    : QObject(parent), platform_(std::move(platform)), settings_(stores.settings), live_(stores.live),
      tools_(stores.tools), ears_(stores.ears), state_(stores.settings) {
    dragChangeCount_ = platform_->dragChangeCount();
    connect(&state_, &NotchState::pinnedChanged, this, [this] { updateEscapeWanted(); });
}

NotchController::~NotchController() {
    cancelHover();
    cancelClose();
    if (whenShownWork_) whenShownWork_->cancel();
}

void NotchController::whenShown(std::function<void()> then) {
    if (!then) return;
    whenShown_.push_back(std::move(then));
    // Shown already, or nothing to show on: the next turn. Otherwise the
    // first frame calls, or the wait runs out.
    runWhenShownAfter(shown_ || !platform_->hasWindow() ? 0 : kFirstFrameWait);
}

void NotchController::firstFrameDrawn() {
    if (shown_) return;
    shown_ = true;
    // The next turn: after this paint has been flushed to the display.
    if (!whenShown_.empty()) runWhenShownAfter(0);
}

void NotchController::runWhenShownAfter(double seconds) {
    if (whenShownWork_) {
        if (seconds > 0) return; // already waiting
        whenShownWork_->cancel();
    }
    QPointer<NotchController> self(this);
    whenShownWork_ = MainQueue::after(seconds, [self] {
        if (!self) return;
        self->whenShownWork_.reset();
        std::vector<std::function<void()>> waiting;
        waiting.swap(self->whenShown_);
        for (auto& then : waiting)
            then();
    });
}

void NotchController::start() {
    layout();
    QPointer<NotchController> self(this);
    platform_->start({
        .pointer =
            [self](PointerEvent event) {
                if (self) self->handlePointerEvent(event);
            },
        .escape = [self] { return self && self->handleEscape(); },
        .screensChanged =
            [self] {
                if (self) self->layout();
            },
    });
    // Every assignment of the panel size or the display lays out again.
    connect(&settings_, &AppSettings::layoutRequested, this, &NotchController::layout);
    // The hover zone widens with the ears.
    connect(&live_, &LiveStatus::hasLiveChanged, this, [this] { updateTrackedArea(); });
    connect(&settings_, &AppSettings::closedStyleChanged, this, [this] { updateTrackedArea(); });
}

// MARK: - Screens and layout

std::optional<ScreenDescription> NotchController::screen() const {
    const std::vector<ScreenDescription> screens = platform_->screens();
    if (screens.empty()) return std::nullopt;
    switch (settings_.display()) {
    case QuorvelKit::DisplayChoice::automatic: {
        auto notched = std::find_if(screens.begin(), screens.end(),
                                    [](const ScreenDescription& s) { return s.safeAreaTop > 0; });
        return notched != screens.end() ? *notched : screens.front();
    }
    case QuorvelKit::DisplayChoice::main:
        return screens.front();
    case QuorvelKit::DisplayChoice::mouse: {
        const Point p = platform_->pointer();
        auto under = std::find_if(screens.begin(), screens.end(),
                                  [&](const ScreenDescription& s) { return s.frame.contains(p); });
        return under != screens.end() ? *under : screens.front();
    }
    }
    return screens.front();
}

ScreenInfo NotchController::screenInfo(const ScreenDescription& s) {
    return {s.frame, s.safeAreaTop, s.auxiliaryLeftWidth, s.auxiliaryRightWidth,
            std::max(s.frame.maxY() - s.visibleFrame.maxY(), 0.0)};
}

void NotchController::layout() {
    const std::optional<ScreenDescription> s = screen();
    if (!s) return;
    screenInfo_ = screenInfo(*s);
    const QuorvelKit::NotchMetrics metrics = NotchGeometry::notch(screenInfo_, kSimulate);
    state_.setClosed(metrics.closed);
    state_.setHardware(metrics.hardware);
    state_.setPanel(NotchGeometry::panel(screenInfo_, settings_.panelSize()));
    if (!platform_->hasWindow())
        platform_->createWindow([this]() -> NotchSurface* { return new NotchPanelWindow(*this); });
    platform_->placeWindow(windowFrame());
    updateTrackedArea();
}

// MARK: - Rectangles

Rect NotchController::windowFrame() const {
    const Size panel = state_.panel();
    const double width = panel.width + 2 * kMargin;
    const double height = panel.height + kMargin;
    const Rect& f = screenInfo_.frame;
    return {f.midX() - width / 2, f.maxY() - height, width, height};
}

Rect NotchController::panelRect() const {
    const Size panel = state_.panel();
    const Rect& f = screenInfo_.frame;
    return {f.midX() - panel.width / 2 - 12, f.maxY() - panel.height - 14, panel.width + 24,
            panel.height + 14};
}

Rect NotchController::hotZone() const {
    Size size = state_.closed();
    if (NotchAppearance::earsShown(settings_.closedStyle(), live_.hasLive()))
        size.width += NotchAppearance::kEarsWidth;
    return NotchGeometry::hotZone(screenInfo_, size);
}

Rect NotchController::trackedArea() const {
    if (state_.open()) return panelRect();
    return interactiveRect().value_or(hotZone());
}

std::optional<NotchCardSource::Card> NotchController::voiceCard() const {
    if (!voice_) return std::nullopt;
    return voice_->card(state_.closed(), state_.panel());
}

std::optional<NotchCardSource::Card> NotchController::alertCard() const {
    if (!alerts_) return std::nullopt;
    return alerts_->card(state_.closed(), state_.panel());
}

std::optional<Rect> NotchController::interactiveRect() const {
    if (state_.open()) return std::nullopt;
    std::optional<NotchCardSource::Card> card = voiceCard();
    if (!card) card = alertCard();
    if (!card) return std::nullopt;
    const Rect& f = screenInfo_.frame;
    return Rect{f.midX() - card->size.width / 2, f.maxY() - card->size.height, card->size.width,
                card->size.height};
}

// MARK: - Opening and closing

void NotchController::setOpen(bool open) {
    cancelHover();
    cancelClose();
    if (open) {
        if (settings_.display() == QuorvelKit::DisplayChoice::mouse) {
            // Follow the pointer to its screen before opening there.
            if (auto s = screen(); s && screenInfo(*s) != screenInfo_) layout();
        }
        if (alerts_ && alertCard()) alerts_->panelOpened();
    }
    state_.setOpen(open);
    if (!open) {
        trayOpenedAt_.reset();
        state_.setPinned(false);
        heldUntilEntered_ = false;
        if (platform_->hasWindow()) platform_->resignKey();
    }
    // An open panel takes the pointer; a closed one lets it through until
    // the pointer tracking says otherwise.
    setTakesMouse(open);
    updateEscapeWanted();
}

void NotchController::updateEscapeWanted() {
    // Escape is taken from every application only while the user works in
    // the notch: the window never takes the focus when the pointer opens
    // the panel, so that Escape could not reach it otherwise. A pinned
    // panel stays open while the user works elsewhere, and their Escape
    // belongs to the program they type into; the notch window still hears
    // it once it has the keyboard.
    const bool wanted = state_.open() && !state_.pinned();
    if (escapeWanted_ == wanted) return;
    escapeWanted_ = wanted;
    platform_->setEscapeWanted(wanted);
}

void NotchController::toggle() {
    setOpen(!state_.open());
    if (state_.open()) {
        heldUntilEntered_ = !panelRect().contains(platform_->pointer());
        // Opened from the keyboard: the rings show where keys go.
        FocusVisible::setOn(true);
        if (platform_->hasWindow()) platform_->makeKey();
    }
}

void NotchController::menuWillOpen() {
    menuSawOpen_ = state_.open();
}

void NotchController::openFromMenu() {
    const bool wasOpen = menuSawOpen_.value_or(state_.open());
    menuSawOpen_.reset();
    openOrClose(wasOpen);
}

void NotchController::trayClicked() {
    bool wasOpen = state_.open();
    if (pressSaw_ && Clock::shared().uptime() - pressSaw_->at <= kTrayClickWindow) wasOpen = pressSaw_->open;
    pressSaw_.reset();
    const bool wasShown = state_.open();
    openOrClose(wasOpen);
    if (!wasShown && state_.open()) trayOpenedAt_ = Clock::shared().uptime();
}

void NotchController::openOrClose(bool wasOpen) {
    if (wasOpen) {
        if (state_.open()) setOpen(false);
    } else if (!state_.open()) {
        toggle();
    }
}

void NotchController::fieldWantsKeyboard(QWidget* field) {
    if (!field || !platform_->hasWindow() || !qobject_cast<NotchPanelWindow*>(field->window())) return;
    platform_->makeKey();
}

void NotchController::notchTapped() {
    if (state_.open() || voiceCard() || alertCard()) return;
    setOpen(true);
}

bool NotchController::menuShows() {
    return QApplication::activePopupWidget() != nullptr;
}

bool NotchController::handleEscape() {
    // A menu that is up takes Escape for itself, as anywhere else.
    if (menuShows()) return false;
    if (voice_ && voiceCard()) {
        voice_->escape();
        return true;
    }
    if (state_.open()) {
        setOpen(false);
        return true;
    }
    return false;
}

// MARK: - Cards

void NotchController::setSource(QPointer<NotchCardSource>& slot, NotchCardSource* source,
                                void (NotchController::*changed)()) {
    if (slot) disconnect(slot, nullptr, this, nullptr);
    slot = source;
    if (source) {
        connect(source, &NotchCardSource::changed, this, [this, changed] {
            updateMousePassThrough();
            Q_EMIT(this->*changed)();
        });
    }
    updateMousePassThrough();
    Q_EMIT(this->*changed)();
}

void NotchController::setVoiceSource(NotchCardSource* source) {
    setSource(voice_, source, &NotchController::voiceCardChanged);
}
void NotchController::setAlertSource(NotchCardSource* source) {
    setSource(alerts_, source, &NotchController::alertCardChanged);
}

void NotchController::updateMousePassThrough() {
    if (state_.open()) return;
    const Rect area = interactiveRect().value_or(hotZone());
    setTakesMouse(area.contains(platform_->pointer()));
}

// MARK: - Pointer

void NotchController::handlePointerEvent(PointerEvent event) {
    const Point p = platform_->pointer();
    switch (event) {
    case PointerEvent::leftDragged: {
        // Something was put on the drag selection since the button went
        // down: a file (or other content) is being dragged, not text
        // selected. Near the closed notch it opens the file shelf.
        Rect near = hotZone();
        near.x -= 30;
        near.width += 60;
        near.y -= 20;
        near.height += 40;
        if (platform_->dragChangeCount() != dragChangeCount_ && !state_.open() && near.contains(p)) {
            state_.setTool(QuorvelKit::ToolID::shelf);
            setOpen(true);
        }
        trackMouse(p);
        break;
    }
    case PointerEvent::leftUp:
        mouseIsDown_ = false;
        break;
    case PointerEvent::leftDown:
        mouseIsDown_ = true;
        pressSaw_ = PressSaw{state_.open(), Clock::shared().uptime()};
        // A click on the notch is left to the root view's tap.
        if (!state_.open() && hotZone().contains(p)) cancelHover();
        dragChangeCount_ = platform_->dragChangeCount();
        // A press outside while a menu is up closes the menu alone; the
        // menu may also reach out of the panel.
        if (state_.open() && !state_.pinned() && !panelRect().contains(p) && !menuShows()) setOpen(false);
        break;
    case PointerEvent::moved:
        trackMouse(p);
        break;
    case PointerEvent::leftWindow:
        trackMouse(p);
        // Where presses on other windows go unseen, leaving the notch with
        // the button up is the nearest sign of a click outside; in click
        // mode, where the pointer alone closes nothing, it stands for that
        // click. Hover mode already counts down from the move above.
        if (settings_.openMode() == QuorvelKit::OpenMode::click && state_.open() && !state_.pinned() &&
            !heldUntilEntered_ && !mouseIsDown_ && !panelRect().contains(p) && !menuShows())
            setOpen(false);
        break;
    case PointerEvent::pressedElsewhere:
        // A click outside that the desktop reported only as lost focus;
        // but the tray click that just opened the panel is no click outside.
        if (trayOpenedAt_ && Clock::shared().uptime() - *trayOpenedAt_ <= kTrayClickWindow) break;
        pressSaw_ = PressSaw{state_.open(), Clock::shared().uptime()};
        if (state_.open() && !state_.pinned() && !panelRect().contains(p) && !menuShows()) setOpen(false);
        break;
    }
}

void NotchController::trackMouse(Point p) {
    if (const std::optional<Rect> card = interactiveRect()) {
        // The hot zone and the hover flag are left alone while a card shows.
        setTakesMouse(card->contains(p));
        cancelHover();
        return;
    }
    const bool inZone = hotZone().contains(p);
    state_.setHovering(inZone);

    if (state_.open()) {
        const bool inside = panelRect().contains(p);
        setTakesMouse(inside);
        if (inside) {
            heldUntilEntered_ = false;
            cancelClose();
            return;
        }
        if (heldUntilEntered_ || state_.pinned() || settings_.openMode() == QuorvelKit::OpenMode::click) {
            cancelClose();
            return;
        }
        if (closeWork_ || mouseIsDown_) return; // a pending close keeps its time
        QPointer<NotchController> self(this);
        closeWork_ = MainQueue::after(kCloseDelay, [self] {
            if (!self) return;
            self->closeWork_.reset();
            // The pointer may have come back without moving since.
            const Point at = self->platform_->pointer();
            if (self->panelRect().contains(at)) return;
            // The panel's menu may reach out of it: the panel waits for
            // the menu to close, then closes if the pointer is still out.
            if (menuShows())
                self->trackMouse(at);
            else
                self->setOpen(false);
        });
        return;
    }

    setTakesMouse(inZone);
    if (inZone && settings_.openMode() == QuorvelKit::OpenMode::hover && !mouseIsDown_) {
        if (hoverWork_) return; // moving inside the zone does not restart the delay
        QPointer<NotchController> self(this);
        hoverWork_ = MainQueue::after(settings_.hoverDelay(), [self] {
            if (!self) return;
            self->hoverWork_.reset();
            // Leaving the zone before now has cancelled this.
            self->setOpen(true);
        });
    } else {
        cancelHover();
    }
}

void NotchController::updateTrackedArea() {
    if (platform_->hasWindow()) platform_->setTrackedArea(trackedArea());
}

void NotchController::setTakesMouse(bool takes) {
    if (!platform_->hasWindow()) return;
    platform_->setTrackedArea(trackedArea());
    if (platform_->ignoresMouse() == !takes) return; // written only when it changes
    platform_->setIgnoresMouse(!takes);
}

void NotchController::cancelHover() {
    if (hoverWork_) hoverWork_->cancel();
    hoverWork_.reset();
}

void NotchController::cancelClose() {
    if (closeWork_) closeWork_->cancel();
    closeWork_.reset();
}

} // namespace Quorvel
