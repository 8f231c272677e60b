// Pictures of the Timers tool and its Home card in every look.
#include "Quorvel/Tools/Timers/TimerCard.h"
#include "Quorvel/Tools/Timers/TimersTool.h"
#include "Quorvel/Platform/ThemeSound.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "tests/support/TimeToolsTour.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace Quorvel::Testing;
using Mode = TimersStore::Mode;

// One virtual clock serves the whole loop, so it moves on 400.5 + 95.3 + 83 = 578.8 s per look.
// The store is built anew for each look and therefore starts idle, but the hour at which a run
// ends differs between looks, which is why the expected texts stop at "Ends ".
TEST(TimersTour, EveryModeInEveryLook) {
    TourMotion motion;
    auto clock = std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'773'000'000));
    Clock::install(clock);
    ThemeSound::install([](const QString&) {});
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        LiveStatus live;
        TimersStore store(live);
        const QString suffix = QStringLiteral("-") + lookName(look);
        {
            TimersTool tool(store);
            tool.resize(640, 250);
            tool.show();
            ASSERT_TRUE(saveTour(tool, QStringLiteral("timers"), QStringLiteral("idle") + suffix));
            expectShows(tool, {"Focus\t25:00, Ready", "Start", "Skip to break"}, "idle" + suffix);
            // Two phase steps lead back to Focus with its full 25:00 before it is started.
            store.advancePhase(false);
            store.advancePhase(false);
            store.toggle();
            // The fraction shows how the tool rounds: 1500 - 400.5 = 1099.5 s left reads 18:20,
            // rounded up.
            clock->advance(400.5);
            ASSERT_TRUE(saveTour(tool, QStringLiteral("timers"), QStringLiteral("focus-running") + suffix));
            expectShows(tool, {"Focus\t18:20, Ends ", "Pause"}, "focus-running" + suffix);
            store.setMode(Mode::countdown);
            store.toggle();
            // 600 - 95.3 = 504.7 s left, again rounded up, to 08:25.
            clock->advance(95.3);
            ASSERT_TRUE(
                saveTour(tool, QStringLiteral("timers"), QStringLiteral("countdown-running") + suffix));
            expectShows(tool, {"Countdown\t08:25, Ends ", "Minutes\t10 min", "Pause"},
                        "countdown-running" + suffix);
            store.setMode(Mode::stopwatch);
            store.toggle();
            clock->advance(83);
            store.toggle();
            ASSERT_TRUE(
                saveTour(tool, QStringLiteral("timers"), QStringLiteral("stopwatch-paused") + suffix));
            expectShows(tool, {"Stopwatch\t01:23, Paused", "Start"}, "stopwatch-paused" + suffix);
        }
        // The countdown kept running behind the stopwatch: 600 - 95.3 - 83 = 421.7 s. The card
        // drops the fraction and reads 07:01, where the tool rounds up. It shows the countdown
        // although the focus run is still going too.
        TimerCard card(live);
        card.resize(150, 70);
        card.show();
        ASSERT_TRUE(saveTour(card, QStringLiteral("timers"), QStringLiteral("home-card") + suffix));
        expectShows(card, {"Timer\t07:01, Running"}, "home-card" + suffix);
        // Both of these are still running here; the stopwatch was already paused by its second
        // toggle.
        store.reset(Mode::pomodoro);
        store.reset(Mode::countdown);
    }
    ThemeSound::install({});
    Clock::install(nullptr);
}
