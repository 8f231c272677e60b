/*
 * Puts spoken requests, already parsed into VoiceIntent values, to VoiceSkills and checks the
 * answers that come back. The Rig joins two sets of stores into one table, builds the skills over
 * it and shares one virtual clock with them; ask() starts the answer's coroutine and then moves
 * that clock until the answer arrives. On top of this the tests send one intent of 35 different
 * cases through a single rig, then look closely at thanks, cancel, help, greetings and
 * unrecognised words. Two last tests call static helpers directly and need no rig.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "tests/Quorvel/Features/VoiceSkills/FigureStoresFixture.h"
#include "tests/Quorvel/Features/VoiceSkills/VoiceSkillsRig.h"
#include "Quorvel/Foundation/Clock.h"

#include "QuorvelKit/Voice/VoiceIntent.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <set>

using namespace Quorvel;
using namespace QuorvelKit;
using Case = VoiceIntent::Case;

namespace QuorvelKit {
inline void PrintTo(const VoiceIntent& intent, std::ostream* os) {
    *os << describe(intent);
}
} // namespace QuorvelKit

namespace {

// Members are built in the order they are declared and destroyed in reverse, so the skills go
// first and the stores behind them afterwards. Keep skills as the last member.
struct Rig {
    explicit Rig(Date now = Date::fromUnix(1'800'000'000), QString name = QStringLiteral("Ada Lovelace"))
        : actions({}, now), clock(actions.clock) {
        // Built in the body rather than in the initializer list because allStores() reads figures,
        // which is declared after the members initialized above and must exist by now.
        skills = std::make_unique<VoiceSkills>(allStores(), VoiceSkills::Environment{
                                                                .fullName = [name] { return name; },
                                                                .calendar = [] { return Calendar("UTC"); },
                                                            });
    }

    // Runs the skills' answer to the end, moving virtual time as the
    // handlers wait.
    VoiceAnswer ask(const VoiceIntent& intent) {
        // Stays empty until the coroutine writes to it, which is how the loop below knows that the
        // answer has come.
        std::optional<VoiceAnswer> out;
        // The lambda captures nothing and gets what it needs as parameters, which the coroutine
        // keeps across its waits. The intent is passed by value, so the coroutine has its own
        // copy.
        auto run = [](VoiceSkills& s, VoiceIntent i, std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
            o = co_await s.answer(i, QStringLiteral("ignored"));
        };
        run(*skills, intent, out);
        // At most 200 steps of 0.1 s, which makes the 20 s of virtual time named in the failure
        // message. The real time spent is far shorter, as the handlers' waits follow the virtual
        // clock.
        for (int i = 0; i < 200 && !out; ++i) {
            clock->advance(0.1);
            // Work on other threads (a system sample) reports through events.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Virtual time costs nothing, so without this pause the 200 steps could be used up
            // before another thread had finished its work.
            if (!out) QThread::msleep(1);
        }
        EXPECT_TRUE(out) << "no answer within 20 s of virtual time";
        // A missing answer has already failed the expectation above; the empty one returned here
        // lets the caller go on without reading an empty optional.
        return out ? *out : VoiceAnswer(QString());
    }

    // The action stores' table with the figure stores' entries over it
    // (their event store too).
    VoiceSkillStores allStores() {
        // Order matters: the action table is the base and the nine assignments below replace its
        // entries. Whatever is not named here stays with the action stores, so a new figure store
        // needs its own line.
        VoiceSkillStores table = actions.table();
        const VoiceSkillStores f = figures.table();
        table.events = f.events;
        table.sales = f.sales;
        table.aiUsage = f.aiUsage;
        table.alerts = f.alerts;
        table.weather = f.weather;
        table.stocks = f.stocks;
        table.stocksBaseUrl = f.stocksBaseUrl;
        table.systemProbes = f.systemProbes;
        table.powerSupplies = f.powerSupplies;
        return table;
    }

    // The real stores of every skill, over scratch folders.
    QuorvelTest::SkillsRig actions;
    // The same clock object that actions holds, not a second one. It has to be declared after
    // actions, because the constructor reads actions.clock to set it.
    std::shared_ptr<VirtualClock> clock;
    VoiceFigureTest::FigureStores figures;
    std::unique_ptr<VoiceSkills> skills;
};

// Twenty intents built with arguments come first, then fifteen bare ones: 35 in all. The order
// counts too, since one rig answers them in turn: a timer is started before the pause, resume and
// stop requests reach it.
std::vector<VoiceIntent> oneOfEachCase() {
    return {
        VoiceIntent::revenue(VoicePeriod::thisWeek, true),
        VoiceIntent::aiLimit(AgentKind::claude),
        VoiceIntent::aiReset(std::nullopt),
        VoiceIntent::aiTokens(AgentKind::codex, VoicePeriod::yesterday),
        VoiceIntent::agentStatus(std::nullopt),
        VoiceIntent::system(VoiceSystemQuery::battery),
        VoiceIntent::calendarDay(VoiceDay::tomorrow),
        VoiceIntent::addReminder("send the deck", std::nullopt),
        VoiceIntent::addTodo("buy milk"),
        VoiceIntent::startFocus(25),
        VoiceIntent::startTimer(600),
        VoiceIntent::media(VoiceMediaCommand::next),
        VoiceIntent::weather(VoiceDay::today, VoiceWeatherFocus::rain),
        VoiceIntent::stock(std::string("AAPL")),
        VoiceIntent::convert(5, "mi", "km"),
        VoiceIntent::note("call mum"),
        VoiceIntent::clipboardFind("link from github"),
        VoiceIntent::runShortcut("backup"),
        VoiceIntent::open(ToolID::weather),
        VoiceIntent::unknown("sing"),
        VoiceIntent::bare(Case::calendarNext),
        VoiceIntent::bare(Case::listReminders),
        VoiceIntent::bare(Case::listTodos),
        VoiceIntent::bare(Case::pauseTimer),
        VoiceIntent::bare(Case::resumeTimer),
        VoiceIntent::bare(Case::stopTimer),
        VoiceIntent::bare(Case::timerStatus),
        VoiceIntent::bare(Case::nowPlaying),
        VoiceIntent::bare(Case::clipboardLast),
        VoiceIntent::bare(Case::briefing),
        VoiceIntent::bare(Case::greeting),
        VoiceIntent::bare(Case::thanks),
        VoiceIntent::bare(Case::help),
        VoiceIntent::bare(Case::stop),
        VoiceIntent::bare(Case::cancel),
    };
}

} // namespace

TEST(VoiceSkillsDispatch, EveryCaseGetsAnAnswerCarryingItsIntentAndTool) {
    Rig rig;
    const auto intents = oneOfEachCase();
    std::set<Case> covered;
    for (const VoiceIntent& intent : intents)
        covered.insert(intent.type);
    // The set drops repeats, so listing one case twice and forgetting another gives 34 and stops
    // the test. The number is written by hand and has to grow together with the list.
    ASSERT_EQ(covered.size(), 35u) << "one intent of every case";
    for (const VoiceIntent& intent : intents) {
        SCOPED_TRACE(describe(intent));
        const VoiceAnswer answer = rig.ask(intent);
        EXPECT_FALSE(answer.text.isEmpty());
        ASSERT_TRUE(answer.intent);
        // The briefing names its own intent; every other answer carries
        // the one asked.
        if (intent.type != Case::briefing) {
            EXPECT_EQ(*answer.intent, intent);
        }
        // A handler may name another tool than the intent's default, but it may not drop the tool.
        // When the two agree, even on none, there is nothing more to check.
        if (answer.tool != intent.tool()) {
            EXPECT_TRUE(answer.tool) << "a handler's own tool, never none";
        }
    }
}

TEST(VoiceSkillsDispatch, TheAnswersThatNeedNoStore) {
    struct Row {
        Case type;
        const char* text;
        // No value and an empty string are different expectations: cancel must carry a spoken text
        // that is present and empty, while thanks and help must carry none at all.
        std::optional<QString> spoken;
        double seconds;
        bool cancelChip;
    };
    const Row rows[] = {
        {Case::thanks, "Anytime.", std::nullopt, 3, false},
        {Case::cancel, "Okay.", QString(), 1, false},
        {Case::help, "Here's what you can ask.", std::nullopt, 12, false},
    };
    Rig rig;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const VoiceAnswer a = rig.ask(VoiceIntent::bare(row.type));
        EXPECT_EQ(a.text, QString::fromUtf8(row.text));
        EXPECT_EQ(a.spoken, row.spoken);
        EXPECT_EQ(a.seconds, row.seconds);
        EXPECT_EQ(a.tool, std::nullopt);
        EXPECT_EQ(a.tone, VoiceTone::neutral);
    }
    // The empty string is treated like any other unrecognised words, and the reply does not repeat
    // what was heard.
    for (const char* text : {"sing", "", "what is the meaning of life"}) {
        const VoiceAnswer a = rig.ask(VoiceIntent::unknown(text));
        EXPECT_EQ(a.text, QStringLiteral("Sorry, I didn't catch that."));
        EXPECT_EQ(a.chips, std::vector<VoiceChip>{VoiceChip::cancel()});
        EXPECT_EQ(a.seconds, 6);
    }
}

TEST(VoiceSkillsDispatch, HelpListsFiveRowsInOrder) {
    Rig rig;
    const VoiceAnswer a = rig.ask(VoiceIntent::bare(Case::help));
    ASSERT_TRUE(a.card.rowList());
    const auto& rows = *a.card.rowList();
    const std::vector<ToolID> tools{ToolID::sales, ToolID::aiUsage, ToolID::calendar, ToolID::timers,
                                    ToolID::reminders};
    // Stops the test on a wrong count, because the loop below uses one index for both lists and
    // the checks after it read row 4 directly.
    ASSERT_EQ(rows.size(), tools.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].tool, tools[i]);
        EXPECT_EQ(rows[i].symbol, QString::fromUtf8(symbol(tools[i]).data()));
        EXPECT_FALSE(rows[i].subtitle);
        EXPECT_FALSE(rows[i].value);
    }
    EXPECT_EQ(rows[0].title, QStringLiteral("How much did I make today?"));
    EXPECT_EQ(rows[4].title, QStringLiteral("Remind me to send the deck at 3 pm"));
    EXPECT_EQ(a.detail, QStringLiteral("Hold Ctrl+Alt+Super+Space and speak; let go to send."));
}

TEST(VoiceSkillsDispatch, GreetingByHourWithTheFirstNameWhenThereIsOne) {
    struct Row {
        int hour;
        int minute;
        const char* name;
        const char* text;
    };
    // The rows sit on the edges: 12:00 is already afternoon, 17:00 already evening, and both 23:00
    // and 4:59 get the plain "Hi". The double space and the name made of blanks check that spaces
    // never end up as a first name.
    const Row rows[] = {
        {9, 30, "Ada  Lovelace", "Good morning, Ada."},
        {12, 0, "Ada Lovelace", "Good afternoon, Ada."},
        {17, 0, "Ada", "Good evening, Ada."},
        {23, 0, "Ada Lovelace", "Hi, Ada."},
        {4, 59, "", "Hi."},
        {9, 0, "   ", "Good morning."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The date is built in UTC because the rig gives the skills a UTC calendar, so an hour of
        // 17 here is read back as 17 on any machine. The time and the name are fixed when a rig is
        // built, hence a new rig for each row.
        const Date now = *Calendar("UTC").date(DateComponents{2026, 6, 1, row.hour, row.minute, 0, 0});
        Rig rig(now, QString::fromUtf8(row.name));
        const VoiceAnswer a = rig.ask(VoiceIntent::bare(Case::greeting));
        EXPECT_EQ(a.text, QString::fromUtf8(row.text));
        EXPECT_EQ(a.detail, QStringLiteral("Ask about revenue, AI limits, your day or the weather."));
        EXPECT_EQ(a.seconds, 5);
        EXPECT_FALSE(a.spoken);
    }
}

TEST(VoiceSkillsDispatch, DetailLinesDropEmptyPartsJoinAndClip) {
    using Parts = std::vector<std::optional<QString>>;
    EXPECT_EQ(VoiceSkills::detailLine(
                  Parts{std::nullopt, QString(), QStringLiteral("18°"), QStringLiteral("Oslo")}),
              QStringLiteral("18° \u00b7 Oslo"));
    // When nothing is left after dropping the empty parts, the result is no value rather than an
    // empty string.
    EXPECT_EQ(VoiceSkills::detailLine(Parts{std::nullopt, QString()}), std::nullopt);
    EXPECT_EQ(VoiceSkills::detailLine(Parts{}), std::nullopt);
    // This part has 52 characters and the second 20, so with the three of the separator the joined
    // line would be 75 long. That is over the limit of 70, and the line has to be cut and end in
    // an ellipsis.
    const QString longPart = QStringLiteral("Standup with the whole platform team in the big room");
    const auto clipped = VoiceSkills::detailLine(Parts{longPart, QStringLiteral("Room 4, second floor")});
    ASSERT_TRUE(clipped);
    EXPECT_LE(clipped->size(), 70);
    EXPECT_TRUE(clipped->endsWith(QChar(0x2026)));
}

// The GECOS entry is a comma-separated list that begins with the full name, so a comma in the
// result would mean that later fields came along. The test reads the account of the machine it
// runs on, which is why it checks the form and not a certain name; an empty name passes too.
TEST(VoiceSkillsDispatch, TheAccountNameIsTheGecosFullName) {
    // Whatever the account holds, no office or telephone field leaks in.
    EXPECT_FALSE(VoiceSkills::accountFullName().contains(QLatin1Char(',')));
}
