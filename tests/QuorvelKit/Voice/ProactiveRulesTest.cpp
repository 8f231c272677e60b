/*
 * Exercises the rules that turn readings such as limits, sales, meetings, battery and weather into
 * notices, and the memory that keeps a notice from repeating. Most rules build a key from what
 * happened and ask the memory whether that key is still held; a held key silences the notice.
 * Time, calendar and memory are passed in, so each case sets its own moment, and a second call
 * shortly after the first checks the silence. The last tests decide when speaking is allowed and
 * which of several notices leads.
 */
#include "QuorvelKit/Voice/ProactiveRules.h"
#include "tests/QuorvelKit/Voice/VoiceTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace QuorvelKit;
namespace Rules = QuorvelKit::ProactiveRules;

// Wednesday 12 March 2025, 10:00:00 UTC.
constexpr Date kNow = Date::fromUnix(1741773600);

using VoiceTest::at;

// Handed to aiLimit as its time formatter. Writing the raw epoch seconds makes the expected detail
// text independent of zone and locale.
std::string clockText(Date date) {
    return "T" + std::to_string(Rules::epochSeconds(date));
}
// The cast drops any fraction, which suits the whole milestone amounts formatted here.
std::string moneyText(double amount) {
    return "$" + std::to_string(static_cast<long long>(amount));
}

// ---- memory

TEST(ProactiveMemoryTest, OnceRemembersUntilItsInstantAndTreatsThatInstantAsExpired) {
    ProactiveMemory memory;
    // A true result means the caller may speak now, and the same call stores the key until 60
    // seconds later.
    EXPECT_TRUE(memory.once("k", kNow, 60));
    EXPECT_FALSE(memory.once("k", kNow.adding(59.9), 60));
    EXPECT_TRUE(memory.has("k", kNow.adding(59.9)));
    // At its own instant the key has run out: has says no, once raises again
    // and stores the key afresh.
    EXPECT_FALSE(memory.has("k", kNow.adding(60)));
    EXPECT_TRUE(memory.once("k", kNow.adding(60), 60));
    // The new term counts from the second call, 60 + 60, not from the first expiry or the first
    // call.
    EXPECT_EQ(memory.until.at("k"), kNow.adding(120));
    EXPECT_FALSE(memory.has("never", kNow));
}

TEST(ProactiveMemoryTest, OnceDropsEveryExpiredKeyAndHasDropsNone) {
    ProactiveMemory memory;
    ASSERT_TRUE(memory.once("short", kNow, 10));
    ASSERT_TRUE(memory.once("edge", kNow, 20));
    ASSERT_TRUE(memory.once("long", kNow, 1000));
    EXPECT_FALSE(memory.has("short", kNow.adding(20)));
    EXPECT_EQ(memory.until.size(), 3u); // has only reads

    // This call sweeps at second 20, so "short" (10) goes and so does "edge", whose expiry is
    // exactly now. The new key ends at 20 + 5 = 25.
    ASSERT_TRUE(memory.once("other", kNow.adding(20), 5));
    EXPECT_EQ(memory.until,
              (std::map<std::string, Date>{{"long", kNow.adding(1000)}, {"other", kNow.adding(25)}}));
}

TEST(ProactiveMemoryTest, ZeroOrNegativeSecondsRaiseButRememberNothing) {
    // The stored expiry is not later than now, so the key counts as run out at once and a second
    // call raises again.
    for (double seconds : {0.0, -5.0}) {
        ProactiveMemory memory;
        EXPECT_TRUE(memory.once("k", kNow, seconds));
        EXPECT_FALSE(memory.has("k", kNow));
        EXPECT_TRUE(memory.once("k", kNow, seconds)) << seconds;
        // The sweep belongs to once, so a later call with another key is what clears any leftover
        // entry.
        ASSERT_TRUE(memory.once("x", kNow.adding(1), 100));
        EXPECT_FALSE(memory.until.contains("k")) << seconds;
    }
}

TEST(ProactiveMemoryTest, ForgetLetsTheNoticeComeAgain) {
    ProactiveMemory memory;
    ASSERT_TRUE(memory.once("k", kNow, 600));
    memory.forget("k");
    // Forgetting a key that was never stored must do no harm.
    memory.forget("absent");
    EXPECT_TRUE(memory.once("k", kNow, 600));
}

TEST(ProactiveMemoryTest, JsonRoundTripsAndNeedsTheUntilKey) {
    ProactiveMemory memory;
    ASSERT_TRUE(memory.once("aiLimit|Claude|weekly|0", kNow, 90000));
    // The key holds a bar and a comma and the term has half a second, so both must come through
    // the JSON unchanged.
    ASSERT_TRUE(memory.once("sale|a,b", kNow, 259200.5));
    nlohmann::json json = memory.toJson();
    // Dates are written the way every stored date of the application is:
    // seconds since 2001-01-01.
    EXPECT_DOUBLE_EQ(json["until"]["aiLimit|Claude|weekly|0"].get<double>(),
                     kNow.adding(90000).referenceSeconds());
    EXPECT_EQ(ProactiveMemory::fromJson(json), memory);
    // Going through printed text as well checks that the dates survive being written out as
    // decimal numbers.
    EXPECT_EQ(ProactiveMemory::fromJson(nlohmann::json::parse(json.dump())), memory);

    // An empty "until" object is a valid empty memory, whereas a missing, misspelled or non-object
    // one is a failure.
    EXPECT_EQ(ProactiveMemory::fromJson(nlohmann::json::parse(R"({"until":{}})")), ProactiveMemory{});
    for (const char* bad : {R"({})", R"({"Until":{}})", R"({"until":[]})", R"([])", R"("until")", R"(null)"})
        EXPECT_FALSE(ProactiveMemory::fromJson(nlohmann::json::parse(bad))) << bad;
    // A value that is not a number is skipped, the rest survives.
    auto mixed =
        ProactiveMemory::fromJson(nlohmann::json::parse(R"({"until":{"a":"x","b":1,"c":null,"d":true}})"));
    ASSERT_TRUE(mixed);
    // The boolean is skipped as well: true must not be read as the number 1.
    EXPECT_EQ(mixed->until, (std::map<std::string, Date>{{"b", Date::fromReference(1)}}));
}

TEST(ProactiveEventTest, TakesTheMomentsPriorityUnlessGivenOne) {
    EXPECT_EQ(ProactiveEvent(ProactiveMoment::agentDone, "k", "t").priority, 90);
    EXPECT_EQ(ProactiveEvent(ProactiveMoment::breakNudge, "k", "t").priority, 10);
    // The fourth argument is the detail and the fifth the priority, so an explicit 85 replaces the
    // battery's usual 70.
    EXPECT_EQ(ProactiveEvent(ProactiveMoment::battery, "k", "t", std::nullopt, 85).priority, 85);
    // The detail takes part in equality, which the whole-event comparisons in the tests below
    // depend on.
    EXPECT_NE(ProactiveEvent(ProactiveMoment::battery, "k", "t"),
              ProactiveEvent(ProactiveMoment::battery, "k", "t", "d"));
}

// ---- AI limits

TEST(ProactiveRulesTest, AiLimitWarnsAtNinetyPercentOncePerWindow) {
    struct Case {
        // Percent of the limit used, compared with the threshold before it is rounded for the
        // text.
        double used;
        std::optional<double> resetIn; // seconds from now
        // Empty when no notice is expected; the fields after it then go unused.
        std::optional<std::string> text;
        std::string key;
        std::optional<std::string> detail;
        // Seconds from now until the key expires.
        double remembered;
    };
    // The reset instant is part of the key, so each window of a limit has a key of its own.
    const std::int64_t reset = Rules::epochSeconds(kNow) + 7200;
    // A key lasts until one hour after the reset, 7200 + 3600 = 10800, or 90000 seconds (25 hours)
    // when no reset is known, where the key ends in 0. The text rounds 92.5 to 93, but 89.99 stays
    // silent although it would round to 90.
    const std::vector<Case> cases{
        {90, 7200, "Your Claude weekly limit is at 90%.", "aiLimit|Claude|weekly|" + std::to_string(reset),
         "Resets at T" + std::to_string(reset) + ".", 7200 + 3600},
        {92.5, 7200, "Your Claude weekly limit is at 93%.", "aiLimit|Claude|weekly|" + std::to_string(reset),
         "Resets at T" + std::to_string(reset) + ".", 10800},
        {99.6, std::nullopt, "Your Claude weekly limit is at 100%.", "aiLimit|Claude|weekly|0", std::nullopt,
         90000},
        {89.99, 7200, std::nullopt, "", std::nullopt, 0},
        {95, 0, std::nullopt, "", std::nullopt, 0},   // resets right now: already over
        {95, -60, std::nullopt, "", std::nullopt, 0}, // reset has passed
    };
    for (const auto& c : cases) {
        ProactiveMemory memory;
        std::optional<Date> resetsAt;
        if (c.resetIn) resetsAt = kNow.adding(*c.resetIn);
        auto events = Rules::aiLimit({{"Claude", "weekly", c.used, resetsAt}}, kNow, memory, clockText);
        SCOPED_TRACE(c.used);
        if (!c.text) {
            EXPECT_TRUE(events.empty());
            // A silent reading must leave no key behind, or it could hold back a real warning
            // later.
            EXPECT_TRUE(memory.until.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], ProactiveEvent(ProactiveMoment::aiLimit, c.key, *c.text, c.detail, 45));
        EXPECT_EQ(memory.until.at(c.key), kNow.adding(c.remembered));
        // The same window a minute later is held back by the key just stored.
        EXPECT_TRUE(
            Rules::aiLimit({{"Claude", "weekly", c.used, resetsAt}}, kNow.adding(60), memory, clockText)
                .empty());
    }
}

TEST(ProactiveRulesTest, AiLimitWarnsAgainForTheNextWindowAndKeepsInputOrder) {
    ProactiveMemory memory;
    Date firstReset = kNow.adding(3600);
    ASSERT_EQ(Rules::aiLimit({{"Codex", "session", 91, firstReset}}, kNow, memory, clockText).size(), 1u);
    // The first key is still held at this point: it lasts until second 7200 and the next call
    // comes at 3610. The Codex warning therefore returns because the later reset changes the key,
    // not because the old key ran out.
    Date secondReset = firstReset.adding(5 * 3600);
    auto events =
        Rules::aiLimit({{"Codex", "session", 90, secondReset}, {"Claude", "session", 97, std::nullopt}},
                       firstReset.adding(10), memory, clockText);
    ASSERT_EQ(events.size(), 2u);
    // The 90% notice precedes the 97% one, so this rule leaves the events in input order and does
    // not rank them.
    EXPECT_EQ(events[0].text, "Your Codex session limit is at 90%.");
    EXPECT_EQ(events[1].text, "Your Claude session limit is at 97%.");
}

TEST(ProactiveRulesTest, LimitResetOnlyInTheTenMinutesAfterAResetOfAWindowHalfUsed) {
    struct Case {
        double used;
        double sinceReset; // negative: the reset is still ahead
        bool raises;
    };
    // At least half of the window must have been used, and the time since the reset runs from 0
    // inclusive to 600 exclusive.
    const std::vector<Case> cases{
        {80, 0, true}, {50, 599.9, true}, {50, 600, false}, {49.9, 10, false}, {100, -1, false},
    };
    const Date resetsAt = kNow;
    for (const auto& c : cases) {
        ProactiveMemory memory;
        Date now = resetsAt.adding(c.sinceReset);
        auto events = Rules::limitReset({{"Claude", "5-hour", c.used, resetsAt}}, now, memory);
        SCOPED_TRACE(testing::Message() << c.used << " " << c.sinceReset);
        if (!c.raises) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        std::string key = "limitReset|Claude|5-hour|" + std::to_string(Rules::epochSeconds(resetsAt));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], ProactiveEvent(ProactiveMoment::limitReset, key,
                                            "Your Claude 5-hour limit just reset.", std::nullopt, 40));
        // The day of silence counts from the moment of the notice, not from the reset, and easily
        // outlasts the ten-minute span.
        EXPECT_EQ(memory.until.at(key), now.adding(86400));
        EXPECT_TRUE(
            Rules::limitReset({{"Claude", "5-hour", c.used, resetsAt}}, now.adding(1), memory).empty());
    }
    ProactiveMemory memory;
    // Without a known reset there is no instant to measure from, so even 90% used raises nothing.
    EXPECT_TRUE(Rules::limitReset({{"Claude", "5-hour", 90, std::nullopt}}, kNow, memory).empty());
}

// ---- sales

struct SalesRun {
    // Signatures already handled. The rule updates this set through a reference, so consecutive
    // check calls behave like one application run.
    std::set<std::string> seen;
    ProactiveMemory memory;
    // The time defaults to the same instant on every call, so no memory key can expire between two
    // checks unless a test passes another time.
    std::vector<ProactiveEvent> check(const std::vector<Rules::Sale>& sales, bool firstRun, double before,
                                      double now, std::string month = "2025-03", Date at = kNow) {
        return Rules::sales(sales, seen, firstRun, before, now, moneyText, month, at, memory);
    }
};

TEST(ProactiveRulesTest, SalesFirstRunOnlyRecordsWhatIsThere) {
    SalesRun run;
    // The total jumps from 0 to 5000, which would pass several milestones on a later run; the
    // first run swallows them along with the two sales.
    EXPECT_TRUE(run.check({{"s1", "$9 from Ann"}, {"s2", "$19 from Bo"}}, true, 0, 5000).empty());
    EXPECT_EQ(run.seen, (std::set<std::string>{"s1", "s2"}));
    EXPECT_TRUE(run.memory.until.empty()); // no milestone either
    // The signatures recorded above and an unchanged total keep the second check silent too.
    EXPECT_TRUE(run.check({{"s1", "$9 from Ann"}, {"s2", "$19 from Bo"}}, false, 5000, 5000).empty());
}

TEST(ProactiveRulesTest, SalesWordsOneOrSeveralFreshSales) {
    SalesRun run;
    run.seen = {"old"};
    // "old" is already seen, so one fresh sale remains, and going from 10 to 19 passes no
    // milestone that would add a second event.
    auto one = run.check({{"old", "$1 from X"}, {"s9", "$9 from Ann"}}, false, 10, 19);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], ProactiveEvent(ProactiveMoment::newSale, "sale|s9", "New sale: $9 from Ann.",
                                     std::nullopt, 50));
    // 259200 seconds are three days.
    EXPECT_EQ(run.memory.until.at("sale|s9"), kNow.adding(259200));

    // Signatures arriving in descending order: the key sorts them, the
    // detail keeps the input order.
    auto two = run.check({{"sb", "$19 from Bo"}, {"sa", "$5 from Cy"}, {"s9", "$9 from Ann"}}, false, 19, 43);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0], ProactiveEvent(ProactiveMoment::newSale, "sale|sa,sb", "2 new sales.",
                                     "$19 from Bo \u00B7 $5 from Cy", 50));
    EXPECT_EQ(run.seen, (std::set<std::string>{"old", "s9", "sa", "sb"}));
}

TEST(ProactiveRulesTest, SalesHeldBackByMemoryStillMarkSignaturesSeen) {
    SalesRun run;
    // Storing the key by hand imitates a notice already given while the set of seen signatures is
    // still empty.
    ASSERT_TRUE(run.memory.once("sale|s1", kNow, 259200));
    EXPECT_TRUE(run.check({{"s1", "$9"}}, false, 0, 9).empty());
    // Marking must not depend on speaking; otherwise the sale would count as fresh again on the
    // next check and be announced once the key ran out.
    EXPECT_TRUE(run.seen.contains("s1"));
}

TEST(ProactiveRulesTest, SaleListedTwiceInOneCheckIsOneSale) {
    SalesRun run;
    // Duplicates must collapse within a single check, before the count picks between the one-sale
    // and the several-sales wording.
    auto events = run.check({{"s1", "$9 from Ann"}, {"s1", "$9 from Ann"}}, false, 0, 9);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "New sale: $9 from Ann.");
    EXPECT_EQ(events[0].key, "sale|s1");
}

TEST(ProactiveRulesTest, MilestoneIsTheLargestPassedSinceTheLastCheck) {
    struct Case {
        double before;
        double now;
        // Empty when the move between the two totals passes no milestone.
        std::optional<std::int64_t> milestone;
    };
    // A milestone counts when it lies above the old total and at or below the new one: 99 to 100
    // reaches 100, while 100 to 249 does not pass it again. From 240 to 1200 both 500 and 1000 are
    // passed, and just the larger is announced. A falling total gives nothing.
    const std::vector<Case> cases{
        {240, 1200, 1000},          {99, 100, 100},         {100, 249, std::nullopt},
        {100, 100, std::nullopt},   {999999, 5e6, 1000000}, {0, 99.99, std::nullopt},
        {1200, 1100, std::nullopt}, {-50, 100, 100},
    };
    for (const auto& c : cases) {
        SalesRun run;
        auto events = run.check({}, false, c.before, c.now);
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.now);
        if (!c.milestone) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        std::string m = std::to_string(*c.milestone);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], ProactiveEvent(ProactiveMoment::newSale, "milestone|2025-03|" + m,
                                            "You just passed $" + m + " this month.", std::nullopt, 51));
        // The map holds a single key here, so its first entry is the milestone. 3456000 seconds
        // are 40 days, longer than any month.
        EXPECT_EQ(run.memory.until.begin()->second, kNow.adding(3456000));
    }
}

TEST(ProactiveRulesTest, SaleComesBeforeMilestoneAndAMilestoneIsSaidOncePerMonth) {
    SalesRun run;
    auto events = run.check({{"s1", "$300 from Ann"}}, false, 200, 500);
    // The sale stands first although its priority of 50 is below the milestone's 51; ranking is
    // left to merge.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, "sale|s1");
    EXPECT_EQ(events[1].key, "milestone|2025-03|500");
    // A refund and a new sale cross 500 again in the same month: no repeat.
    EXPECT_TRUE(run.check({}, false, 450, 520).empty());
    // Next month the same amount is worth a word again.
    EXPECT_EQ(run.check({}, false, 450, 520, "2025-04").size(), 1u);
}

// ---- meetings

TEST(ProactiveRulesTest, MeetingSoonInTheLastFiveAndAHalfMinutes) {
    struct Case {
        // Seconds from now until the meeting starts.
        double lead;
        bool allDay;
        std::optional<std::string> text;
    };
    // The start must lie ahead by more than 0 and at most 330 seconds. Minutes are rounded with
    // halves going up: 89 s is 1.48 and gives 1, 90 s is 1.5 and gives 2, 330 s is 5.5 and gives
    // 6.
    const std::vector<Case> cases{
        {30, false, "Standup in 1 minute."},
        {89, false, "Standup in 1 minute."},
        {90, false, "Standup in 2 minutes."},
        {300, false, "Standup in 5 minutes."},
        {330, false, "Standup in 6 minutes."},
        {331, false, std::nullopt},
        {0, false, std::nullopt},
        {-30, false, std::nullopt},
        {120, true, std::nullopt},
    };
    for (const auto& c : cases) {
        ProactiveMemory memory;
        Date start = kNow.adding(c.lead);
        auto events = Rules::meetingSoon({{"ev-1", "Standup", start, c.allDay}}, kNow, memory);
        SCOPED_TRACE(c.lead);
        if (!c.text) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        // The key joins the event's id with its start, so both a different event and a new time
        // get a fresh notice.
        std::string key = "meeting|ev-1|" + std::to_string(Rules::epochSeconds(start));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], ProactiveEvent(ProactiveMoment::meetingSoon, key, *c.text, std::nullopt, 80));
        EXPECT_TRUE(
            Rules::meetingSoon({{"ev-1", "Standup", start, c.allDay}}, kNow.adding(1), memory).empty());
    }
}

TEST(ProactiveRulesTest, MovedMeetingIsAnnouncedForItsNewStart) {
    ProactiveMemory memory;
    ASSERT_EQ(Rules::meetingSoon({{"ev", "Review", kNow.adding(120), false}}, kNow, memory).size(), 1u);
    // Ten seconds have passed since the first call: the moved meeting is 230 s away, which rounds
    // to 4 minutes, and lunch is 50 s away, which rounds to 1.
    auto events = Rules::meetingSoon(
        {{"ev", "Review", kNow.adding(240), false}, {"b", "Lunch", kNow.adding(60), false}}, kNow.adding(10),
        memory);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text, "Review in 4 minutes.");
    EXPECT_EQ(events[1].text, "Lunch in 1 minute.");
}

// ---- battery and disk

TEST(ProactiveRulesTest, BatteryLowAndFullWarnOnceUntilThePlugChanges) {
    struct Step {
        int percent;
        bool charging;
        std::optional<std::string> text;
        // Read only for steps that raise, so the silent steps leave it at 0.
        int priority = 0;
    };
    // One memory through a day of plugging and unplugging.
    const std::vector<Step> steps{
        {11, false, std::nullopt},
        {10, false, "Battery at 10%.", 70},
        {6, false, std::nullopt}, // already warned
        {40, true, std::nullopt},
        {5, false, "Battery at 5%.", 85}, // plugging in cleared the warning
        {30, true, std::nullopt},
        {6, false, "Battery at 6%.", 70},
        {99, true, std::nullopt},
        {100, true, "Fully charged.", 20},
        {100, true, std::nullopt},
        {100, false, std::nullopt},
        {100, true, "Fully charged.", 20}, // unplugging cleared it
    };
    ProactiveMemory memory;
    Date now = kNow;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& s = steps[i];
        // The whole sequence takes twelve minutes, far less than the two days a key lasts, so a
        // repeated notice can come only from a plug change.
        now = now.adding(60);
        auto event = Rules::battery(s.percent, s.charging, memory, now);
        SCOPED_TRACE(i);
        if (!s.text) {
            EXPECT_FALSE(event);
            continue;
        }
        ASSERT_TRUE(event);
        EXPECT_EQ(event->text, *s.text);
        EXPECT_EQ(event->priority, s.priority);
        EXPECT_EQ(event->moment, ProactiveMoment::battery);
        // Low and full have separate keys, so one can be cleared without touching the other.
        EXPECT_EQ(event->key, s.charging ? "battery|full" : "battery|low");
        EXPECT_EQ(event->detail, s.charging ? std::nullopt : std::optional<std::string>("Plug in soon."));
        EXPECT_EQ(memory.until.at(event->key), now.adding(172800));
    }
}

TEST(ProactiveRulesTest, DiskLowWritesGigabytesOncePerDay) {
    struct Case {
        std::int64_t free;
        std::optional<std::string> text;
    };
    // Sizes use decimal gigabytes, with one decimal below 1,000,000,000 bytes and none from there
    // on. Rounding comes after the limit is tested: 9,999,999,999 bytes raise a notice that says
    // 10 GB, while 10,000,000,000 raise none.
    const std::vector<Case> cases{
        {500'000'000, "Only 0.5 GB free on your disk."},
        {0, "Only 0.0 GB free on your disk."},
        {960'000'000, "Only 1.0 GB free on your disk."},
        {1'000'000'000, "Only 1 GB free on your disk."},
        {9'600'000'000, "Only 10 GB free on your disk."},
        {9'999'999'999, "Only 10 GB free on your disk."},
        {10'000'000'000, std::nullopt},
    };
    for (const auto& c : cases) {
        ProactiveMemory memory;
        auto event = Rules::diskLow(c.free, "2025-03-12", kNow, memory);
        SCOPED_TRACE(c.free);
        if (!c.text) {
            EXPECT_FALSE(event);
            continue;
        }
        ASSERT_TRUE(event);
        EXPECT_EQ(*event,
                  ProactiveEvent(ProactiveMoment::diskLow, "disk|2025-03-12", *c.text, std::nullopt, 25));
        EXPECT_FALSE(Rules::diskLow(c.free, "2025-03-12", kNow.adding(3600), memory));
        // Two hours after the first notice is well within a day, so the new day in the key is what
        // lets this one through.
        EXPECT_TRUE(Rules::diskLow(c.free, "2025-03-13", kNow.adding(7200), memory));
    }
}

// ---- weather and stocks

TEST(ProactiveRulesTest, RainSoonLooksAnHourAheadForWetSymbols) {
    struct Case {
        std::string current;
        std::vector<std::pair<double, std::string>> hours; // seconds ahead, symbol
        std::optional<std::string> text;
    };
    // An hour counts when it starts more than 0 and at most 3600 seconds ahead. Minutes go to the
    // nearest five with a minimum of five: 120 s is 2 minutes and would round to 0, so it shows 5,
    // and 1000 s is 16.7 minutes and shows 15. Symbols are matched without regard to case and
    // inside longer names.
    const std::vector<Case> cases{
        {"clear-day", {{120, "rain"}}, "Rain in about 5 minutes."},
        {"clear-day", {{3600, "showers"}}, "Rain in about 60 minutes."},
        {"clear-day", {{3601, "rain"}}, std::nullopt},
        {"clear-day", {{0, "rain"}}, std::nullopt},
        {"clear-day", {{-600, "rain"}}, std::nullopt},
        {"clear-day", {{1200, "Heavy-SNOW"}}, "Snow in about 20 minutes."},
        {"clear-day", {{1350, "sleet"}}, "Rain in about 25 minutes."}, // 22.5 minutes: halves round up
        {"clear-day", {{1000, "THUNDERstorm"}}, "Rain in about 15 minutes."},
        {"clear-day", {{600, "cloudy"}, {900, "fog"}}, std::nullopt},
        {"LightRain", {{600, "rain"}}, std::nullopt}, // already wet: nothing to announce
        // Out of order: the earliest wet hour counts, the snowy one later does not.
        {"cloudy", {{3000, "snow"}, {1800, "rain"}, {600, "cloudy"}}, "Rain in about 30 minutes."},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // The offsets become absolute times here, in the order listed, so the out-of-order row
        // reaches the rule unsorted.
        std::vector<Rules::ForecastHour> hours;
        for (const auto& [ahead, symbol] : c.hours)
            hours.push_back({kNow.adding(ahead), symbol});
        ProactiveMemory memory;
        auto event = Rules::rainSoon(kNow, c.current, hours, "2025-03-12", memory);
        SCOPED_TRACE(i);
        if (!c.text) {
            EXPECT_FALSE(event);
            continue;
        }
        ASSERT_TRUE(event);
        EXPECT_EQ(*event,
                  ProactiveEvent(ProactiveMoment::rainSoon, "rain|2025-03-12", *c.text, std::nullopt, 30));
        // A minute later the rain is still ahead in these rows, so the day key is what holds the
        // notice back.
        EXPECT_FALSE(Rules::rainSoon(kNow.adding(60), c.current, hours, "2025-03-12", memory));
    }
}

TEST(ProactiveRulesTest, StockMovesOfFivePercentOncePerSymbolAndDay) {
    ProactiveMemory memory;
    // The size of the move is tested before rounding: -5.0 raises, while 4.99 and -4.999 do not,
    // although both would print as 5.0.
    auto events =
        Rules::stockMoves({{"AAPL", -5.0}, {"MSFT", 4.99}, {"NVDA", 12.345}, {"ZERO", 0}, {"TSLA", -4.999}},
                          "2025-03-12", kNow, memory);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], ProactiveEvent(ProactiveMoment::stockMove, "stock|AAPL|2025-03-12",
                                        "AAPL is down 5.0% today.", std::nullopt, 15));
    EXPECT_EQ(events[1].text, "NVDA is up 12.3% today.");
    EXPECT_EQ(memory.until.at("stock|NVDA|2025-03-12"), kNow.adding(86400));
    // The key has no price or direction in it, so a deeper fall on the same day stays silent.
    EXPECT_TRUE(Rules::stockMoves({{"AAPL", -7}}, "2025-03-12", kNow.adding(600), memory).empty());
    // Only 700 seconds have passed since the first notice; the new date in the key makes AAPL
    // eligible again.
    EXPECT_EQ(Rules::stockMoves({{"AAPL", 5}}, "2025-03-13", kNow.adding(700), memory)[0].text,
              "AAPL is up 5.0% today.");
}

// ---- the day

TEST(ProactiveRulesTest, MorningBriefFromFiveToNoonWithTheWeekOnMondays) {
    // UTC has no clock changes, so the hours in the table are exact.
    const Calendar utc("UTC");
    struct Case {
        int day; // March 2025: the 10th is a Monday
        int hour;
        int minute;
        std::optional<std::string> text;
    };
    // The span starts at 5:00 and ends just before 12:00. The 10th is the Monday with the week
    // wording; Sunday the 16th gets the ordinary text.
    const std::vector<Case> cases{
        {12, 5, 0, "Good morning. Here's your day."},
        {12, 11, 59, "Good morning. Here's your day."},
        {10, 8, 30, "Good morning. Here's your week ahead."},
        {12, 4, 59, std::nullopt},
        {12, 12, 0, std::nullopt},
        {16, 9, 0, "Good morning. Here's your day."},
    };
    for (const auto& c : cases) {
        ProactiveMemory memory;
        Date now = at(utc, 2025, 3, c.day, c.hour, c.minute);
        auto event = Rules::morningBrief(now, utc, utc.dayKey(now), memory);
        SCOPED_TRACE(testing::Message() << c.day << " " << c.hour << ":" << c.minute);
        if (!c.text) {
            EXPECT_FALSE(event);
            continue;
        }
        ASSERT_TRUE(event);
        EXPECT_EQ(*event, ProactiveEvent(ProactiveMoment::morningBrief, "morning|" + utc.dayKey(now), *c.text,
                                         std::nullopt, 35));
        // An hour after 5:00 or 8:30 is still morning, so there the day key does the silencing.
        // After 11:59 the hour limit alone would do it.
        EXPECT_FALSE(Rules::morningBrief(now.adding(3600), utc, utc.dayKey(now), memory));
    }
}

TEST(ProactiveRulesTest, MorningAndEveningReadTheHourInTheCallersZone) {
    // 06:30 UTC is 07:30 in Berlin in winter and 01:30 in New York.
    const Date now = at(Calendar("UTC"), 2025, 1, 15, 6, 30);
    ProactiveMemory memory;
    EXPECT_TRUE(Rules::morningBrief(now, Calendar("Europe/Berlin"), "d", memory));
    // A different day key is used for New York, so the key stored for Berlin cannot be the reason
    // for the silence.
    EXPECT_FALSE(Rules::morningBrief(now, Calendar("America/New_York"), "e", memory));
    // 21:30 UTC is 22:30 in Berlin (still wrap time) and 16:30 in New York.
    const Date evening = at(Calendar("UTC"), 2025, 1, 15, 21, 30);
    EXPECT_TRUE(Rules::eveningWrap(evening, Calendar("Europe/Berlin"), 18, "d", memory));
    // New York reads 16:30, before the chosen hour of 18, and again has its own key.
    EXPECT_FALSE(Rules::eveningWrap(evening, Calendar("America/New_York"), 18, "e", memory));
}

TEST(ProactiveRulesTest, EveningWrapFromTheChosenHourToElevenAtNight) {
    const Calendar utc("UTC");
    struct Case {
        int chosen;
        int hour;
        int minute;
        bool raises;
    };
    // The span runs from the chosen hour up to, but not including, 23:00. A choice of 23 or 24
    // therefore leaves no span at all, and 0 opens it at midnight, so 3:00 raises.
    const std::vector<Case> cases{
        {18, 18, 0, true},   {18, 22, 59, true}, {18, 17, 59, false}, {18, 23, 0, false},
        {23, 23, 30, false}, {24, 23, 0, false}, {0, 3, 0, true},     {20, 19, 0, false},
    };
    for (const auto& c : cases) {
        ProactiveMemory memory;
        Date now = at(utc, 2025, 3, 12, c.hour, c.minute);
        auto event = Rules::eveningWrap(now, utc, c.chosen, "2025-03-12", memory);
        SCOPED_TRACE(testing::Message() << c.chosen << " at " << c.hour << ":" << c.minute);
        EXPECT_EQ(event.has_value(), c.raises);
        if (!event) continue;
        EXPECT_EQ(*event, ProactiveEvent(ProactiveMoment::eveningWrap, "evening|2025-03-12",
                                         "That's a wrap for today.", std::nullopt, 35));
        EXPECT_FALSE(Rules::eveningWrap(now.adding(60), utc, c.chosen, "2025-03-12", memory));
    }
}

TEST(ProactiveRulesTest, WelcomeBackAfterFifteenMinutesWithWhatHappened) {
    ProactiveMemory memory;
    // Just under 900 seconds away raises nothing and stores nothing, or the next call in the same
    // minute would be held back.
    EXPECT_FALSE(Rules::welcomeBack(899.9, {}, kNow, memory));
    auto plain = Rules::welcomeBack(900, {}, kNow, memory);
    ASSERT_TRUE(plain);
    // Whole minutes since the epoch form the key. This instant falls exactly on a minute, so 30
    // seconds later has the same key and 60 seconds later the next one.
    const std::string minuteKey = "welcome|" + std::to_string(Rules::epochSeconds(kNow) / 60);
    EXPECT_EQ(*plain,
              ProactiveEvent(ProactiveMoment::welcomeBack, minuteKey, "Welcome back.", std::nullopt, 35));
    EXPECT_FALSE(Rules::welcomeBack(1000, {"2 sales"}, kNow.adding(30), memory)); // same minute
    auto next = Rules::welcomeBack(1000, {"2 sales", "Claude Code finished"}, kNow.adding(60), memory);
    ASSERT_TRUE(next);
    // What happened is joined with commas in the order given; an empty list gives the short
    // greeting instead.
    EXPECT_EQ(next->text, "Welcome back. While you were away: 2 sales, Claude Code finished.");
}

TEST(ProactiveRulesTest, BreakNudgeAfterNinetyActiveMinutes) {
    // The caller owns this counter and the rule changes it through a reference, adding one for
    // each call with less than 300 seconds idle.
    int active = 0;
    // An idle time of 299.9 seconds still counts as active, so 89 calls leave the counter at 89
    // without a notice.
    for (int minute = 1; minute < 90; ++minute)
        ASSERT_FALSE(Rules::breakNudge(active, 299.9, kNow.adding(minute * 60)));
    EXPECT_EQ(active, 89);
    // The ninetieth active call raises. Its time, 90 * 60 = 5400 seconds on, becomes part of the
    // key.
    auto event = Rules::breakNudge(active, 0, kNow.adding(5400));
    ASSERT_TRUE(event);
    EXPECT_EQ(*event,
              ProactiveEvent(ProactiveMoment::breakNudge,
                             "break|" + std::to_string(Rules::epochSeconds(kNow) + 5400),
                             "You've been at it for 90 minutes. Time for a short break.", std::nullopt, 10));
    // Starting over at 0 is what prevents repeats here, since this rule takes no memory.
    EXPECT_EQ(active, 0);

    active = 89;
    // At 89 a further active minute would raise, but 300 idle seconds clear the count instead.
    EXPECT_FALSE(Rules::breakNudge(active, 300, kNow)); // one idle stretch starts the count again
    EXPECT_EQ(active, 0);
}

TEST(ProactiveRulesTest, RunawayAfterFiveSamplesOfTheSameBusyProcess) {
    struct Step {
        std::optional<Rules::BusyProcess> top;
        // The streak map expected after the step; it never holds more than the current busy
        // process.
        std::map<std::string, int> streak;
        bool raises;
    };
    // A sample needs 90% or more to count; 89.9% or no process empties the map. The fifth sample
    // in a row raises, and the sixth still counts up to 6 although its notice is held back.
    const std::vector<Step> steps{
        {Rules::BusyProcess{"chrome", 95}, {{"chrome", 1}}, false},
        {Rules::BusyProcess{"chrome", 90}, {{"chrome", 2}}, false},
        {Rules::BusyProcess{"node", 99}, {{"node", 1}}, false}, // another process restarts the count
        {Rules::BusyProcess{"node", 99}, {{"node", 2}}, false},
        {Rules::BusyProcess{"node", 99}, {{"node", 3}}, false},
        {Rules::BusyProcess{"node", 99}, {{"node", 4}}, false},
        {Rules::BusyProcess{"node", 99.9}, {{"node", 5}}, true},
        {Rules::BusyProcess{"node", 99.9}, {{"node", 6}}, false}, // same hour key: held back
        {Rules::BusyProcess{"node", 89.9}, {}, false},
        {Rules::BusyProcess{"node", 99}, {{"node", 1}}, false},
        {std::nullopt, {}, false},
    };
    // Both the streak and the memory live outside the loop, because each step builds on the one
    // before.
    std::map<std::string, int> streak;
    ProactiveMemory memory;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Samples are a minute apart, which is why five of them can be worded as five minutes. The
        // hour in the key stays fixed for the whole run.
        auto event = Rules::runaway(steps[i].top, streak, "2025-03-12T10", kNow.adding(60.0 * i), memory);
        SCOPED_TRACE(i);
        EXPECT_EQ(streak, steps[i].streak);
        EXPECT_EQ(event.has_value(), steps[i].raises);
        if (event) {
            // The percentage is cut, not rounded: 99.9 is reported as 99%.
            EXPECT_EQ(*event, ProactiveEvent(ProactiveMoment::runawayProcess, "runaway|node|2025-03-12T10",
                                             "node is using a lot of CPU.", "99% for five minutes.", 20));
        }
    }
}

// ---- when to speak, and which notice leads

TEST(ProactiveRulesTest, QuietHoursAcrossMidnightWithinADayOrNone) {
    const Calendar utc("UTC");
    struct Case {
        int start, end, hour, minute;
        bool quiet;
    };
    // The start hour is included and the end hour is not: with 9 to 17, 9:00 is quiet and 17:00 is
    // not. When the start is later than the end the span wraps past midnight, so 22 to 7 covers
    // 0:00. Equal hours mean no quiet time, not a whole day.
    const std::vector<Case> cases{
        {22, 7, 22, 0, true},   {22, 7, 6, 59, true}, {22, 7, 0, 0, true},   {22, 7, 7, 0, false},
        {22, 7, 21, 59, false}, {9, 17, 9, 0, true},  {9, 17, 16, 59, true}, {9, 17, 17, 0, false},
        {9, 17, 8, 59, false},  {7, 7, 7, 0, false},  {0, 0, 3, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rules::inQuietHours(at(utc, 2025, 3, 12, c.hour, c.minute), c.start, c.end, utc), c.quiet)
            << c.start << "-" << c.end << " at " << c.hour << ":" << c.minute;
    // The hour is the caller's wall clock: 21:30 UTC is 22:30 in Berlin.
    EXPECT_TRUE(Rules::inQuietHours(at(utc, 2025, 1, 15, 21, 30), 22, 7, Calendar("Europe/Berlin")));
}

TEST(ProactiveRulesTest, SpokenRecentlyWithinTheGap) {
    // The comparison is strict: exactly 10 seconds after speaking, a 10-second gap is over.
    EXPECT_FALSE(Rules::spokenRecently(kNow.adding(-10), kNow, 10));
    EXPECT_TRUE(Rules::spokenRecently(kNow.adding(-10), kNow, 10.5));
    // Having never spoken is not recent, however long the gap.
    EXPECT_FALSE(Rules::spokenRecently(std::nullopt, kNow, 1e9));
}

TEST(ProactiveRulesTest, MergeLeadsWithTheHighestAndKeepsEqualsInOrder) {
    // No events give no result, so a caller must test it before reading the lead.
    EXPECT_FALSE(Rules::merge({}));
    ProactiveEvent morning(ProactiveMoment::morningBrief, "a", "morning");
    ProactiveEvent meeting(ProactiveMoment::meetingSoon, "b", "meeting");
    ProactiveEvent welcome(ProactiveMoment::welcomeBack, "c", "welcome");
    // Raised from the battery's usual 70 to 85, enough to overtake the meeting's 80.
    ProactiveEvent lowBattery(ProactiveMoment::battery, "d", "battery", std::nullopt, 85);
    auto merged = Rules::merge({morning, meeting, welcome});
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->lead, meeting);
    // The meeting leads with 80 from the middle of the list; the other two share 35 and keep their
    // input order.
    EXPECT_EQ(merged->rest, (std::vector<ProactiveEvent>{morning, welcome}));
    // A notice's own priority counts, not its moment's.
    EXPECT_EQ(Rules::merge({meeting, lowBattery})->lead, lowBattery);
    // A single notice leads with nothing behind it.
    EXPECT_EQ(Rules::merge({welcome})->rest.size(), 0u);
}

} // namespace
