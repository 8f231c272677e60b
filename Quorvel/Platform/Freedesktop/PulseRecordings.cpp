// The recording streams of the session's sound server, read through
// libpulse (PulseAudio, or PipeWire's PulseAudio service). Each question is
// one short connection on its own main loop, run on the caller's thread
// within a time limit; the server is never spawned.
#include "Quorvel/Platform/CallActivity.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <string_view>

namespace Quorvel {
namespace {

using Recording = CallActivity::Recording;

// Filled by onSourceOutput while askServer turns the loop; either flag ends the wait. It lives on
// askServer's stack, so the query must be finished or cancelled before that function returns.
struct Listing {
    std::vector<Recording> streams;
    bool done = false;
    bool failed = false;
};

// The process id arrives as text, and the whole of it must be a positive decimal number: "4312"
// gives 4312, while "4312x", "", "0" and "-5" give none.
std::optional<long long> pidOf(const pa_proplist* props) {
    const char* text = props ? pa_proplist_gets(props, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    if (!text) return std::nullopt;
    const std::string_view view(text);
    long long pid = 0;
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), pid);
    if (error != std::errc() || end != view.data() + view.size() || pid <= 0) return std::nullopt;
    return pid;
}

// Runs inside askServer's loop: once per stream with eol at 0, then once more with eol positive at
// the end of the list or negative on an error. `info` is valid only during the call, so what is
// kept of it is copied.
void onSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* userdata) {
    auto* listing = static_cast<Listing*>(userdata);
    if (eol < 0) {
        listing->failed = true;
        return;
    }
    if (eol > 0) {
        listing->done = true;
        return;
    }
    // Streams past 4096 are dropped, yet the callback keeps running until the end marker, so the
    // listing still completes with the first 4096.
    if (!info || listing->streams.size() >= 4096) return;
    Recording stream;
    stream.corked = info->corked != 0;
    stream.pid = pidOf(info->proplist);
    const char* name = info->proplist ? pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_NAME) : nullptr;
    if (name) stream.application = std::string(name, strnlen(name, 256));
    listing->streams.push_back(std::move(stream));
}

// Every return in askServer relies on this destructor. The context goes first because it works
// through the loop's API.
struct Session {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = nullptr;
    ~Session() {
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop) pa_mainloop_free(loop);
    }
};

// No value means that the server could not be asked or did not answer in time; an empty vector
// means that it answered and nothing is recording.
std::optional<std::vector<Recording>> askServer(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Session session;
    if (!session.loop) return std::nullopt;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Quorvel");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "app.quorvel.Quorvel");
    session.context = pa_context_new_with_proplist(pa_mainloop_get_api(session.loop), "Quorvel", props);
    // The context has its own copy of the properties by now.
    pa_proplist_free(props);
    if (!session.context) return std::nullopt;
    if (pa_context_connect(session.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::nullopt;

    // One turn of the loop, never past the deadline; false once it passed.
    auto turn = [&]() {
        // The time left is worked out anew each turn, so connecting and listing share one limit:
        // of 1500 ms with 400 ms used, 1,100,000 microseconds remain, the unit pa_mainloop_prepare
        // takes.
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        if (pa_mainloop_prepare(session.loop, static_cast<int>(left)) < 0) return false;
        if (pa_mainloop_poll(session.loop) < 0) return false;
        return pa_mainloop_dispatch(session.loop) >= 0;
    };

    // The connection advances only inside turn(), so its state is read again after each one.
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(session.context);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) return std::nullopt;
        if (!turn()) return std::nullopt;
    }
    Listing listing;
    pa_operation* operation =
        pa_context_get_source_output_info_list(session.context, onSourceOutput, &listing);
    if (!operation) return std::nullopt;
    while (!listing.done && !listing.failed) {
        // A lost connection may never bring the end marker, so the state is checked too.
        // Cancelling keeps the callback from writing to `listing` once it is gone.
        if (!turn() || !PA_CONTEXT_IS_GOOD(pa_context_get_state(session.context))) {
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
            return std::nullopt;
        }
    }
    pa_operation_unref(operation);
    if (listing.failed) return std::nullopt;
    // A member of a local is not moved implicitly; without std::move the vector would be copied.
    return std::move(listing.streams);
}

} // namespace

// Nothing is asked here: each call of the returned probe makes a new connection and may block its
// thread for about timeoutMs.
CallActivity::Probe CallActivity::soundServer(int timeoutMs) {
    return [timeoutMs] { return askServer(timeoutMs); };
}

} // namespace Quorvel
