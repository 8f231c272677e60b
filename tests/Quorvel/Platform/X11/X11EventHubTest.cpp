/*
 * Sends hand-made xcb events through Qt's native event filters and checks which listeners of an
 * EventHub are called. dispatch() stands in for Qt's xcb plugin, and its result tells whether a
 * filter consumed the event. The listeners write to a list or raise a counter, so a check sees who
 * was called and in what order. The tests go from plain order and consumption, through listeners
 * that change the hub's list in the middle of a dispatch, to the hub's own lifetime.
 */
#include "Quorvel/Platform/X11/X11EventHub.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quorvel::X11::EventHub;

namespace {

// An event as Qt's xcb plugin hands it to the application's filters.
bool dispatch(xcb_generic_event_t& event, const QByteArray& type = "xcb_generic_event_t") {
    // The filter call needs somewhere to put a result, but the tests look at the return value
    // alone. instance() is null until the application object exists, so the test program has to
    // create one first.
    qintptr result = 0;
    return QAbstractEventDispatcher::instance()->filterNativeEvent(type, &event, &result);
}

TEST(X11EventHub, ListenersRunInOrderUntilOneConsumesTheEvent) {
    EventHub hub;
    std::vector<std::string> heard;
    hub.add([&](xcb_generic_event_t* e) {
        heard.push_back("first " + std::to_string(e->response_type));
        return false;
    });
    hub.add([&](xcb_generic_event_t* e) {
        heard.push_back("second");
        return e->response_type == 7; // consumes only this kind
    });
    hub.add([&](xcb_generic_event_t*) {
        heard.push_back("third");
        return false;
    });

    xcb_generic_event_t event{};
    event.response_type = 6;
    EXPECT_FALSE(dispatch(event));
    EXPECT_EQ(heard, (std::vector<std::string>{"first 6", "second", "third"}));

    heard.clear();
    // With 7 the second listener returns true, so the third is never reached; with 6 above all
    // three ran.
    event.response_type = 7;
    EXPECT_TRUE(dispatch(event)) << "a consumed event goes no further in Qt";
    EXPECT_EQ(heard, (std::vector<std::string>{"first 7", "second"}));

    // Events of another native kind are not the hub's.
    heard.clear();
    EXPECT_FALSE(dispatch(event, "windows_generic_MSG"));
    EXPECT_TRUE(heard.empty());
}

TEST(X11EventHub, AListenerAddedOrRemovedDuringADispatchActsFromTheNextEvent) {
    EventHub hub;
    std::vector<std::string> heard;
    int self = 0;
    int added = 0;
    // Adds a listener and removes itself while the hub walks its list.
    self = hub.add([&](xcb_generic_event_t*) {
        heard.push_back("changer");
        // Happens in the first dispatch only, because this listener removes itself in the same
        // call; the later events therefore meet a single "added".
        added = hub.add([&](xcb_generic_event_t*) {
            heard.push_back("added");
            return false;
        });
        hub.remove(self);
        return false;
    });
    hub.add([&](xcb_generic_event_t*) {
        heard.push_back("other");
        return false;
    });
    xcb_generic_event_t event{};
    EXPECT_FALSE(dispatch(event));
    EXPECT_EQ(heard, (std::vector<std::string>{"changer", "other"}))
        << "one added now waits for the next event";

    heard.clear();
    EXPECT_FALSE(dispatch(event));
    EXPECT_EQ(heard, (std::vector<std::string>{"other", "added"})) << "a removed one is not called again";
    EXPECT_GT(added, self) << "ids are never reused";

    hub.remove(added);
    hub.remove(12345); // an unknown id is ignored
    heard.clear();
    EXPECT_FALSE(dispatch(event));
    EXPECT_EQ(heard, (std::vector<std::string>{"other"}));
}

TEST(X11EventHub, AListenerRemovedBeforeItsTurnIsSkipped) {
    EventHub hub;
    std::vector<std::string> heard;
    // Captured by reference, since the id is known only once the second listener has been added;
    // by the time of the dispatch it holds the real one.
    int second = 0;
    hub.add([&](xcb_generic_event_t*) {
        heard.push_back("first");
        hub.remove(second);
        return false;
    });
    second = hub.add([&](xcb_generic_event_t*) {
        heard.push_back("second");
        return false;
    });
    xcb_generic_event_t event{};
    dispatch(event);
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
}

TEST(X11EventHub, AHubThatIsGoneHearsNothing) {
    int calls = 0;
    {
        EventHub hub;
        hub.add([&](xcb_generic_event_t*) {
            ++calls;
            return true;
        });
        xcb_generic_event_t event{};
        EXPECT_TRUE(dispatch(event));
    }
    // Taken off the application's filters: no call into a destroyed hub.
    xcb_generic_event_t event{};
    EXPECT_FALSE(dispatch(event));
    EXPECT_EQ(calls, 1);

    // Two hubs (two notches in one test process) each hear every event.
    EventHub one, two;
    int heardOne = 0, heardTwo = 0;
    one.add([&](xcb_generic_event_t*) {
        ++heardOne;
        return false;
    });
    two.add([&](xcb_generic_event_t*) {
        ++heardTwo;
        return false;
    });
    // Both listeners return false. A true from either would end Qt's walk through the filters
    // before the other hub's turn.
    dispatch(event);
    EXPECT_EQ(heardOne, 1);
    EXPECT_EQ(heardTwo, 1);
}

} // namespace
