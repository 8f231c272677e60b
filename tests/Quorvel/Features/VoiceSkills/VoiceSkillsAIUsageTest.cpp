// The AI limit, reset and token answers against the real AI usage store,
// reading the report files the agents leave: Claude Code's status-line
// report in the support folder, Codex's rollout files and Claude Code's
// session logs in a scratch home. Virtual time.
#include "tests/Quorvel/Features/VoiceSkills/FigureStoresFixture.h"

#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/Clock.h"
#include "tests/support/TestTimes.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

using namespace Quorvel;
using namespace QuorvelKit;
using Status = AILimitSnapshot::Status;
using QuorvelTest::kDay;
using QuorvelTest::kHour;

namespace {

// Friday 15 January 2027, 08:00 UTC.
constexpr double kUsageNow = 1'800'000'000;

enum class Install { none, installed };

struct AIRig {
    // Declared first and installed inside its initializer, so the clock is already virtual when
    // the stores and the skills below are constructed.
    std::shared_ptr<VirtualClock> clock = [] {
        auto c = std::make_shared<VirtualClock>(Date::fromUnix(kUsageNow));
        Clock::install(c);
        return c;
    }();
    VoiceFigureTest::FigureStores stores;
    // Built from callbacks into stores, so it has to follow that member; being declared later, it
    // is also destroyed earlier. The fixed UTC calendar keeps day borders and clock times the same
    // on every machine.
    VoiceSkills skills{stores.table(), VoiceSkills::Environment{.fullName = [] { return QString(); },
                                                                .calendar = [] { return Calendar("UTC"); }}};

    ~AIRig() { Clock::install(nullptr); }

    std::string home() const { return stores.root + "/home"; }

    static void write(const std::string& path, const std::string& text, double modified) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream closes at the end of this statement. The text must be on disk
        // before the time is set, since a later flush would stamp the file with real time again.
        std::ofstream(path) << text;
        // Access time and modification time, both in virtual terms. Left alone, the file would
        // carry the real date, which has no relation to the rig's January 2027.
        const timespec t[2] = {{time_t(modified), 0}, {time_t(modified), 0}};
        utimensat(AT_FDCWD, path.c_str(), t, 0);
    }

    // Claude Code is installed; `limits` is the status line's "rate_limits"
    // object, or empty for no report yet.
    void claude(const std::string& limits) {
        // The folder alone marks the agent as installed, so an empty limits gives the state of
        // installed without a report.
        std::filesystem::create_directories(home() + "/.claude");
        // The report is dated 30 s before the rig's now, at 07:59:30, so it counts as written just
        // before the question.
        if (!limits.empty())
            write(stores.root + "/support/claude/limits.json", R"({"rate_limits":)" + limits + "}",
                  kUsageNow - 30);
    }
    // Codex is installed; `limits` is the "rate_limits" object of its last
    // token count of today, or empty for none yet.
    void codex(const std::string& limits) {
        std::filesystem::create_directories(home() + "/.codex/sessions");
        // Path, timestamp and file time must agree: the folder names 15 January 2027, and both the
        // entry and the file say 07:59:00, one minute before now. Change them together with
        // kUsageNow.
        if (!limits.empty())
            write(
                home() + "/.codex/sessions/2027/01/15/rollout-a.jsonl",
                R"({"timestamp":"2027-01-15T07:59:00Z","type":"event_msg","payload":{"type":"token_count","rate_limits":)" +
                    limits + "}}\n",
                kUsageNow - 60);
    }
    // One assistant reply of Claude Code with `tokens` input tokens.
    void claudeTokens(int tokens, const std::string& timestamp) {
        // Shared by all rigs in the process, so each reply gets message and request ids of its own
        // and cannot pass for a repeat of an earlier one. The stream operators run left to right,
        // so the request id reads the number just raised: m1 goes with r1.
        static int message = 0;
        std::filesystem::create_directories(home() + "/.claude/projects/p");
        // Appends, so several calls build one session log, one JSON object a line.
        std::ofstream(home() + "/.claude/projects/p/s.jsonl", std::ios::app)
            << R"({"cwd":"/w/app","sessionId":"s","message":{"id":"m)" << ++message
            << R"(","model":"claude-opus-4-1","usage":{"input_tokens":)" << tokens
            << R"(,"output_tokens":0}},"requestId":"r)" << message << R"(","type":"assistant","timestamp":")"
            << timestamp << "\"}\n";
    }

    // Runs the request to its end: the store's reads finish, their
    // results are delivered, and time moves on while the skill waits.
    VoiceAnswer ask(const VoiceIntent& intent) {
        std::optional<VoiceAnswer> out;
        // Captures nothing and takes all it needs as parameters, which the coroutine keeps in its
        // own frame. The intent is copied there; the skills and the result stay references to the
        // caller's.
        auto run = [](VoiceSkills& s, VoiceIntent i, std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
            o = co_await s.answer(i, QString());
        };
        run(skills, intent, out);
        // At most 400 rounds of 0.01 s, which is the 4 s named in the failure message. The small
        // step keeps virtual time close to the moment when the answer came.
        for (int i = 0; i < 400 && !out; ++i) {
            // The order matters: the reads end first, their results are delivered next, and only
            // then does time move. If the clock went first, a wait inside the skill could run out
            // although its data was about to arrive.
            stores.ai->waitForBackgroundWork();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (out) break;
            clock->advance(0.01);
        }
        EXPECT_TRUE(out) << "no answer within 4 s of virtual time";
        // The failure is already recorded, so an empty answer lets the caller's own checks fail
        // instead of reading an empty optional.
        return out ? *out : VoiceAnswer(QString());
    }
};

std::string window(double used, std::optional<double> resetsIn, const char* key = "used_percentage") {
    std::string out = std::string("{\"") + key + "\":" + std::to_string(used);
    // A negative resetsIn puts the reset in the past. With 7800 s the result is
    // {"used_percentage":67.500000,"resets_at":1800007800}, as to_string writes six decimals for
    // the share and the cast keeps the time a whole number. Without a value the field is left out
    // entirely.
    if (resetsIn) out += ",\"resets_at\":" + std::to_string(static_cast<long long>(kUsageNow + *resetsIn));
    return out + "}";
}
std::string claudeLimits(std::optional<std::string> fiveHour, std::optional<std::string> sevenDay) {
    std::string out = "{";
    if (fiveHour) out += "\"five_hour\":" + *fiveHour;
    // A comma belongs only between two windows; with one it would break the JSON, and with none
    // the result is a plain {}.
    if (fiveHour && sevenDay) out += ",";
    if (sevenDay) out += "\"seven_day\":" + *sevenDay;
    return out + "}";
}
// The length in minutes decides the window's name in the answer: the tests below expect 300 to
// read as Session (5h), 1440 as Daily and 10080 as Weekly. The share has another field name than
// in Claude's report.
std::string codexWindow(double used, int minutes, double resetsIn) {
    return "{\"used_percent\":" + std::to_string(used) + ",\"window_minutes\":" + std::to_string(minutes) +
           ",\"resets_at\":" + std::to_string(static_cast<long long>(kUsageNow + resetsIn)) + "}";
}

std::vector<QString> rowLines(const VoiceAnswer& a) {
    // Stays empty when the card holds no rows, so a widget or a missing card compares equal to an
    // empty list; the symbol is left out of the comparison.
    std::vector<QString> out;
    if (const auto* rows = a.card.rowList())
        for (const auto& r : *rows)
            out.push_back(r.title + " | " + r.subtitle.value_or("-") + " | " + r.value.value_or("-"));
    return out;
}

} // namespace

TEST(VoiceSkillsAIUsage, LimitAnswersForEachProviderAndWindow) {
    struct Row {
        const char* name;
        std::optional<AgentKind> agent;
        std::string claude; // "rate_limits" of Claude Code, "" none, "-" not installed
        std::string codex;  // the same for Codex
        const char* text;
        std::optional<const char*> detail;
        VoiceTone tone;
        std::vector<QString> rows; // empty: the widget or no card (see `widget`)
        bool widget = false;
    };
    // The usual case, shared by several rows: 67.5 is shown as 68, and the 7800 s to the reset
    // become "2 hours 10 minutes" in the sentence but "2h 10m" in the row. The week stands at 30
    // percent with three days left.
    const std::string claudeSession = claudeLimits(window(67.5, 2 * kHour + 10 * 60), window(30, 3 * kDay));
    // The sentence speaks of the session, while the tone also follows the week: 10 percent with a
    // week at 82 warns, and 95 in the session is bad. A window whose reset has passed counts as 0,
    // so the reported 97 from one second ago stays neutral. With two providers the sentence joins
    // both shares and the resets move to the detail.
    const Row rows[] = {
        {"Claude alone, Codex not installed",
         std::nullopt,
         claudeSession,
         "-",
         "Claude session 68% used, resets in 2 hours 10 minutes.",
         "Week 30% \u00b7 resets in 3d",
         VoiceTone::neutral,
         {"Claude \u00b7 Session (5h) | Resets in 2h 10m | 68%",
          "Claude \u00b7 Weekly | Resets in 3d | 30%"}},
        {"Codex waiting adds its note",
         std::nullopt,
         claudeSession,
         "",
         "Claude session 68% used, resets in 2 hours 10 minutes.",
         "Week 30% \u00b7 resets in 3d \u00b7 Codex: no limits yet",
         VoiceTone::neutral,
         {"Claude \u00b7 Session (5h) | Resets in 2h 10m | 68%",
          "Claude \u00b7 Weekly | Resets in 3d | 30%"}},
        {"both connected",
         std::nullopt,
         claudeSession,
         R"({"primary":)" + codexWindow(12.4, 300, 4 * kHour) + "}",
         "Claude 68%, Codex 12% of the session used.",
         "Claude resets in 2h 10m \u00b7 Codex resets in 4h",
         VoiceTone::neutral,
         {"Claude \u00b7 Session (5h) | Resets in 2h 10m | 68%", "Claude \u00b7 Weekly | Resets in 3d | 30%",
          "Codex \u00b7 Session (5h) | Resets in 4h | 12%"}},
        {"a session that just reset counts 0 and stays calm",
         std::nullopt,
         claudeLimits(window(97, -1), std::nullopt),
         "-",
         "Claude's session limit just reset.",
         std::nullopt,
         VoiceTone::neutral,
         {"Claude \u00b7 Session (5h) | Reset | 0%"}},
        {"95 percent is critical",
         std::nullopt,
         claudeLimits(window(95, kHour), std::nullopt),
         "-",
         "Claude session 95% used, resets in 1 hour.",
         std::nullopt,
         VoiceTone::bad,
         {"Claude \u00b7 Session (5h) | Resets in 1h | 95%"}},
        {"a busy week warns while the session is quiet",
         std::nullopt,
         claudeLimits(window(10, kHour), window(82, 2 * kDay)),
         "-",
         "Claude session 10% used, resets in 1 hour.",
         "Week 82% \u00b7 resets in 2d",
         VoiceTone::warning,
         {"Claude \u00b7 Session (5h) | Resets in 1h | 10%", "Claude \u00b7 Weekly | Resets in 2d | 82%"}},
        {"only a week window: it is the session",
         std::nullopt,
         claudeLimits(std::nullopt, window(40, std::nullopt)),
         "-",
         "Claude weekly is 40% used.",
         std::nullopt,
         VoiceTone::neutral,
         {"Claude \u00b7 Weekly | - | 40%"}},
        {"Claude by name shows the widget",
         AgentKind::claude,
         claudeSession,
         "-",
         "Claude session 68% used, resets in 2 hours 10 minutes.",
         "Week 30% \u00b7 resets in 3d",
         VoiceTone::neutral,
         {},
         true},
        {"Codex by name shows rows",
         AgentKind::codex,
         claudeSession,
         R"({"primary":)" + codexWindow(50, 1440, 5 * kHour) + R"(,"secondary":)" +
             codexWindow(20, 10080, 6 * kDay) + "}",
         "Codex daily 50% used, resets in 5 hours.",
         "Week 20% \u00b7 resets in 6d",
         VoiceTone::neutral,
         {"Codex \u00b7 Daily | Resets in 5h | 50%", "Codex \u00b7 Weekly | Resets in 6d | 20%"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new rig for each row, so no report file or cached reading of one case reaches the
        // next.
        AIRig rig;
        // For "-" nothing is created, not even the agent's folder. An empty string still makes the
        // folder, which is how installed but silent differs from not installed.
        if (row.claude != "-") rig.claude(row.claude);
        if (row.codex != "-") rig.codex(row.codex);
        const VoiceAnswer a = rig.ask(VoiceIntent::aiLimit(row.agent));
        EXPECT_EQ(a.text, QString::fromUtf8(row.text));
        EXPECT_EQ(a.detail,
                  row.detail ? std::optional<QString>(QString::fromUtf8(*row.detail)) : std::nullopt);
        EXPECT_EQ(a.tone, row.tone);
        EXPECT_EQ(rowLines(a), row.rows);
        // Rows and widget are checked apart, because an empty row list alone would also match an
        // answer with no card at all.
        EXPECT_EQ(a.card.widgetKind() != nullptr, row.widget);
        EXPECT_EQ(a.tool, ToolID::aiUsage);
        EXPECT_EQ(a.chips, std::vector<VoiceChip>{VoiceChip::open(ToolID::aiUsage)});
        EXPECT_EQ(a.seconds, 8);
        EXPECT_FALSE(a.spoken);
    }
}

TEST(VoiceSkillsAIUsage, MissingReportsExplainWhatToDo) {
    struct Row {
        const char* name;
        std::optional<AgentKind> agent;
        bool claudeInstalled;
        bool codexInstalled;
        const char* text;
        // Three cases: no value means the answer must have no detail, a null pointer means some
        // text whose wording is not fixed here, and a string must match exactly.
        std::optional<const char*> detail;
        VoiceTone tone;
    };
    const Row rows[] = {
        {"nothing installed: about Claude first", std::nullopt, false, false,
         "Claude Code isn't set up on this computer.", std::nullopt, VoiceTone::neutral},
        {"Claude without the bridge", std::nullopt, true, true, "Connect Claude in AI Usage first.",
         "It reads limits from Claude Code's status line.", VoiceTone::warning},
        {"Codex before its first report", AgentKind::codex, true, true,
         "Codex hasn't reported its limits yet.", nullptr, VoiceTone::neutral},
        {"Codex not installed", AgentKind::codex, true, false, "Codex isn't set up on this computer.",
         std::nullopt, VoiceTone::neutral},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both requests must explain a missing report in the same words. The two factories share
        // one signature, which lets a single loop call them through a pointer.
        for (const auto ask : {&VoiceIntent::aiLimit, &VoiceIntent::aiReset}) {
            AIRig rig;
            // An empty report creates the folder only, so the agent counts as installed without
            // having said anything.
            if (row.claudeInstalled) rig.claude("");
            if (row.codexInstalled) rig.codex("");
            const VoiceAnswer a = rig.ask(ask(row.agent));
            EXPECT_EQ(a.text, QString::fromUtf8(row.text));
            // The pointer is tested before it is turned into text, as a null one would become an
            // empty string and compare against the wrong thing.
            if (row.detail && *row.detail)
                EXPECT_EQ(a.detail, QString::fromUtf8(*row.detail));
            else if (row.detail)
                EXPECT_TRUE(a.detail && !a.detail->isEmpty()) << "the store's own waiting message";
            else
                EXPECT_FALSE(a.detail);
            EXPECT_EQ(a.tone, row.tone);
            EXPECT_TRUE(a.card.isNone());
            // An explanation stays 6 seconds and has no card, against 8 for an answer with
            // figures.
            EXPECT_EQ(a.seconds, 6);
        }
    }
}

TEST(VoiceSkillsAIUsage, ResetAnswersSayWhenAndHowMuch) {
    struct Row {
        const char* name;
        std::string claude;
        std::string codex; // "" not installed
        const char* text;
        std::optional<const char*> detail;
    };
    // Clock times count from 08:00 UTC: 2 h 10 min later is 10:10 AM, 20 h later is 4:00 AM the
    // next day, and a reset 60 s ago was at 7:59 AM, with its 90 percent now shown as 0. The
    // character before AM is a narrow no-break space, so an ordinary space would not match.
    const Row rows[] = {
        {"resets later today", claudeLimits(window(67.5, 2 * kHour + 10 * 60), window(30, 3 * kDay)), "",
         "Claude resets in 2 hours 10 minutes.", "At 10:10\u202fAM, 68% used \u00b7 Week resets in 3d"},
        {"resets tomorrow", claudeLimits(window(20, 20 * kHour), std::nullopt), "",
         "Claude resets in 20 hours.", "At 4:00\u202fAM, 20% used"},
        {"resets in days", claudeLimits(std::nullopt, window(55, 3 * kDay + 2 * kHour)), "",
         "Claude resets in 3 days 2 hours.", "At 10:00\u202fAM, 55% used"},
        {"has reset", claudeLimits(window(90, -60), window(30, 3 * kDay)), "",
         "Claude's session limit has reset.", "At 7:59\u202fAM, 0% used \u00b7 Week resets in 3d"},
        {"no reset time", claudeLimits(window(40, std::nullopt), std::nullopt), "",
         "Claude didn't say when it resets.", std::nullopt},
        {"the second provider's phrase follows", claudeLimits(window(40, kHour), std::nullopt),
         R"({"primary":)" + codexWindow(10, 300, 4 * kHour) + "}", "Claude resets in 1 hour.",
         "At 9:00\u202fAM, 40% used \u00b7 Codex resets in 4h"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AIRig rig;
        rig.claude(row.claude);
        // An empty string skips the call here, so Codex has no folder at all; in the limits test
        // the same value means installed but without a report.
        if (!row.codex.empty()) rig.codex(row.codex);
        const VoiceAnswer a = rig.ask(VoiceIntent::aiReset(std::nullopt));
        EXPECT_EQ(a.text, QString::fromUtf8(row.text));
        EXPECT_EQ(a.detail,
                  row.detail ? std::optional<QString>(QString::fromUtf8(*row.detail)) : std::nullopt);
        EXPECT_EQ(a.tone, VoiceTone::neutral);
        EXPECT_TRUE(a.card.rowList());
        EXPECT_EQ(a.seconds, 8);
    }
}

TEST(VoiceSkillsAIUsage, TokenAnswersInWords) {
    struct Row {
        const char* name;
        std::optional<AgentKind> agent;
        VoicePeriod period;
        const char* text;
        std::optional<const char*> detail;
        const char* value;
        const char* caption;
    };
    // The sums behind the texts: today has 1,260,000 tokens, rounded to 1.3 million, and yesterday
    // 4,000, written in full in the sentence but as 4k on the card. The last seven days hold
    // 1,264,000, which again rounds to 1.3 million. Last month reaches further back than what is
    // kept, so the answer names the seven days and says why.
    const Row rows[] = {
        {"today, both providers", std::nullopt, VoicePeriod::today, "You used 1.3 million tokens today.",
         "Claude 1.3M \u00b7 Codex 0", "1.3M", "tokens today"},
        {"yesterday by name", AgentKind::claude, VoicePeriod::yesterday,
         "Claude used 4,000 tokens yesterday.", std::nullopt, "4k", "tokens yesterday"},
        {"none for Codex", AgentKind::codex, VoicePeriod::today, "No Codex tokens today.", std::nullopt, "0",
         "tokens today"},
        {"a month falls back to the kept week", std::nullopt, VoicePeriod::lastMonth,
         "You used 1.3 million tokens in the last 7 days.",
         "Only the last 7 days are counted \u00b7 Claude 1.3M \u00b7 Codex 0", "1.3M",
         "tokens in the last 7 days"},
    };
    // One rig serves all rows, since they ask about the same logs. The replies are written before
    // the first question, so its count already includes both.
    AIRig rig;
    rig.claudeTokens(1'260'000, "2027-01-15T07:00:00Z");
    rig.claudeTokens(4'000, "2027-01-14T12:00:00Z");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const VoiceAnswer a = rig.ask(VoiceIntent::aiTokens(row.agent, row.period));
        EXPECT_EQ(a.text, QString::fromUtf8(row.text));
        EXPECT_EQ(a.detail,
                  row.detail ? std::optional<QString>(QString::fromUtf8(*row.detail)) : std::nullopt);
        // An assertion, not an expectation: the next lines read through this pointer, so the test
        // has to stop when the card holds no figure.
        ASSERT_TRUE(a.card.statValue());
        EXPECT_EQ(a.card.statValue()->value, QString::fromUtf8(row.value));
        EXPECT_EQ(a.card.statValue()->caption, QString::fromUtf8(row.caption));
        EXPECT_EQ(a.seconds, 8);
    }

    // Installs a clock of its own over the first rig's, so the first must not be asked again after
    // this line.
    AIRig empty;
    const VoiceAnswer none = empty.ask(VoiceIntent::aiTokens(std::nullopt, VoicePeriod::today));
    EXPECT_EQ(none.text, QStringLiteral("No AI tokens today."));
    EXPECT_EQ(none.detail, QStringLiteral("Claude 0 \u00b7 Codex 0")) << "each provider is still listed";
}

TEST(VoiceSkillsAIUsage, TokensBeforeTheFirstCountEndsSayStillCounting) {
    AIRig rig;
    rig.claudeTokens(1'000, "2027-01-15T07:00:00Z");
    // A count that never ends within the wait: the scan queue is held.
    std::optional<VoiceAnswer> out;
    auto run = [](VoiceSkills& s, std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
        o = co_await s.answer(VoiceIntent::aiTokens(std::nullopt, VoicePeriod::today), QString());
    };
    // Guards the setup: if the count had already finished, the answer below would be a figure and
    // the test would prove nothing.
    EXPECT_FALSE(rig.stores.ai->usageLoaded());
    // Delivering nothing from the store's threads keeps the count unfinished.
    run(rig.skills, out);
    // Unlike ask, this loop neither waits for the background work nor processes events itself. It
    // only moves time, at most 20 steps of 0.1 s, so the skill has to give up its own wait within
    // 2 s.
    for (int i = 0; i < 20 && !out; ++i)
        rig.clock->advance(0.1);
    // Stops the test here if the skill is still waiting, because the lines below read the answer.
    ASSERT_TRUE(out);
    EXPECT_EQ(out->text, QStringLiteral("Still counting your tokens."));
    EXPECT_EQ(out->detail,
              QStringLiteral("The first count reads your whole history. Ask again in a moment."));
    EXPECT_TRUE(out->card.isNone());
    EXPECT_EQ(out->seconds, 6);
}
