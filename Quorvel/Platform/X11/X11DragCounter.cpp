/*
 * Counts drags by asking XFixes to report new owners of one selection and picking those reports
 * out of the event hub's stream. start() checks that the extension and the atom exist before it
 * builds a counter, which then listens from construction to destruction.
 */
#include "Quorvel/Platform/X11/X11DragCounter.h"
#include "Quorvel/Platform/X11/X11Connection.h"
#include "Quorvel/Platform/X11/X11EventHub.h"

#include <xcb/xfixes.h>
#include <cstdlib>

namespace Quorvel::X11 {
namespace {

constexpr uint32_t kOwnerEvents = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER;

class XFixesDragCounter final : public DragCounter {
public:
    XFixesDragCounter(EventHub& events, std::function<void()> changed, uint8_t firstEvent,
                      xcb_atom_t selection)
        : events_(events), changed_(std::move(changed)), firstEvent_(firstEvent), selection_(selection) {
        // Listening starts before the server is asked for events, so the first report already
        // finds its listener.
        listener_ = events_.add([this](xcb_generic_event_t* event) { return handle(event); });
        select(kOwnerEvents);
    }
    ~XFixesDragCounter() override {
        // The hub's listener captures this object and must be gone before it is; the empty mask
        // then stops the reports.
        events_.remove(listener_);
        select(0);
    }
    int changeCount() const override { return count_; }

private:
    void select(uint32_t mask) {
        xcb_connection_t* c = connection();
        if (!c) return;
        xcb_xfixes_select_selection_input(c, rootWindow(), selection_, mask);
        // xcb buffers requests, so without the flush the selection could sit unsent.
        xcb_flush(c);
    }

    bool handle(xcb_generic_event_t* event) {
        // The mask strips the bit that marks events sent by another client: with a first event of
        // 87, both 87 and 215 match.
        if ((event->response_type & 0x7f) != firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) return false;
        auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
        // Reports on other selections or windows are left for the listeners after this one and for
        // Qt.
        if (notify->selection != selection_ || notify->window != rootWindow()) return false;
        if (notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER) {
            // Raised before the callback, so changeCount() read inside it already includes this
            // drag.
            ++count_;
            if (changed_) changed_();
        }
        // Consumes the event even when its subtype was not counted.
        return true;
    }

    EventHub& events_;
    std::function<void()> changed_;
    uint8_t firstEvent_;
    xcb_atom_t selection_;
    int listener_ = 0;
    int count_ = 0;
};

} // namespace

std::unique_ptr<DragCounter> DragCounter::start(EventHub& events, std::function<void()> changed) {
    xcb_connection_t* c = connection();
    if (!c) return nullptr;
    // This data belongs to xcb's own cache and must not be freed.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present) return nullptr;
    // XFixes needs its version negotiated before use. Qt has usually done it
    // already; asking for a high version never lowers what Qt negotiated.
    free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 6, 0), nullptr));
    const xcb_atom_t selection = atom("XdndSelection");
    if (selection == XCB_ATOM_NONE) return nullptr;
    return std::make_unique<XFixesDragCounter>(events, std::move(changed), ext->first_event, selection);
}

} // namespace Quorvel::X11
