#pragma once
// Every event Qt reads from its xcb connection passes the hub's listeners
// first, in the order they were added; a listener that returns true consumes
// the event. The application makes one hub for the run and hands it to the
// X11 layers that listen (the pointer monitor, the drag counter).
#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>

#include <functional>
#include <utility>
#include <vector>

namespace Quorvel::X11 {

class EventHub final : public QAbstractNativeEventFilter {
public:
    using Listener = std::function<bool(xcb_generic_event_t* event)>;

    // Installs itself on the running application (made after it) and takes
    // itself off again when it goes.
    EventHub();
    ~EventHub() override;
    EventHub(const EventHub&) = delete;
    EventHub& operator=(const EventHub&) = delete;

    // The id to remove the listener with; ids are never reused.
    int add(Listener listener);
    void remove(int id);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void compact();

    std::vector<std::pair<int, Listener>> listeners_;
    int lastId_ = 0;
    int dispatching_ = 0;
};

} // namespace Quorvel::X11
