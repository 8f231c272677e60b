#include "Quorvel/Platform/ThemeSound.h"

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

// One sound at a time. A burst of events (a thousand agent events in a few
// seconds) otherwise opens a stream for each on the sound server, which
// then drops the connection, and every later sound opens one of its own
// and prints a line when that fails. Sounds asked for while one plays are
// let go.
std::atomic<bool> playing{false};
// After a failure sounds rest a while, and the failure is said once.
std::atomic<std::int64_t> restUntilMs{0};
std::atomic<bool> failureTold{false};
constexpr std::int64_t kRestAfterFailureMs = 10'000;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void soundEnded(ca_context*, uint32_t, int, void*) {
    playing = false;
}

void playWithCanberra(const QString& eventId) {
    // One context for the process, made on first use on the main thread.
    static ca_context* context = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS) return static_cast<ca_context*>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Quorvel", CA_PROP_APPLICATION_ID,
                                "app.quorvel.Quorvel", nullptr);
        return c;
    }();
    if (!context || nowMs() < restUntilMs.load()) return;
    if (playing.exchange(true)) return;
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS) {
        playing = false;
        return;
    }
    const QByteArray id = eventId.toUtf8();
    ca_proplist_sets(props, CA_PROP_EVENT_ID, id.constData());
    // The callback runs on libcanberra's thread once the sound has ended.
    const int result = ca_context_play_full(context, 1, props, soundEnded, nullptr);
    ca_proplist_destroy(props);
    if (result == CA_SUCCESS) return;
    playing = false;
    restUntilMs = nowMs() + kRestAfterFailureMs;
    if (!failureTold.exchange(true))
        std::fprintf(stderr, "Quorvel: event sounds can't play (%s); further failures are not reported\n",
                     ca_strerror(result));
}
} // namespace

// End-to-end runs (which have no sound device) read what played from the
// test hook's folder.
void recordForEndToEndTests(const QString& eventId) {
    static const QString folder = qEnvironmentVariable("QUORVEL_TEST_HOOK_DIR");
    if (folder.isEmpty()) return;
    QFile file(QDir(folder).filePath(QStringLiteral("sounds.txt")));
    if (file.open(QIODevice::Append | QIODevice::Text)) file.write(eventId.toUtf8() + '\n');
}

void play(const QString& eventId) {
    recordForEndToEndTests(eventId);
    if (installed())
        installed()(eventId);
    else
        playWithCanberra(eventId);
}

void playThroughSharedOutput(const QString& eventId) {
    playWithCanberra(eventId);
}

void install(Player player) {
    installed() = std::move(player);
}

} // namespace Quorvel::ThemeSound
