/*
 * Turns XInput 2 raw events on the root window into queued callbacks, and reads the pointer
 * position on request. start() checks for the extension, creates the monitor, whose constructor
 * registers handle() with the event hub, and then selects the events. handle() picks out the raw
 * events and queues the handlers on context_, so they run from the event loop and not inside the
 * hub's dispatch. The callbacks carry no position; a handler that needs one calls queryPointer().
 */
#include "Quorvel/Platform/X11/X11PointerMonitor.h"
#include "Quorvel/Platform/X11/X11Connection.h"
#include "Quorvel/Platform/X11/X11EventHub.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <xcb/xinput.h>
#include <cstdlib>

namespace Quorvel::X11 {

// Waits for a server round trip. Without a connection or a reply the result is the default state,
// whose `valid` is false.
PointerState queryPointer() {
    xcb_connection_t* c = connection();
    if (!c) return {};
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, rootWindow()), nullptr), &std::free);
    if (!reply) return {};
    return {reply->root_x, reply->root_y, (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0, true};
}

namespace {

constexpr uint32_t kLeftButton = 1;

class XInputPointerMonitor final : public PointerMonitor {
public:
    XInputPointerMonitor(EventHub& events, Handlers handlers, uint8_t opcode)
        : events_(events), handlers_(std::move(handlers)), opcode_(opcode), context_(new QObject) {
        listener_ = events_.add([this](xcb_generic_event_t* event) { return handle(event); });
    }

    ~XInputPointerMonitor() override {
        // The listener goes first, so no new call can be queued while the rest is torn down.
        events_.remove(listener_);
        select(0);
        delete context_; // drops queued calls that still point at this monitor
    }

    // The mask replaces what this connection had selected before on the root window for the master
    // devices, so 0 turns the events off.
    static void select(uint32_t mask) {
        xcb_connection_t* c = connection();
        if (!c) return;
        // The request expects the mask words directly behind the header; the 1 in the header is
        // their number.
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } request{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
        xcb_input_xi_select_events(c, rootWindow(), 1, &request.head);
        xcb_flush(c);
    }

private:
    bool handle(xcb_generic_event_t* event) {
        // The top bit marks events made by SendEvent and is masked off before comparing. Other
        // extensions use the generic event type too, so the opcode check below is needed before
        // event_type means anything.
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
        auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if (generic->extension != opcode_) return false;
        switch (generic->event_type) {
        case XCB_INPUT_RAW_MOTION:
            // A burst of motions shares one queued call: twenty in one batch lead to a single
            // moved().
            if (!movePending_) {
                movePending_ = true;
                QMetaObject::invokeMethod(
                    context_,
                    [this] {
                        // Cleared before the handler runs, so a motion arriving during it queues
                        // another call and is not lost.
                        movePending_ = false;
                        if (handlers_.moved) handlers_.moved();
                    },
                    Qt::QueuedConnection);
            }
            return true;
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE: {
            auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
            // For raw button events `detail` is the button number; other buttons end here without
            // a callback.
            if (raw->detail != kLeftButton) return true;
            const bool down = generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
            // Delivered after the current event batch, in order with the moves.
            QMetaObject::invokeMethod(
                context_,
                [this, down] {
                    if (handlers_.leftButton) handlers_.leftButton(down);
                },
                Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
        }
    }

    EventHub& events_;
    Handlers handlers_;
    uint8_t opcode_;
    QObject* context_;
    int listener_ = 0;
    bool movePending_ = false;
};

} // namespace

std::unique_ptr<PointerMonitor> PointerMonitor::start(EventHub& events, Handlers handlers) {
    xcb_connection_t* c = connection();
    if (!c) return nullptr;
    // The extension data belongs to xcb's cache and must not be freed.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    if (!ext || !ext->present) return nullptr;
    // Qt has negotiated XInput 2 on this connection already; asking again with
    // another version would be an error on some servers.
    auto monitor = std::make_unique<XInputPointerMonitor>(events, std::move(handlers), ext->major_opcode);
    XInputPointerMonitor::select(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION |
                                 XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                 XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE);
    return monitor;
}

} // namespace Quorvel::X11
