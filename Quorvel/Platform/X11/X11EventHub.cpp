#include "Quorvel/Platform/X11/X11EventHub.h"

#include <QByteArray>
#include <QCoreApplication>
#include <xcb/xcb.h>

namespace Quorvel::X11 {

EventHub::EventHub() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

EventHub::~EventHub() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

// Runs for every event Qt reads, pointer moves anywhere on the display
// included: no copy of the list per event.
bool EventHub::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || listeners_.empty()) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // A listener may add or remove listeners while it runs: one added now
    // waits for the next event, one removed now is not called again.
    const std::size_t count = listeners_.size();
    ++dispatching_;
    bool consumed = false;
    for (std::size_t i = 0; i < count && !consumed; ++i) {
        // A copy, as add() may move the list while the listener runs.
        const Listener listener = listeners_[i].second;
        if (listener) consumed = listener(event);
    }
    if (--dispatching_ == 0) compact();
    return consumed;
}

int EventHub::add(Listener listener) {
    listeners_.emplace_back(++lastId_, std::move(listener));
    return lastId_;
}

void EventHub::remove(int id) {
    for (auto& [entryId, listener] : listeners_)
        if (entryId == id) listener = nullptr;
    if (dispatching_ == 0) compact();
}

// Drops removed entries; never while a dispatch walks the list by index.
void EventHub::compact() {
    std::erase_if(listeners_, [](const auto& entry) { return !entry.second; });
}

} // namespace Quorvel::X11
