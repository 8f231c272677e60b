#include "Quorvel/Platform/ThemeSound.h"

#include "Quorvel/Foundation/SerialQueue.h"

#include <canberra.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace Quorvel::ThemeSound {

namespace {

Player& installed() {
    static Player player;
    return player;
}

// libcanberra connects to the sound server on the first sound, reads the
// sound file and, with the server's own backend, waits until the server
// has taken the stream: all of it on this queue. Never destroyed, so a
// sound asked for while the process ends cannot meet a queue that is gone;
// its thread ends by itself when idle.
SerialQueue& queue() {
    static auto* sounds = new SerialQueue("event-sounds");
    return *sounds;
}

// Sounds that may be let go (the alerts) play one at a time. A burst of
// events (a thousand agent events in a few seconds) otherwise opens a
// stream for each on the sound server, which then drops the connection,
// and every later sound opens one of its own and prints a line when that
// fails. Such sounds asked for while one plays are let go.
std::atomic<bool> busySoundPlaying{false};
// After the sound server refused a sound, the sounds that may be let go
// rest a while. A sound missing from the theme says nothing about the
// server and rests nothing.
std::atomic<std::int64_t> restUntilMs{0};
constexpr std::int64_t kRestAfterFailureMs = 10'000;
// A failure is said once for the process.
std::atomic<bool> failureTold{false};

// Passed to libcanberra to tell, when a sound ends, that it was one that
// may be let go.
char busySoundTag;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs on libcanberra's thread once a sound has ended (or was cancelled).
void soundEnded(ca_context*, uint32_t, int, void* tag) {
    if (tag == &busySoundTag) busySoundPlaying = false;
}

// End-to-end runs read what reached the sound server from the test hook's
// folder, one event id a line.
void recordForEndToEndTests(const QByteArray& eventId) {
    const QString folder = qEnvironmentVariable("QUORVEL_TEST_HOOK_DIR");
    if (folder.isEmpty()) return;
    QFile file(QDir(folder).filePath(QStringLiteral("sounds.txt")));
    if (file.open(QIODevice::Append | QIODevice::Text)) file.write(eventId + '\n');
}

// On the queue: hands one sound to the sound server.
void handOver(const QByteArray& eventId, bool mayBeLetGo) {
    // One context for the process, made on first use on the queue; only
    // the queue touches it.
    static ca_context* context = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS) return static_cast<ca_context*>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Quorvel", CA_PROP_APPLICATION_ID,
                                "app.quorvel.Quorvel", nullptr);
        return c;
    }();
    int result = CA_ERROR_OOM;
    ca_proplist* props = nullptr;
    if (context && ca_proplist_create(&props) == CA_SUCCESS) {
        ca_proplist_sets(props, CA_PROP_EVENT_ID, eventId.constData());
        result = ca_context_play_full(context, 1, props, soundEnded, mayBeLetGo ? &busySoundTag : nullptr);
        ca_proplist_destroy(props);
    }
    // Success: the server has the sound (the server's backend returns once
    // the server has taken the stream).
    if (result == CA_SUCCESS) {
        recordForEndToEndTests(eventId);
        return;
    }
    if (mayBeLetGo) busySoundPlaying = false;
    if (result != CA_ERROR_NOTFOUND) restUntilMs = nowMs() + kRestAfterFailureMs;
    if (!failureTold.exchange(true))
        std::fprintf(stderr, "Quorvel: event sounds can't play (%s); further failures are not reported\n",
                     ca_strerror(result));
}

} // namespace

void play(const QString& eventId) {
    if (installed()) {
        installed()(eventId);
        return;
    }
    queue().async([id = eventId.toUtf8()] { handOver(id, false); });
}

void playUnlessBusy(const QString& eventId) {
    if (nowMs() < restUntilMs.load()) return;
    if (busySoundPlaying.exchange(true)) return;
    queue().async([id = eventId.toUtf8()] { handOver(id, true); });
}

void install(Player player) {
    installed() = std::move(player);
}

void waitUntilHandedOver() {
    queue().waitUntilIdle();
}

} // namespace Quorvel::ThemeSound
