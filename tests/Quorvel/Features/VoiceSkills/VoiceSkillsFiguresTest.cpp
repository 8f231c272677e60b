// The figure skills against the real stores: revenue and the briefing on
// real time against hanging local servers, the agents' hook files that are
// not regular files, the stocks refresh shared by several views, and the
// battery read from a power-supply folder.
#include "tests/Quorvel/Features/VoiceSkills/FigureStoresFixture.h"
#include "tests/Quorvel/Tools/Revenue/RevenueTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/Clock.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Quorvel;
using namespace QuorvelKit;
using namespace VoiceFigureTest;
using QuorvelTest::HttpReply;
using QuorvelTest::LocalHttpServer;
using TestFiles::writeText;

namespace {

// Fixes the name and the UTC calendar, so answers do not depend on the machine's account or time
// zone. The tests declare the stores before the skills made from them, so the skills are destroyed
// first.
VoiceSkills makeSkills(FigureStores& stores) {
    return VoiceSkills(stores.table(),
                       VoiceSkills::Environment{.fullName = [] { return QStringLiteral("Ada"); },
                                                .calendar = [] { return Calendar("UTC"); }});
}

// Runs a request on real time, the event loop turning, and says how long
// the answer took.
std::optional<VoiceAnswer> askNow(VoiceSkills& skills, const VoiceIntent& intent, double* seconds = nullptr,
                                  int timeoutMs = 8000) {
    // Remains empty if the time runs out, and that is what the caller gets back; the tests
    // therefore assert on the result before they read it.
    std::optional<VoiceAnswer> out;
    auto run = [](VoiceSkills& s, VoiceIntent i, std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
        o = co_await s.answer(i, QString());
    };
    QElapsedTimer timer;
    // Started before the request, so that work done before the first wait counts in the measured
    // time as well.
    timer.start();
    run(skills, intent, out);
    // Replies and timers reach the coroutine through this thread's event loop, so it has to turn
    // here for the answer to arrive. An answer that needed no wait is already set, and the loop is
    // skipped.
    while (!out && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (seconds) *seconds = double(timer.elapsed()) / 1000;
    return out;
}

} // namespace

TEST(VoiceSkillsRevenue, ASlowFirstRefreshAnswersStillLoadingWithinTheLimit) {
    // Declared before the stores and therefore destroyed after them, so the server is still there
    // while a store with a request under way is torn down.
    LocalHttpServer server;
    HttpReply slow = HttpReply::json(RevenueTest::stripePage(1, 3, false));
    // The 3 s delay lies between the 1.5 s an answer waits and the 5 s passed to pointAt. With a
    // shorter delay the first answer could already hold figures; with one past the deadline, the
    // refresh would fail instead of still loading.
    slow.delayMs = 3000;
    server.route("GET", "/v1/balance_transactions", slow);
    RevenueTest::pointAt(server, 5000);
    FigureStores stores({}, FigureStores::withKeys({SalesProvider::stripe}));
    VoiceSkills skills = makeSkills(stores);

    double seconds = 0;
    const auto today = askNow(skills, VoiceIntent::revenue(VoicePeriod::today, false), &seconds);
    ASSERT_TRUE(today);
    EXPECT_EQ(today->text, QStringLiteral("Revenue is still loading."));
    EXPECT_EQ(today->detail, QStringLiteral("Ask again in a moment."));
    ASSERT_TRUE(today->card.widgetKind());
    EXPECT_EQ(*today->card.widgetKind(), HomeWidget::revenue);
    EXPECT_EQ(today->tool, ToolID::sales);
    // This is the answer's own seconds field; the measured time is in the local variable checked
    // below.
    EXPECT_EQ(today->seconds, 8);
    // The answer waits out its 1.5 s limit and no more: well before the
    // reply's 3 s (the upper bound leaves room for a loaded machine).
    EXPECT_GE(seconds, 1.4);
    EXPECT_LT(seconds, 2.8);

    // The refresh started then goes on; while it still runs, a later
    // period waits on it and answers without a card.
    const auto lastMonth = askNow(skills, VoiceIntent::revenue(VoicePeriod::lastMonth, false), &seconds);
    ASSERT_TRUE(lastMonth);
    EXPECT_EQ(lastMonth->text, QStringLiteral("Revenue is still loading."));
    EXPECT_TRUE(lastMonth->card.isNone());
    // Counted after both answers. Had the second question started its own refresh instead of
    // joining the running one, the server would have seen two requests.
    EXPECT_EQ(server.countFor(QStringLiteral("/v1/balance_transactions")), 1) << "one refresh, not two";
}

TEST(VoiceSkillsRevenue, NoKeyAsksToConnectAtOnce) {
    // Built without keys, so no provider is connected. No server is needed either, as the answer
    // is expected before any fetch.
    FigureStores stores;
    VoiceSkills skills = makeSkills(stores);
    double seconds = 0;
    const auto a = askNow(skills, VoiceIntent::revenue(VoicePeriod::thisWeek, true), &seconds);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, QStringLiteral("Connect Stripe or Dodo to see revenue."));
    EXPECT_EQ(a->detail, QStringLiteral("Add a key in Settings \u2192 Revenue."));
    EXPECT_EQ(a->tone, VoiceTone::warning);
    EXPECT_EQ(a->seconds, 6);
    // At once: not after the 1.5 s a loading store is waited for.
    EXPECT_LT(seconds, 1.0);
}

TEST(VoiceSkillsBriefing, AnswersWithinTheBudgetWhileStoresHang) {
    LocalHttpServer server;
    HttpReply never;
    never.neverAnswers = true;
    // The fallback catches whatever path is asked for, so the sales and weather requests both hang
    // without a route of their own.
    server.setFallback([never](const QuorvelTest::HttpRequest&) { return never; });
    RevenueTest::pointAt(server, 10000);
    FigureStores stores(
        [&server](UserDefaults& d) {
            // With a saved place the weather store has a forecast to fetch, and the base URL below
            // sends that request to the hanging server. Without them the check that the forecast
            // is still loading would not hold.
            d.set(WeatherStore::placeKey, QJsonObject{{QStringLiteral("name"), QStringLiteral("Oslo")},
                                                      {QStringLiteral("lat"), 59.91},
                                                      {QStringLiteral("lon"), 10.75}});
            d.set(WeatherStore::baseUrlKey, server.baseUrl());
        },
        FigureStores::withKeys({SalesProvider::stripe}));
    VoiceSkills skills = makeSkills(stores);

    double seconds = 0;
    const auto a = askNow(skills, VoiceIntent::bare(VoiceIntent::Case::briefing), &seconds);
    ASSERT_TRUE(a);
    // These two checks show that the answer came because the budget ran out. If the requests had
    // failed early, the briefing could have been quick for the wrong reason.
    EXPECT_TRUE(stores.weather->loading()) << "the forecast still hangs";
    EXPECT_TRUE(stores.salesModel->loading()) << "the sales still hang";
    // Within its 1.5 s budget though every store hangs until its 10 s
    // deadline (the upper bound leaves room for a loaded machine).
    EXPECT_GE(seconds, 1.4);
    EXPECT_LT(seconds, 4.0);
    // The text is compared by its ending alone, which leaves the briefing's opening words free.
    // The spoken form is compared whole and holds just this one sentence.
    EXPECT_TRUE(a->text.endsWith(QStringLiteral(". Nothing new so far."))) << a->text.toStdString();
    EXPECT_EQ(a->spoken, QStringLiteral("Nothing new so far."));
    EXPECT_FALSE(a->detail) << "a provider is connected, it only has not answered";
    EXPECT_TRUE(a->card.isNone());
    EXPECT_EQ(a->tool, ToolID::home);
    EXPECT_EQ(a->chips, std::vector<VoiceChip>{VoiceChip::open(ToolID::home)});
    EXPECT_EQ(a->seconds, 14);
}

// The briefing's calendar line: a calendar service that does not answer is
// left out, never told as a day with no more meetings.
TEST(VoiceSkillsBriefing, LeavesOutACalendarThatDoesNotAnswer) {
    for (bool up : {true, false}) {
        SCOPED_TRACE(up ? "answering" : "silent");
        FigureStores stores;
        // The consent is stored before refreshAccess() is called, so that the event store can find
        // it there when it looks again at its access.
        stores.defaults->set(QString::fromLatin1(PortedEventStore::kCalendarConsentKey),
                             QStringLiteral("granted"));
        stores.events->refreshAccess();
        // Running now and ending in ten minutes: today's at any hour.
        const Date now = Clock::shared().now();
        // The times are taken from the shared real clock because askNow() also runs on real time.
        // A fixed date would soon lie in the past and drop out of today's meetings.
        RawEvent standup;
        standup.uid = "standup";
        standup.title = "Standup";
        standup.start = now.adding(-60);
        standup.end = now.adding(600);
        stores.calendarService->rawEvents = {standup};
        // The event is set in both rounds and just this flag differs, so a missing standup in the
        // second round comes from the silence and not from an empty calendar.
        stores.calendarService->up = up;
        VoiceSkills skills = makeSkills(stores);

        const auto a = askNow(skills, VoiceIntent::bare(VoiceIntent::Case::briefing));
        ASSERT_TRUE(a);
        // Gathers the text and each row's title, subtitle and value into one string, so the checks
        // hold wherever the briefing puts its calendar line. The separator keeps the end of one
        // piece and the start of the next from forming a match together.
        QStringList said{a->text};
        if (const auto* rows = a->card.rowList())
            for (const auto& row : *rows)
                said << row.title << row.subtitle.value_or(QString()) << row.value.value_or(QString());
        const QString all = said.join(QLatin1Char('|'));
        EXPECT_FALSE(all.contains(QStringLiteral("No more meetings today"))) << all.toStdString();
        // Checks both directions: the standup must be named when the service answers and must be
        // absent when it does not.
        EXPECT_EQ(all.contains(QStringLiteral("Standup")), up) << all.toStdString();
    }
}

// Opening a FIFO for reading in the usual way blocks until someone opens it for writing. A skill
// that simply opened the hook files would hang the main thread, and askNow() could not time out
// because its loop would not turn. Hence a second thread that watches.
TEST(VoiceSkillsAgents, HookFilesThatAreFifosNeverHoldTheMainThread) {
    FigureStores stores;
    const std::string claude = stores.root + "/home/.claude/settings.json";
    const std::string codex = stores.root + "/home/.codex/config.toml";
    std::filesystem::create_directories(std::filesystem::path(claude).parent_path());
    std::filesystem::create_directories(std::filesystem::path(codex).parent_path());
    // The asserts stand before the thread is started. A failed one leaves the test at once, and
    // leaving with a thread that has not been joined would end the whole program.
    ASSERT_EQ(mkfifo(claude.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(codex.c_str(), 0600), 0);
    // Should a read block on a FIFO, this opens the other end, which lets
    // it go, and says so.
    std::atomic<bool> done{false}, blocked{false};
    std::thread watchdog([&] {
        // Looks 40 times at 50 ms intervals, so a read has about 2 s to finish before it counts as
        // blocked. When done is set the thread leaves early and the test does not wait out the
        // full time.
        for (int i = 0; i < 40 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done) return;
        for (const auto& path : {claude, codex}) {
            // Opening a FIFO for writing without blocking succeeds only while a reader has it
            // open, and fails otherwise. A valid descriptor thus proves that someone is reading,
            // and the open itself releases a reader stuck in its own open.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                blocked = true;
                ::close(fd);
            }
        }
    });
    VoiceSkills skills = makeSkills(stores);
    const auto a = askNow(skills, VoiceIntent::agentStatus(std::nullopt));
    done = true;
    // Joined before the checks, so blocked has its final value and the ASSERT below can leave the
    // test without a running thread.
    watchdog.join();
    EXPECT_FALSE(blocked);
    ASSERT_TRUE(a);
    // Hook files that are not regular files count as no hooks, so the answer is the same as for
    // alerts never set up.
    EXPECT_EQ(a->text, QStringLiteral("Agent alerts are off."));
    EXPECT_EQ(a->tone, VoiceTone::warning);
}

TEST(VoiceSkillsAgents, TheNewestEventInWords) {
    struct Row {
        std::optional<AgentKind> asked;
        AgentEventKind kind;
        // Seconds before the fixed time at which the event happened.
        double age;
        std::optional<std::string> project;
        const char* text;
        VoiceTone tone;
    };
    const Date now = Date::fromUnix(1'800'000'000);
    // The second and third rows mark the edge for a request for attention: at 29 minutes Claude
    // "is waiting", at 30 it "asked" and the age is told. The long project name is cut to 19
    // characters and an ellipsis in the sentence. The last row asks about Codex while the events
    // all come from Claude.
    const Row rows[] = {
        {std::nullopt, AgentEventKind::done, 120, "quorvel", "Claude finished in quorvel 2 minutes ago.",
         VoiceTone::good},
        {std::nullopt, AgentEventKind::needsYou, 29 * 60, std::nullopt, "Claude is waiting for you.",
         VoiceTone::warning},
        {std::nullopt, AgentEventKind::needsYou, 30 * 60, "api",
         "Claude asked for you in api 30 minutes ago.", VoiceTone::warning},
        {std::nullopt, AgentEventKind::error, 60, "a-very-long-project-name-of-forty-chars",
         "Claude stopped with an error in a-very-long-project\u2026 1 minute ago.", VoiceTone::bad},
        {AgentKind::codex, AgentEventKind::done, 60, std::nullopt, "Agent alerts are off for Codex.",
         VoiceTone::warning},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        auto clock = std::make_shared<VirtualClock>(now);
        // Installed before the stores are built, so that they and the skills measure the events'
        // ages from the same fixed time. The reset at the end of the loop body hands the shared
        // clock back.
        Clock::install(clock);
        FigureStores stores;
        AgentEvent event;
        event.agent = AgentKind::claude;
        event.kind = row.kind;
        event.project = row.project;
        // Begins with an empty line and has bold marks and a second paragraph. The expected
        // detail, "All tests pass", is the first line with text, without the marks.
        event.message = "\n**All** tests pass\n\nand the build is green";
        event.date = now.adding(-row.age);
        // Six equal events against an expected five rows: the list is capped at five, and equal
        // events are not merged into one.
        for (int i = 0; i < 6; ++i)
            stores.alerts->receive(event);
        VoiceSkills skills = makeSkills(stores);
        // Called directly, since agentStatus() returns its answer without a wait and no event loop
        // has to turn.
        const VoiceAnswer a = skills.agentStatus(row.asked);
        EXPECT_EQ(a.text, QString::fromUtf8(row.text));
        EXPECT_EQ(a.tone, row.tone);
        if (!row.asked) {
            ASSERT_TRUE(a.card.rowList());
            EXPECT_EQ(a.card.rowList()->size(), 5u);
            // The row keeps the full project name, even where the sentence above cuts it short.
            EXPECT_EQ(a.card.rowList()->front().subtitle,
                      row.project ? std::optional<QString>(QString::fromStdString(*row.project))
                                  : std::nullopt);
            EXPECT_EQ(a.detail, QStringLiteral("All tests pass"));
        }
        Clock::install(nullptr);
    }
}

TEST(VoiceSkillsStocks, AViewLeavingKeepsTheRefreshAnotherViewNeeds) {
    auto clock = std::make_shared<VirtualClock>(Date::fromUnix(1'800'000'000));
    Clock::install(clock);
    {
        // The inner block makes sure the stores are destroyed before the shared clock is put back.
        FigureStores stores;
        StocksStore& store = *stores.stocks;
        // Viewers are counted. Two starts give 2, the first stop leaves 1 and the store runs on,
        // and the second reaches 0 and ends it. If the extra stop went to -1, the next start would
        // only get back to 0 and the store would not run.
        store.start(); // the Stocks tool
        store.start(); // a stocks card inside an answer
        store.stop();  // the answer's card goes
        EXPECT_TRUE(store.running()) << "the tool still shows quotes";
        store.stop();
        EXPECT_FALSE(store.running());
        store.stop(); // an unmatched leave never goes below zero
        store.start();
        EXPECT_TRUE(store.running());
        store.stop();
    }
    Clock::install(nullptr);
}

TEST(VoiceSkillsSystem, TheBatteryFromThePowerSupplyFolder) {
    struct Row {
        const char* status;
        const char* capacity;
        const char* extra; // a second attribute file "name=value", or ""
        bool mainsOnline;
        const char* text;
        const char* caption;
        VoiceTone tone;
    };
    // The warning begins at 20% and is gone at 21%. It applies while discharging: 15% on the
    // charger stays neutral. The 7200 in the first row is in seconds and is told as about 2 hours;
    // without that file the caption is just "On battery".
    const Row rows[] = {
        {"Discharging", "20", "time_to_empty_now=7200", false, "Battery at 20%, about 2 hours left.",
         "About 2 hours left", VoiceTone::warning},
        {"Discharging", "21", "", false, "Battery at 21%, on battery.", "On battery", VoiceTone::neutral},
        {"Charging", "15", "", true, "Battery at 15%, charging.", "Charging", VoiceTone::neutral},
        {"Not charging", "80", "", true, "Battery at 80%, on power.", "On power", VoiceTone::neutral},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        FigureStores stores;
        // Laid out like the Linux power-supply folder: a folder for each supply and a small file
        // for each attribute, its value ending in a newline as the kernel writes it.
        const std::string bat = stores.root + "/power/BAT0";
        writeText(bat + "/type", "Battery\n");
        writeText(bat + "/status", std::string(row.status) + "\n");
        writeText(bat + "/capacity", std::string(row.capacity) + "\n");
        // Tests the first character, which is the terminating zero when the string is empty.
        // Otherwise the text is split at the equals sign: "time_to_empty_now=7200" becomes a file
        // of that name holding 7200.
        if (*row.extra) {
            const std::string extra = row.extra;
            const auto eq = extra.find('=');
            writeText(bat + "/" + extra.substr(0, eq), extra.substr(eq + 1) + "\n");
        }
        // The mains adapter is a supply of its own beside the battery, so the reader finds two
        // folders and has to report on the right one.
        writeText(stores.root + "/power/AC/type", "Mains\n");
        writeText(stores.root + "/power/AC/online", row.mainsOnline ? "1\n" : "0\n");
        VoiceSkills skills = makeSkills(stores);
        const auto a = askNow(skills, VoiceIntent::system(VoiceSystemQuery::battery));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text, QString::fromUtf8(row.text));
        ASSERT_TRUE(a->card.statValue());
        EXPECT_EQ(a->card.statValue()->caption, QString::fromUtf8(row.caption));
        EXPECT_EQ(a->tone, row.tone);
        EXPECT_EQ(a->seconds, 8);
    }
    // No power files are written under this root, so there is no battery to find.
    FigureStores none;
    VoiceSkills skills = makeSkills(none);
    const auto a = askNow(skills, VoiceIntent::system(VoiceSystemQuery::battery));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, QStringLiteral("This computer has no battery."));
    EXPECT_EQ(a->seconds, 6);
}

TEST(VoiceSkillsWeather, TheForecastOfTheWeatherStoreInWords) {
    LocalHttpServer server;
    server.setFallback([](const QuorvelTest::HttpRequest&) {
        return HttpReply::fixture(QStringLiteral("weather/oslo-compact.json"));
    });
    // The recorded forecast starts at 2025-06-01 10:00 UTC.
    auto clock = std::make_shared<VirtualClock>(Date::fromUnix(1'748'772'000));
    Clock::install(clock);
    {
        FigureStores noCity;
        VoiceSkills skills = makeSkills(noCity);
        // Starts with an empty text. No loop follows the call, so the check below passes only if
        // the skill answers without waiting when no city is set.
        VoiceAnswer a{QString()};
        auto run = [](VoiceSkills& s, VoiceAnswer& o) -> QCoro::Task<> {
            o = co_await s.weather(VoiceDay::today, VoiceWeatherFocus::general);
        };
        run(skills, a);
        EXPECT_EQ(a.text, QStringLiteral("Pick a city in Weather first."));
        EXPECT_EQ(a.tone, VoiceTone::warning);
    }
    FigureStores stores([&server](UserDefaults& d) {
        d.set(WeatherStore::placeKey, QJsonObject{{QStringLiteral("name"), QStringLiteral("Oslo")},
                                                  {QStringLiteral("lat"), 59.91},
                                                  {QStringLiteral("lon"), 10.75}});
        d.set(WeatherStore::baseUrlKey, server.baseUrl());
    });
    // The fetch runs on real time while the virtual clock stands still, so the forecast has no age
    // at all when the questions begin.
    stores.weather->refresh(true);
    QElapsedTimer timer;
    timer.start();
    while (stores.weather->loading() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(stores.weather->report());

    struct Row {
        VoiceDay day;
        VoiceWeatherFocus focus;
        const char* text; // the whole text, or its start when it ends in "…"
        bool widget;
    };
    // Questions about today come with the weather widget, those about tomorrow with a single
    // figure. The expected 1 PM is in UTC, the calendar makeSkills() sets, and a narrow no-break
    // space stands before the PM.
    const Row rows[] = {
        {VoiceDay::today, VoiceWeatherFocus::general, "14\u00b0 and partly cloudy in Oslo.", true},
        {VoiceDay::today, VoiceWeatherFocus::rain, "Rain likely around 1:00\u202fPM.", true},
        {VoiceDay::today, VoiceWeatherFocus::temperature, "14\u00b0 now in Oslo\u2026", true},
        {VoiceDay::tomorrow, VoiceWeatherFocus::general, "Tomorrow: \u2026", false},
        {VoiceDay::tomorrow, VoiceWeatherFocus::temperature, "Tomorrow: \u2026", false},
    };
    VoiceSkills skills = makeSkills(stores);
    // Taken after the refresh above, so that its requests are not counted against the skill.
    const int requests = int(server.requests().size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::optional<VoiceAnswer> out;
        auto run = [](VoiceSkills& s, Row r, std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
            o = co_await s.weather(r.day, r.focus);
        };
        run(skills, row, out);
        // Moves virtual time by up to 2 s without turning the event loop. A reply from the network
        // could not arrive here, so an answer must come from the forecast already held.
        for (int i = 0; i < 20 && !out; ++i)
            clock->advance(0.1);
        ASSERT_TRUE(out) << "a recent forecast is answered without a wait";
        const QString expected = QString::fromUtf8(row.text);
        // A trailing ellipsis marks an expected beginning. It is cut off before the comparison, so
        // "Tomorrow: …" accepts any text that starts with "Tomorrow: ".
        if (expected.endsWith(QChar(0x2026)))
            EXPECT_TRUE(out->text.startsWith(expected.chopped(1))) << out->text.toStdString();
        else
            EXPECT_EQ(out->text, expected);
        EXPECT_EQ(out->card.widgetKind() != nullptr, row.widget);
        EXPECT_EQ(out->card.statValue() != nullptr, !row.widget);
        EXPECT_EQ(out->seconds, 8);
        EXPECT_EQ(out->chips, std::vector<VoiceChip>{VoiceChip::open(ToolID::weather)});
    }
    EXPECT_EQ(int(server.requests().size()), requests) << "the skill never fetched the forecast itself";
    Clock::install(nullptr);
}
