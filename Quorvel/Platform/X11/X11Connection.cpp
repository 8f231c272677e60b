#include "Quorvel/Platform/X11/X11Connection.h"
#include "Quorvel/Platform/X11/X11Window.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace Quorvel::X11 {

xcb_connection_t* connection() {
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool available() {
    return connection() != nullptr;
}

xcb_window_t rootWindow() {
    xcb_connection_t* c = connection();
    if (!c) return XCB_WINDOW_NONE;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    if (!it.rem) return XCB_WINDOW_NONE;
    return it.data->root;
}

xcb_atom_t atom(std::string_view name) {
    static std::map<std::string, xcb_atom_t, std::less<>> cache;
    if (auto found = cache.find(name); found != cache.end()) return found->second;
    xcb_connection_t* c = connection();
    if (!c) return XCB_ATOM_NONE;
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.data());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    if (result != XCB_ATOM_NONE) cache.emplace(std::string(name), result);
    return result;
}

std::string atomName(xcb_atom_t value) {
    xcb_connection_t* c = connection();
    if (!c) return {};
    std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, value), nullptr), &std::free);
    if (!reply) return {};
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

namespace {

class EventHub : public QAbstractNativeEventFilter {
public:
    static EventHub& shared() {
        static EventHub* hub = [] {
            auto* created = new EventHub; // lives as long as the application
            QCoreApplication::instance()->installNativeEventFilter(created);
            return created;
        }();
        return *hub;
    }

    // Runs for every event Qt reads, pointer moves anywhere on the display
    // included: no copy of the list per event.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || listeners_.empty()) return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // A listener may add or remove listeners while it runs: one added
        // now waits for the next event, one removed now is not called again.
        const std::size_t count = listeners_.size();
        ++dispatching_;
        bool consumed = false;
        for (std::size_t i = 0; i < count && !consumed; ++i) {
            // A copy, as add() may move the list while the listener runs.
            const EventListener listener = listeners_[i].second;
            if (listener) consumed = listener(event);
        }
        if (--dispatching_ == 0) compact();
        return consumed;
    }

    int add(EventListener listener) {
        listeners_.emplace_back(++lastId_, std::move(listener));
        return lastId_;
    }
    void remove(int id) {
        for (auto& [entryId, listener] : listeners_)
            if (entryId == id) listener = nullptr;
        if (dispatching_ == 0) compact();
    }

private:
    // Drops removed entries; never while a dispatch walks the list by index.
    void compact() {
        std::erase_if(listeners_, [](const auto& entry) { return !entry.second; });
    }

    std::vector<std::pair<int, EventListener>> listeners_;
    int lastId_ = 0;
    int dispatching_ = 0;
};

} // namespace

int addEventListener(EventListener listener) {
    return EventHub::shared().add(std::move(listener));
}
void removeEventListener(int id) {
    EventHub::shared().remove(id);
}

} // namespace Quorvel::X11
