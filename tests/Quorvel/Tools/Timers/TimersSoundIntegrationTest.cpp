// A timer's end heard for real: the store's sound goes through libcanberra
// to the session's sound server, whose null sink is recorded and whose own
// events count the sound streams it was handed. The end-to-end record
// (sounds.txt in the test hook's folder) must list exactly those.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/EventSound.h"
#include "Quorvel/Platform/ThemeSound.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/SinkInputEvents.h"
#include "tests/support/SinkRecording.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace Quorvel;

namespace {

class TimersSoundIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hook.isValid());
        qputenv("QUORVEL_TEST_HOOK_DIR", QFile::encodeName(hook.path()));
        Clock::install(clock);
        store = std::make_unique<TimersStore>(live);
    }
    void TearDown() override {
        store.reset();
        ThemeSound::waitUntilHandedOver();
        Clock::install(nullptr);
        qunsetenv("QUORVEL_TEST_HOOK_DIR");
    }

    // The event ids the record says reached the sound server, one a line.
    std::string recorded() const {
        ThemeSound::waitUntilHandedOver();
        QFile file(hook.filePath(QStringLiteral("sounds.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    QTemporaryDir hook;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    LiveStatus live;
    std::unique_ptr<TimersStore> store;
    QuorvelTest::SinkRecording sink;
    QuorvelTest::SinkInputEvents server;
};

static_assert(std::string_view(TimersStore::kEndSound) == "complete");

TEST_F(TimersSoundIntegration, BothTimersEndingInOneTickAreBothHeard) {
    QUORVEL_NEEDS(sink.start(), "sound");
    ASSERT_TRUE(server.start()) << "the sound server's events did not arrive";
    store->startFocus(1);
    store->startCountdown(60);
    const qsizetype from = sink.mark();
    clock->advance(60);
    EXPECT_TRUE(QuorvelTest::waitFor([&] { return server.opened() >= 2; }, 15000))
        << "the sound server was handed " << server.opened() << " sounds";
    EXPECT_EQ(recorded(), "complete\ncomplete\n");
    EXPECT_EQ(server.opened(), 2);
    EXPECT_TRUE(QuorvelTest::waitFor([&] { return sink.loudest(from) > 0.02; }, 15000))
        << "nothing was heard: loudest " << sink.loudest(from);
}

// The agent alerts' sounds may be let go in a burst; a timer's never: not
// after an alert's sound was refused, not while one plays.
TEST_F(TimersSoundIntegration, ARefusedOrPlayingAlertSoundLeavesATimersEndHeard) {
    QUORVEL_NEEDS(sink.start(), "sound");
    ASSERT_TRUE(server.start()) << "the sound server's events did not arrive";
    const std::unique_ptr<EventSound> alerts = makeCanberraSound();

    // A sound the theme lacks is refused; the sound server is not to blame.
    alerts->play("no-such-sound-in-any-theme");
    ThemeSound::waitUntilHandedOver();
    store->startCountdown(1);
    clock->advance(1);
    EXPECT_TRUE(QuorvelTest::waitFor([&] { return server.opened() >= 1; }, 15000))
        << "the timer's end after a refused sound was not handed to the sound server";
    EXPECT_EQ(recorded(), "complete\n");

    // An alert's sound plays, and the countdown ends while it does.
    alerts->play("message-new-instant");
    EXPECT_TRUE(QuorvelTest::waitFor([&] { return server.opened() >= 2; }, 15000))
        << "the alert's sound was not handed to the sound server";
    store->startCountdown(1);
    clock->advance(1);
    EXPECT_TRUE(QuorvelTest::waitFor([&] { return server.opened() >= 3; }, 15000))
        << "the timer's end during an alert's sound was not handed to the sound server";
    EXPECT_EQ(recorded(), "complete\nmessage-new-instant\ncomplete\n");
    EXPECT_EQ(server.opened(), 3);
}

} // namespace
