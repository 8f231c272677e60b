/*
 * Runs the proactive center on virtual time over made-up facts and checks which answer it shows or
 * speaks. A test sets facts on the fake sources, moves the clock, and the timed check refreshes
 * the sources, compares the facts with those it remembers and hands at most one answer to the
 * voice center, where the rig catches it. Much depends on that memory: the first check records,
 * later ones announce changes. So the order of setting facts, starting and advancing is part of
 * each test, and the screen is cleared between steps to tell a new answer from an old one.
 */
#include "Quorvel/Features/Voice/ProactiveCenter.h"

#include "Quorvel/Design/Tokens/Icons.h"

#include "VoiceTestRig.h"
#include "tests/support/TestTimes.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Quorvel;
using QuorvelKit::Calendar;
using QuorvelKit::Date;
using QuorvelKit::ProactiveMoment;
using QuorvelTest::utcTime;
namespace Rules = QuorvelKit::ProactiveRules;

namespace {

// Facts as plain values the test sets between checks.
struct FakeSources : ProactiveSources {
    std::vector<Rules::LimitWindow> windows;
    // An empty optional stands for a fact the source cannot tell, which is different from a zero.
    std::optional<ProactiveSales> salesFacts;
    std::vector<ProactiveMeeting> coming;
    std::optional<ProactiveBattery> batteryFacts;
    std::optional<double> idle;
    std::optional<ProactiveTimers> timerFacts;
    std::optional<Rules::BusyProcess> busy;
    std::vector<ProactiveSummaryLine> morning;
    bool calling = false;
    // Counted so that tests can prove a check did or did not ask the sources.
    int refreshes = 0;

    std::optional<ProactiveWants> lastWants;
    // Gathers nothing: the getters return what the test has set by then, whatever date they are
    // given.
    void refresh(Date, const ProactiveWants& wants) override {
        ++refreshes;
        lastWants = wants;
    }
    std::vector<Rules::LimitWindow> limitWindows() override { return windows; }
    std::optional<ProactiveSales> sales() override { return salesFacts; }
    std::vector<ProactiveMeeting> meetings(Date) override { return coming; }
    std::optional<ProactiveBattery> battery() override { return batteryFacts; }
    std::optional<double> idleSeconds() override { return idle; }
    bool inCall() override { return calling; }
    std::optional<ProactiveTimers> timers() override { return timerFacts; }
    std::optional<Rules::BusyProcess> busiestProcess() override { return busy; }
    std::vector<ProactiveSummaryLine> morningSummary(Date, const Calendar&) override { return morning; }
};

// A proactive center over the voice rig's center, on virtual time, at
// 14:00 UTC on a Wednesday (outside the default quiet hours and the
// morning).
struct CenterRig : VoiceRig::Center {
    // The time is set before the center is built, and its calendar is fixed to UTC, so hours and
    // days come out the same on any machine.
    CenterRig() {
        clock->setNow(utcTime(2027, 1, 13, 14, 0));
        proactive = std::make_unique<ProactiveCenter>(settings, *center, sources, *clock,
                                                      [] { return Calendar("UTC"); });
        // The signal also comes without an answer to show; that case is skipped, so lastShown
        // survives an answer leaving the screen.
        QObject::connect(center.get(), &VoiceCenter::answerChanged, [this] {
            if (center->answer()) lastShown = *center->answer();
        });
    }
    // Ends the center before the members go. Left to their order, lastShown would be destroyed
    // first, while the center that leads to it still ran.
    ~CenterRig() { proactive.reset(); }

    // Forgets what was shown so far; an answer stays on screen for seconds
    // only, while the checks are a minute apart.
    void clearScreen() { lastShown.reset(); }
    // Replaces the whole set, so moments not named here are switched off.
    void only(std::set<ProactiveMoment> moments) { settings.setMoments(moments); }

    std::shared_ptr<FakeSources> sources = std::make_shared<FakeSources>();
    std::unique_ptr<ProactiveCenter> proactive;
    std::optional<VoiceAnswer> lastShown; // the last answer shown since clearScreen()
};

TEST(ProactiveCenter, ChecksOnlyWhileRunning) {
    CenterRig rig;
    // The rig may have timers of its own waiting, so stopping is measured against this count and
    // not against zero.
    const int idlePending = rig.clock->pendingCount();
    rig.advance(600);
    EXPECT_EQ(rig.proactive->ticks(), 0);
    EXPECT_EQ(rig.sources->refreshes, 0);

    rig.proactive->start();
    EXPECT_TRUE(rig.proactive->running());
    EXPECT_EQ(rig.proactive->ticks(), 1); // the first check at once
    // One check at the start and three from the timer make 4; the next interval must give 5, where
    // a doubled timer would give 6.
    rig.advance(ProactiveCenter::kInterval * 3);
    EXPECT_EQ(rig.proactive->ticks(), 4);
    rig.proactive->start(); // a second start adds no second timer
    rig.advance(ProactiveCenter::kInterval);
    EXPECT_EQ(rig.proactive->ticks(), 5);

    rig.proactive->stop();
    EXPECT_FALSE(rig.proactive->running());
    EXPECT_EQ(rig.clock->pendingCount(), idlePending);
    rig.advance(3600);
    EXPECT_EQ(rig.proactive->ticks(), 5);
}

// Sales are told apart by their id. The first check takes s1 as known without a word, or each
// start would announce old sales as new.
TEST(ProactiveCenter, FirstCheckRecordsSalesAndLaterOnesAnnounceNewOnes) {
    CenterRig rig;
    rig.sources->salesFacts = ProactiveSales{{{"s1", "$9.00"}}, 9, "USD"};
    rig.proactive->start();
    EXPECT_FALSE(rig.lastShown);
    EXPECT_EQ(rig.proactive->seenSales(), (std::set<std::string>{"s1"}));
    EXPECT_FALSE(rig.proactive->salesFirstRun());

    // The month goes from 9 to 129 and so passes 100 in the same check that brings s2.
    rig.sources->salesFacts = ProactiveSales{{{"s1", "$9.00"}, {"s2", "$120.00"}}, 129, "USD"};
    rig.advance(ProactiveCenter::kInterval);
    ASSERT_TRUE(rig.lastShown);
    const VoiceAnswer& shown = *rig.lastShown;
    // Passing $100 in the same check leads (a milestone outranks a sale by
    // one); the sale rides along as a row.
    EXPECT_EQ(shown.text, "You just passed $100 this month.");
    EXPECT_EQ(shown.source, VoiceSource::proactive(ProactiveMoment::newSale));
    EXPECT_EQ(shown.tone, VoiceTone::good);
    EXPECT_EQ(shown.chips, (std::vector<VoiceChip>{VoiceChip::open(QuorvelKit::ToolID::sales)}));
    ASSERT_TRUE(shown.card.rowList());
    ASSERT_EQ(shown.card.rowList()->size(), 1u);
    EXPECT_EQ(shown.card.rowList()->front().title, "New sale: $120.00.");

    rig.clearScreen();
    // From 129 to 132 no milestone is passed, so the sale leads alone: no card, and the shorter
    // time of a single notice.
    rig.sources->salesFacts =
        ProactiveSales{{{"s1", "$9.00"}, {"s2", "$120.00"}, {"s3", "$3.00"}}, 132, "USD"};
    rig.advance(ProactiveCenter::kInterval);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "New sale: $3.00.");
    EXPECT_TRUE(rig.lastShown->card.isNone());
    EXPECT_EQ(rig.lastShown->seconds, ProactiveCenter::kNoticeSeconds);
    EXPECT_EQ(rig.proactive->monthBefore(), 132);
}

// Sales are recorded even while their moment is off, so switching it on later does not bring s1
// up. The low battery is still a fact then, and its warning comes once it is allowed.
TEST(ProactiveCenter, MomentsSwitchedOffStayQuietAndSwitchingOnAnnouncesNoOldSales) {
    CenterRig rig;
    rig.only({ProactiveMoment::meetingSoon});
    rig.sources->salesFacts = ProactiveSales{{}, 0, "USD"};
    rig.sources->batteryFacts = ProactiveBattery{4, false};
    rig.proactive->start();
    rig.sources->salesFacts = ProactiveSales{{{"s1", "$5.00"}}, 5, "USD"};
    rig.advance(ProactiveCenter::kInterval);
    EXPECT_FALSE(rig.lastShown);
    EXPECT_TRUE(rig.proactive->seenSales().contains("s1"));

    rig.only({ProactiveMoment::newSale, ProactiveMoment::battery});
    rig.advance(ProactiveCenter::kInterval);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Battery at 4%."); // the sale was seen while off

    // An assistant switched off raises nothing at all.
    rig.clearScreen();
    rig.settings.setEnabled(false);
    rig.sources->salesFacts = ProactiveSales{{{"s1", "$5.00"}, {"s9", "$1.00"}}, 6, "USD"};
    rig.sources->batteryFacts = ProactiveBattery{100, true};
    rig.advance(ProactiveCenter::kInterval);
    EXPECT_FALSE(rig.lastShown);
}

TEST(ProactiveCenter, SeveralNoticesBecomeOneAnswerLedByTheMostImportant) {
    CenterRig rig;
    rig.proactive->start();
    const Date now = rig.clock->now();
    // The meeting starts 300 seconds from now and the check comes after 60, leaving 240: four
    // minutes.
    rig.sources->coming = {
        {{"m1", "Design review", now.adding(60 + 240), false}, "https://meet.example.com/abc"}};
    rig.sources->batteryFacts = ProactiveBattery{8, false};
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    const VoiceAnswer& first = *rig.lastShown;
    EXPECT_EQ(first.text, "Design review in 4 minutes.");
    EXPECT_EQ(first.source, VoiceSource::proactive(ProactiveMoment::meetingSoon));
    EXPECT_EQ(first.chips,
              (std::vector<VoiceChip>{VoiceChip::link("Join", QUrl("https://meet.example.com/abc")),
                                      VoiceChip::open(QuorvelKit::ToolID::calendar)}));
    // The notice that does not lead becomes a row, with its own symbol, detail and tool, and the
    // answer stays for the longer summary time.
    ASSERT_TRUE(first.card.rowList());
    EXPECT_EQ(*first.card.rowList(),
              (std::vector<VoiceRow>{VoiceRow(QStringLiteral("battery.25percent"), "Battery at 8%.",
                                              QStringLiteral("Plug in soon."), std::nullopt,
                                              QuorvelKit::ToolID::system)}));
    EXPECT_EQ(first.seconds, ProactiveCenter::kSummarySeconds);

    // A low battery of 5 % outranks the meeting.
    rig.clearScreen();
    // This round just prepares the next: power and 40 % re-arm the battery warning raised at 8 %,
    // and its answer is wiped below. The next meeting has a new id, so that it counts as one not
    // yet announced.
    rig.sources->coming = {
        {{"m2", "Standup", rig.clock->now().adding(60 + 120), false}, "javascript:alert(1)"}};
    rig.sources->batteryFacts = ProactiveBattery{40, true};
    rig.advance(60);
    rig.clearScreen();
    rig.sources->coming = {
        {{"m3", "Retro", rig.clock->now().adding(60 + 120), false}, "javascript:alert(1)"}};
    rig.sources->batteryFacts = ProactiveBattery{5, false};
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Battery at 5%.");
    EXPECT_EQ(rig.lastShown->tone, VoiceTone::warning);
    ASSERT_TRUE(rig.lastShown->card.rowList());
    EXPECT_EQ(rig.lastShown->card.rowList()->front().title, "Retro in 2 minutes.");
}

// The address parses as a URL, but its scheme is not a web one, so the Join chip is left out while
// the chip that opens the calendar stays.
TEST(ProactiveCenter, MeetingLinkThatIsNotAWebAddressOffersNoJoin) {
    CenterRig rig;
    rig.proactive->start();
    rig.sources->coming = {
        {{"m", "Standup", rig.clock->now().adding(60 + 120), false}, "file:///etc/passwd"}};
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->chips, (std::vector<VoiceChip>{VoiceChip::open(QuorvelKit::ToolID::calendar)}));
}

// Each warning is shown; whether it is spoken depends on the gap since the last spoken one, on
// calls and on the hour. The number of spoken texts is what tells these apart.
TEST(ProactiveCenter, SpeaksOutsideQuietHoursAndCallsAndNotTwiceWithinTheGap) {
    CenterRig rig;
    rig.useSpeaker();
    rig.only({ProactiveMoment::battery});
    rig.proactive->start();
    // Plugging in re-arms the warning, so each call raises a fresh one.
    auto lowBattery = [&](int percent) {
        rig.clearScreen();
        rig.sources->batteryFacts = ProactiveBattery{50, true};
        rig.proactive->check();
        rig.sources->batteryFacts = ProactiveBattery{percent, false};
        rig.proactive->check();
        return rig.lastShown ? rig.lastShown->text : QString();
    };

    EXPECT_EQ(lowBattery(9), "Battery at 9%.");
    EXPECT_EQ(rig.speaker->spoken, (std::vector<QString>{"Battery at 9%."}));
    EXPECT_EQ(rig.proactive->lastSpoken(), rig.clock->now());

    EXPECT_EQ(lowBattery(8), "Battery at 8%."); // within two minutes of the last one: shown only
    EXPECT_EQ(rig.speaker->spoken.size(), 1u);

    // Moves just past the gap, so that the call alone can be the reason for the silence at 7 %.
    rig.advance(ProactiveCenter::kSpeakGap);
    rig.sources->calling = true;
    EXPECT_EQ(lowBattery(7), "Battery at 7%.");
    EXPECT_EQ(rig.speaker->spoken.size(), 1u);
    rig.settings.setQuietInCalls(false);
    // The warning at 7 % was not spoken and so did not start a new gap; this one may be spoken
    // although no time has passed since.
    EXPECT_EQ(lowBattery(6), "Battery at 6%.");
    EXPECT_EQ(rig.speaker->spoken.back(), "Battery at 6%.");
    rig.sources->calling = false;

    // 23:00 is inside the default quiet hours: shown, not spoken.
    rig.clock->setNow(utcTime(2027, 1, 13, 23, 0));
    EXPECT_EQ(lowBattery(5), "Battery at 5%.");
    EXPECT_EQ(rig.speaker->spoken.size(), 2u);
    // Seven in the morning already counts as outside the quiet hours.
    rig.clock->setNow(utcTime(2027, 1, 14, 7, 0));
    EXPECT_EQ(lowBattery(4), "Battery at 4%.");
    EXPECT_EQ(rig.speaker->spoken.size(), 3u);

    // Stopped, the center no longer decides: the voice center speaks.
    rig.proactive->stop();
    rig.clearScreen();
    // Only the battery moment is switched on, yet this diskLow answer is spoken: once stopped, the
    // center's rules no longer apply to it.
    rig.center->present(
        VoiceAnswer("Elsewhere.", {.source = VoiceSource::proactive(ProactiveMoment::diskLow)}));
    EXPECT_EQ(rig.speaker->spoken.back(), "Elsewhere.");
}

// Two absences, one long enough for a greeting and one too short. In the first the user has been
// gone 400 seconds at the first away check and returns 660 seconds later; in the second it is 320
// and 60.
TEST(ProactiveCenter, WelcomesTheUserBackWithWhatHappenedMeanwhile) {
    CenterRig rig;
    rig.sources->idle = 5;
    rig.sources->salesFacts = ProactiveSales{{}, 0, "USD"};
    // The first check records that there are no sales yet, which makes the two that follow count
    // as new.
    rig.proactive->start();
    rig.only({ProactiveMoment::welcomeBack});

    rig.sources->idle = 400;
    rig.advance(60);
    ASSERT_TRUE(rig.proactive->awaySince());
    // The absence begins when the input stopped, 400 seconds before the check that noticed it, not
    // at the check itself.
    EXPECT_EQ(*rig.proactive->awaySince(), rig.clock->now().adding(-400));
    // Reports are counted per agent, whatever their kind or project, in the order the agents first
    // appeared: Claude Code twice, Codex once.
    rig.proactive->agentEvent({"Claude Code", ProactiveAgentEvent::Kind::done, "api", rig.clock->now()});
    rig.proactive->agentEvent({"Codex", ProactiveAgentEvent::Kind::needsYou, std::nullopt, rig.clock->now()});
    rig.proactive->agentEvent({"Claude Code", ProactiveAgentEvent::Kind::done, "web", rig.clock->now()});
    rig.sources->salesFacts = ProactiveSales{{{"a", "$1.00"}, {"b", "$2.00"}}, 3, "USD"};
    rig.advance(600);
    EXPECT_FALSE(rig.lastShown); // the agent notices are off here

    rig.sources->idle = 2;
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(
        rig.lastShown->text,
        "Welcome back. While you were away: Claude Code reported 2 times, Codex reported once, 2 new sales.");
    // The greeting uses up what was gathered, so the next absence starts from nothing.
    EXPECT_FALSE(rig.proactive->awaySince());
    EXPECT_TRUE(rig.proactive->awayAgents().empty());
    EXPECT_EQ(rig.proactive->awaySales(), 0);

    // A short absence ends without a word.
    rig.clearScreen();
    rig.sources->idle = 320;
    rig.advance(60);
    rig.sources->idle = 1;
    rig.advance(60);
    EXPECT_FALSE(rig.lastShown);
    EXPECT_FALSE(rig.proactive->awaySince());
}

// The checks run from 4:58 to 5:58 with the user away, and the brief waits instead of being used
// up. At 5:59 the user is back and gets it, worded for a Monday.
TEST(ProactiveCenter, MorningBriefComesWithItsSummaryWhenTheUserIsBack) {
    CenterRig rig;
    rig.clock->setNow(utcTime(2027, 1, 11, 4, 58)); // a Monday
    rig.sources->idle = 4000;                       // asleep
    rig.sources->morning = {{"dollarsign.circle.fill", "Revenue last week", "$1,240"}};
    rig.only({ProactiveMoment::morningBrief});
    rig.proactive->start();
    rig.advance(3600);
    EXPECT_FALSE(rig.lastShown); // away: nobody to greet

    rig.sources->idle = 3;
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Good morning. Here's your week ahead.");
    ASSERT_TRUE(rig.lastShown->card.rowList());
    EXPECT_EQ(rig.lastShown->card.rowList()->front(),
              VoiceRow(QStringLiteral("dollarsign.circle.fill"), "Revenue last week", std::nullopt,
                       QStringLiteral("$1,240")));
    rig.clearScreen();
    // Three more hours are still morning checks with the user present, so the silence comes from
    // the once-a-day rule.
    rig.advance(3 * 3600);
    EXPECT_FALSE(rig.lastShown); // once a day
}

// The brief comes once a day: when a more pressing notice leads the same
// check, the brief's summary must still come, under the brief's own row.
TEST(ProactiveCenter, AMorningBriefThatLosesTheLeadKeepsItsSummary) {
    // No idle time is set in this test: an unknown one does not hold the brief back as a known
    // absence does.
    CenterRig rig;
    rig.clock->setNow(utcTime(2027, 1, 12, 8, 59)); // a Tuesday morning
    rig.sources->morning = {{"calendar", "Meetings today", "3"}, {"cloud.sun.fill", "Weather", "12°"}};
    rig.sources->batteryFacts = ProactiveBattery{5, false};
    rig.only({ProactiveMoment::morningBrief, ProactiveMoment::battery});
    rig.proactive->start();
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Battery at 5%.");
    ASSERT_TRUE(rig.lastShown->card.rowList());
    const auto& rows = *rig.lastShown->card.rowList();
    // One row for the brief itself and two for its summary, in the order the source gave them.
    ASSERT_EQ(rows.size(), 3u);
    // Compares the first 13 characters, the greeting itself, and leaves the rest of the sentence
    // open.
    EXPECT_EQ(rows[0].title.left(13), "Good morning.");
    EXPECT_EQ(rows[1],
              VoiceRow(QStringLiteral("calendar"), "Meetings today", std::nullopt, QStringLiteral("3")));
    EXPECT_EQ(rows[2],
              VoiceRow(QStringLiteral("cloud.sun.fill"), "Weather", std::nullopt, QString::fromUtf8("12°")));
}

// The checks fall on 19:58, 19:59 and 20:00, and the last one is the first to reach the chosen
// hour.
TEST(ProactiveCenter, EveningWrapFollowsTheChosenHour) {
    CenterRig rig;
    rig.only({ProactiveMoment::eveningWrap});
    rig.settings.setEveningHour(20);
    rig.clock->setNow(utcTime(2027, 1, 13, 19, 58));
    rig.proactive->start();
    rig.advance(60);
    EXPECT_FALSE(rig.lastShown);
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "That's a wrap for today.");
}

// Both ends are found by comparing two checks: a phase that was focus and is now rest, and an end
// time that was ahead and now lies behind.
TEST(ProactiveCenter, FocusAndCountdownEndsAreAnnouncedOnce) {
    CenterRig rig;
    rig.sources->timerFacts = ProactiveTimers{ProactiveTimers::Phase::focus, std::nullopt};
    rig.proactive->start();

    rig.sources->timerFacts = ProactiveTimers{ProactiveTimers::Phase::rest, std::nullopt};
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Focus session done. Time for a break.");
    EXPECT_EQ(rig.lastShown->source, VoiceSource::proactive(ProactiveMoment::focusDone));
    rig.clearScreen();
    rig.advance(60);
    EXPECT_FALSE(rig.lastShown);

    // A countdown that ran to its end; the store keeps reporting that end.
    const Date end = rig.clock->now().adding(90);
    rig.sources->timerFacts = ProactiveTimers{ProactiveTimers::Phase::rest, end};
    rig.advance(60);
    EXPECT_FALSE(rig.lastShown);
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Your timer is done.");
    rig.clearScreen();
    rig.advance(120);
    EXPECT_FALSE(rig.lastShown);

    // One stopped before its end says nothing.
    rig.sources->timerFacts = ProactiveTimers{ProactiveTimers::Phase::rest, rig.clock->now().adding(600)};
    rig.advance(60);
    // The end time disappears nine minutes early. The last advance goes well past it, to show that
    // the center does not keep waiting for it.
    rig.sources->timerFacts = ProactiveTimers{ProactiveTimers::Phase::rest, std::nullopt};
    rig.advance(60);
    rig.advance(600);
    EXPECT_FALSE(rig.lastShown);
}

// A reset is noticed from what was remembered of the old window, since the new one, 3 % used, says
// nothing about it. At 84 % the window is not yet worth a warning of its own, so the start is
// silent.
TEST(ProactiveCenter, LimitResetIsSeenThroughTheWindowBeforeIt) {
    CenterRig rig;
    const Date reset = rig.clock->now().adding(90);
    rig.sources->windows = {{"Claude", "session", 84, reset}};
    rig.proactive->start();
    EXPECT_FALSE(rig.lastShown);

    // After the reset the store reports the next window, nearly unused.
    rig.advance(120);
    rig.sources->windows = {{"Claude", "session", 3, reset.adding(5 * 3600)}};
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Your Claude session limit just reset.");
    rig.clearScreen();
    rig.advance(3600);
    EXPECT_FALSE(rig.lastShown);
}

// 92.5 is rounded to 93 in the text. The expected time goes through the same formatter, so the
// test fixes the zone and the moment but not how a time is written.
TEST(ProactiveCenter, AiLimitDetailGivesTheResetTimeInTheUsersClock) {
    CenterRig rig;
    rig.sources->windows = {{"Codex", "weekly", 92.5, utcTime(2027, 1, 14, 9, 30)}};
    rig.proactive->start();
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Your Codex weekly limit is at 93%.");
    EXPECT_EQ(rig.lastShown->detail,
              "Resets at " +
                  QString::fromStdString(Calendar("UTC").formatShortTime(utcTime(2027, 1, 14, 9, 30))) + ".");
    EXPECT_EQ(rig.lastShown->tone, VoiceTone::warning);
}

// The month before is recorded as 2400. The check at midnight finds the calendar month changed and
// compares 260 with 0; against 2400 no milestone would be passed. 100 is passed too, but the text
// names the highest.
TEST(ProactiveCenter, NewMonthCountsMilestonesFromNothing) {
    CenterRig rig;
    rig.clock->setNow(utcTime(2027, 1, 31, 23, 58));
    rig.sources->salesFacts = ProactiveSales{{}, 2400, "USD"};
    rig.proactive->start();
    rig.advance(60);
    // February: the month's revenue starts again, and 260 passes 250 even
    // though January ended far above it.
    rig.sources->salesFacts = ProactiveSales{{}, 260, "USD"};
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "You just passed $250 this month.");
}

TEST(ProactiveCenter, BreakNudgeAfterNinetyMinutesOfChecks) {
    CenterRig rig;
    rig.only({ProactiveMoment::breakNudge});
    rig.sources->idle = 20;
    rig.proactive->start(); // minute 1
    // One minute from the start and 88 from the timer make 89, one short of the nudge. An idle
    // time of 20 seconds still counts as active.
    rig.advance(88 * 60);
    EXPECT_EQ(rig.proactive->activeMinutes(), 89);
    EXPECT_FALSE(rig.lastShown);
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "You've been at it for 90 minutes. Time for a short break.");
    // The nudge sets the count back, so another one needs a further ninety minutes.
    EXPECT_EQ(rig.proactive->activeMinutes(), 0);
}

// Agent reports do not wait for the next check: the clock stands still here, and the answer is
// there when agentEvent() returns.
TEST(ProactiveCenter, AgentReportsAreAnnouncedAtOnceWhileRunning) {
    CenterRig rig;
    const ProactiveAgentEvent done{"Claude Code", ProactiveAgentEvent::Kind::done, "quorvel",
                                   rig.clock->now()};
    rig.proactive->agentEvent(done);
    EXPECT_FALSE(rig.lastShown); // not started

    rig.proactive->start();
    rig.proactive->agentEvent(done);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "Claude Code finished.");
    EXPECT_EQ(rig.lastShown->detail, "In quorvel.");
    // The id tells a repeated answer from one left standing, which the text could not, as both
    // would read the same.
    const QUuid first = rig.lastShown->id();
    rig.proactive->agentEvent(done); // the same report twice
    EXPECT_EQ(rig.lastShown->id(), first);
    rig.proactive->agentEvent({"Codex", ProactiveAgentEvent::Kind::error, std::nullopt, rig.clock->now()});
    EXPECT_EQ(rig.lastShown->text, "Codex stopped.");
    // A report without a project has no detail at all, not an empty one.
    EXPECT_FALSE(rig.lastShown->detail);
}

TEST(ProactiveCenter, SwitchedOffItAsksNothingAndAnnouncesNothingOfTheTimeOff) {
    CenterRig rig;
    rig.sources->salesFacts = ProactiveSales{{{"s1", "$9.00"}}, 9, "USD"};
    rig.sources->idle = 10;
    rig.sources->busy = Rules::BusyProcess{"ffmpeg", 180};
    rig.sources->timerFacts = ProactiveTimers{ProactiveTimers::Phase::focus, std::nullopt};
    rig.only({ProactiveMoment::newSale, ProactiveMoment::runawayProcess, ProactiveMoment::breakNudge,
              ProactiveMoment::focusDone});
    rig.proactive->start();
    rig.advance(3 * 60);
    // One check at the start and three after it. A fifth in a row would raise the CPU notice, so a
    // streak kept over the time off would raise it at the first check afterwards.
    EXPECT_EQ(rig.proactive->runawayStreak().at("ffmpeg"), 4);
    EXPECT_EQ(rig.proactive->activeMinutes(), 4);
    const int refreshes = rig.sources->refreshes;
    const int ticks = rig.proactive->ticks();

    // The timer goes on for half an hour, but no check is counted and no source is asked; streak
    // and active minutes are dropped.
    rig.settings.setEnabled(false);
    rig.sources->salesFacts = ProactiveSales{{{"s1", "$9.00"}, {"s2", "$5.00"}}, 14, "USD"};
    rig.sources->timerFacts = ProactiveTimers{ProactiveTimers::Phase::rest, std::nullopt};
    rig.advance(30 * 60);
    EXPECT_EQ(rig.sources->refreshes, refreshes);
    EXPECT_EQ(rig.proactive->ticks(), ticks);
    EXPECT_FALSE(rig.lastShown);
    EXPECT_TRUE(rig.proactive->runawayStreak().empty());
    EXPECT_EQ(rig.proactive->activeMinutes(), 0);

    // Back on: the sale and the phase change of the time off are taken as
    // they are, and the streak counts from one again.
    rig.settings.setEnabled(true);
    rig.advance(60);
    // Exactly one more refresh: switching on does not check at once but waits for the next
    // interval.
    EXPECT_EQ(rig.sources->refreshes, refreshes + 1);
    EXPECT_FALSE(rig.lastShown);
    EXPECT_TRUE(rig.proactive->seenSales().contains("s2"));
    EXPECT_EQ(rig.proactive->runawayStreak().at("ffmpeg"), 1);
    // Shows that the center is listening again, and that s2 was recorded and not merely held back.
    rig.sources->salesFacts = ProactiveSales{{{"s1", "$9.00"}, {"s2", "$5.00"}, {"s3", "$2.00"}}, 16, "USD"};
    rig.advance(60);
    ASSERT_TRUE(rig.lastShown);
    EXPECT_EQ(rig.lastShown->text, "New sale: $2.00.");
}

// The notice needs five checks in a row with the same process on top and busy enough. A different
// process, a lower load or a missing sample starts the count again.
TEST(ProactiveCenter, TheBusiestProcessEachMinuteFeedsTheCpuNotice) {
    using Busy = std::optional<Rules::BusyProcess>;
    const Busy ffmpeg = Rules::BusyProcess{"ffmpeg", 153.7};
    const Busy cc1 = Rules::BusyProcess{"cc1plus", 99};
    // The same name as the busy one but a little under the limit, so that the load alone breaks
    // the streak.
    const Busy calm = Rules::BusyProcess{"ffmpeg", 89.9};
    struct Case {
        const char* name;
        std::vector<Busy> minutes;   // one check each
        std::optional<int> raisedAt; // the check that raises, from 1
    };
    // In the third case cc1plus leads from check 2 to check 6, five in a row, and raises at 6. In
    // the last the gap at check 3 leaves 4 to 8, so it raises at 8. In the second and fourth the
    // longest run is three.
    const std::vector<Case> cases{
        {"five minutes on top", {ffmpeg, ffmpeg, ffmpeg, ffmpeg, ffmpeg, ffmpeg}, 5},
        {"another on top in between", {ffmpeg, ffmpeg, cc1, ffmpeg, ffmpeg, ffmpeg}, std::nullopt},
        {"the other one then stays", {ffmpeg, cc1, cc1, cc1, cc1, cc1}, 6},
        {"a quieter minute", {ffmpeg, ffmpeg, ffmpeg, calm, ffmpeg, ffmpeg, ffmpeg}, std::nullopt},
        {"a minute without a sample",
         {ffmpeg, ffmpeg, std::nullopt, ffmpeg, ffmpeg, ffmpeg, ffmpeg, ffmpeg},
         8},
    };
    for (const auto& c : cases) {
        CenterRig rig;
        rig.only({ProactiveMoment::runawayProcess});
        std::optional<int> raised;
        std::optional<VoiceAnswer> shown;
        // The first entry is read by the check that start() makes and the others by one timer
        // check each, so entry i belongs to check i + 1.
        for (std::size_t i = 0; i < c.minutes.size(); ++i) {
            rig.sources->busy = c.minutes[i];
            if (i == 0)
                rig.proactive->start();
            else
                rig.advance(60);
            if (rig.lastShown && !raised) {
                raised = static_cast<int>(i) + 1;
                shown = rig.lastShown;
            }
        }
        EXPECT_EQ(raised, c.raisedAt) << c.name;
        if (!shown) continue;
        // The text is about the process of the check that raised it. Its load is cut to a whole
        // number, not rounded: 153.7 reads as 153 %.
        const auto& top = *c.minutes[static_cast<std::size_t>(*raised - 1)];
        EXPECT_EQ(shown->text, QString::fromStdString(top.name) + " is using a lot of CPU.") << c.name;
        EXPECT_EQ(shown->detail, QString::number(static_cast<int>(top.cpu)) + "% for five minutes.")
            << c.name;
        EXPECT_EQ(shown->source, VoiceSource::proactive(ProactiveMoment::runawayProcess)) << c.name;
        EXPECT_EQ(shown->tone, VoiceTone::warning) << c.name;
    }
}

// The state of calls matters just when the assistant speaks and is to keep quiet in calls, so it
// is asked for in one of the four combinations.
TEST(ProactiveCenter, TellsItsSourcesWhatTheCheckNeeds) {
    struct Case {
        bool speak, quietInCalls;
        bool callState;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                         Case{false, false, false}}) {
        CenterRig rig;
        rig.settings.setSpeak(c.speak);
        rig.settings.setQuietInCalls(c.quietInCalls);
        rig.only({ProactiveMoment::battery, ProactiveMoment::runawayProcess});
        // A check by hand works without start() and hands its wishes to refresh(), where the fake
        // keeps them.
        rig.proactive->check();
        ASSERT_TRUE(rig.sources->lastWants);
        EXPECT_EQ(rig.sources->lastWants->callState, c.callState) << c.speak << c.quietInCalls;
        EXPECT_TRUE(rig.sources->lastWants->wants(ProactiveMoment::runawayProcess));
        EXPECT_FALSE(rig.sources->lastWants->wants(ProactiveMoment::diskLow));
    }
}
} // namespace

// Goes through the moments themselves, so one added later without an icon fails here. The symbols
// of the summary rows are spelled out by hand and need a new entry when a row gets a new symbol.
TEST(ProactiveCenter, EveryMomentAndSummarySymbolHasAnIcon) {
    for (ProactiveMoment moment : QuorvelKit::allCases<ProactiveMoment>())
        EXPECT_TRUE(Symbol::named(QuorvelKit::symbol(moment))) << QuorvelKit::raw(moment);
    for (const char* name : {"dollarsign.circle.fill", "calendar", "gauge.with.dots.needle.67percent",
                             "cloud.sun.fill", "timer", "sparkles"})
        EXPECT_TRUE(Symbol::named(name)) << name;
}
