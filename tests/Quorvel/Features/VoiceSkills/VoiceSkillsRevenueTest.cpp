// The revenue answers against the real sales model, the payment providers
// played by a local HTTP server and the stored keys by a fake keyring.
// Virtual time for the skill's waits; the server answers on real time.
#include "tests/Quorvel/Features/VoiceSkills/FigureStoresFixture.h"
#include "tests/Quorvel/Tools/Revenue/RevenueTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/Clock.h"

#include "QuorvelKit/Voice/VoiceSkillMath.h"
#include "tests/support/TestTimes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <set>

using namespace Quorvel;
using namespace QuorvelKit;
using QuorvelTest::HttpReply;
using QuorvelTest::kDay;
using QuorvelTest::LocalHttpServer;

namespace {

// Wednesday 12 March 2025, 15:00 UTC; the loaded history starts on 11 February.
constexpr double kSalesNow = 1'741'791'600;

struct Sale {
    double daysAgo; // before now
    std::int64_t amount;
    const char* currency;
};

// The sales as one page of the card processor's balance transactions.
QByteArray stripePage(const std::vector<Sale>& sales) {
    nlohmann::json data = nlohmann::json::array();
    int n = 0;
    for (const Sale& s : sales)
        data.push_back({{"id", "txn_" + std::to_string(++n)},
                        {"type", "charge"},
                        {"amount", s.amount},
                        {"currency", s.currency},
                        {"created", static_cast<std::int64_t>(kSalesNow - s.daysAgo * kDay)},
                        {"net", s.amount * 97 / 100}});
    return QByteArray::fromStdString(
        nlohmann::json{{"object", "list"}, {"has_more", false}, {"data", data}}.dump());
}

const QByteArray kNoSubscriptions = R"({"object":"list","has_more":false,"data":[]})";

// Today $120 and €50, £20, ¥1,000; Monday $30; last week $100 twice;
// mid-February $200 (inside the loaded month).
const std::vector<Sale> kSales = {
    {0.1, 12000, "usd"}, {0.2, 5000, "eur"}, {0.2, 2000, "gbp"}, {0.3, 1000, "jpy"},
    {2, 3000, "usd"},    {7, 10000, "usd"},  {8, 10000, "usd"},  {25, 20000, "usd"},
};

struct RevenueRig {
    std::shared_ptr<VirtualClock> clock = [] {
        auto c = std::make_shared<VirtualClock>(Date::fromUnix(kSalesNow));
        Clock::install(c);
        return c;
    }();
    LocalHttpServer server;
    VoiceFigureTest::FigureStores stores;
    VoiceSkills skills{stores.table(), VoiceSkills::Environment{.fullName = [] { return QString(); },
                                                                .calendar = [] { return Calendar("UTC"); }}};

    explicit RevenueRig(std::set<SalesProvider> keys)
        : stores({}, VoiceFigureTest::FigureStores::withKeys(std::move(keys))) {
        RevenueTest::pointAt(server, 5000);
        server.route("GET", "/v1/subscriptions", HttpReply::json(kNoSubscriptions));
    }
    ~RevenueRig() { Clock::install(nullptr); }

    // The model's first refresh, run to its end on real time.
    void load() {
        SalesModel& model = *stores.salesModel;
        model.reloadConnected();
        auto run = [](SalesModel& m) -> QCoro::Task<> { co_await m.refresh(); };
        run(model);
        QElapsedTimer t;
        t.start();
        while ((!model.lastRefreshed() || model.loading()) && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(model.lastRefreshed());
    }

    // Runs the request; virtual time moves 10 ms for each turn of the loop.
    // `meanwhile` runs once the request has begun, before anything answers.
    VoiceAnswer ask(VoicePeriod period, bool compare, const std::function<void()>& meanwhile = {}) {
        std::optional<VoiceAnswer> out;
        auto run = [](VoiceSkills& s, VoicePeriod p, bool c, std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
            o = co_await s.answer(VoiceIntent::revenue(p, c), QString());
        };
        run(skills, period, compare, out);
        if (meanwhile) meanwhile();
        for (int i = 0; i < 1000 && !out; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (out) break;
            QThread::usleep(500);
            clock->advance(0.01);
        }
        EXPECT_TRUE(out) << "no answer within 10 s of virtual time";
        return out ? *out : VoiceAnswer(QString());
    }
};

std::optional<QString> text(const char* s) {
    return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
}

} // namespace

TEST(VoiceSkillsRevenue, FiguresOfEachPeriodFromLoadedSales) {
    struct Row {
        VoicePeriod period;
        bool compare;
        const char* detail;
        const char* value; // the stat card, or nullptr for the widget
        const char* caption;
        VoiceTone tone;
    };
    const Row rows[] = {
        // Nothing yesterday: growth from nothing is not shown as good.
        {VoicePeriod::today, false, "4 sales \u00b7 also \u20ac50, \u00a320", nullptr, nullptr,
         VoiceTone::neutral},
        {VoicePeriod::today, true, "4 sales \u00b7 also \u20ac50, \u00a320", nullptr, nullptr,
         VoiceTone::neutral},
        // A week under way is set against last week up to the same moment.
        {VoicePeriod::thisWeek, true, "5 sales \u00b7 also \u20ac50, \u00a320", "$150",
         "This week \u00b7 $100 last week", VoiceTone::good},
        {VoicePeriod::lastWeek, false, "2 sales", "$200", "Last week \u00b7 $0 the week before",
         VoiceTone::neutral},
        {VoicePeriod::thisMonth, true,
         "Can't compare: only 30 days are loaded \u00b7 7 sales \u00b7 also \u20ac50, \u00a320", "$350",
         "This month", VoiceTone::neutral},
        {VoicePeriod::thisMonth, false, "7 sales \u00b7 also \u20ac50, \u00a320", "$350", "This month",
         VoiceTone::neutral},
        {VoicePeriod::lastMonth, true, "Since Feb 11; only 30 days are loaded \u00b7 1 sale", "$200",
         "Last month", VoiceTone::neutral},
    };
    RevenueRig rig({SalesProvider::stripe});
    rig.server.route("GET", "/v1/balance_transactions", HttpReply::json(stripePage(kSales)));
    rig.load();
    const int fetches = rig.server.countFor(QStringLiteral("/v1/balance_transactions"));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(VoiceSkillMath::label(row.period)) + (row.compare ? " compared" : ""));
        const VoiceAnswer a = rig.ask(row.period, row.compare);
        EXPECT_FALSE(a.text.isEmpty());
        EXPECT_EQ(a.detail, text(row.detail));
        if (row.value) {
            ASSERT_TRUE(a.card.statValue());
            EXPECT_EQ(a.card.statValue()->value, QString::fromUtf8(row.value));
            EXPECT_EQ(a.card.statValue()->caption, QString::fromUtf8(row.caption));
        } else {
            ASSERT_TRUE(a.card.widgetKind());
            EXPECT_EQ(*a.card.widgetKind(), HomeWidget::revenue);
        }
        EXPECT_EQ(a.tone, row.tone);
        EXPECT_EQ(a.tool, ToolID::sales);
        EXPECT_EQ(a.seconds, 8);
    }
    EXPECT_EQ(rig.server.countFor(QStringLiteral("/v1/balance_transactions")), fetches)
        << "sales refreshed under a minute ago are answered as they are";
}

TEST(VoiceSkillsRevenue, StatesOfTheModelAndItsProviders) {
    struct Row {
        const char* name;
        std::set<SalesProvider> keys;
        HttpReply stripe;
        HttpReply dodo;
        const char* text; // nullptr: the figures' headline
        const char* detail;
        VoiceTone tone;
        double seconds;
    };
    const HttpReply rejected = HttpReply::withStatus(401);
    const HttpReply sales = HttpReply::json(stripePage({{0.1, 12000, "usd"}}));
    const HttpReply noPayments = HttpReply::json(R"({"items":[]})");
    const Row rows[] = {
        {"every provider failed and nothing loaded",
         {SalesProvider::stripe, SalesProvider::dodo},
         rejected,
         rejected,
         "Couldn't load revenue.",
         "Stripe: Key was rejected",
         VoiceTone::bad,
         6},
        {"one provider failed: figures with its problem last",
         {SalesProvider::stripe, SalesProvider::dodo},
         sales,
         rejected,
         nullptr,
         "1 sale \u00b7 Dodo Payments: Key was rejected",
         VoiceTone::neutral,
         8},
        {"the only provider has no sales",
         {SalesProvider::dodo},
         rejected,
         noPayments,
         "No sales yet today.",
         "0 sales",
         VoiceTone::neutral,
         8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RevenueRig rig(row.keys);
        rig.server.route("GET", "/v1/balance_transactions", row.stripe);
        rig.server.route("GET", "/payments", row.dodo);
        rig.server.setFallback(
            [](const QuorvelTest::HttpRequest&) { return HttpReply::json(R"({"items":[]})"); });
        rig.load();
        const VoiceAnswer a = rig.ask(VoicePeriod::today, false);
        if (row.text) {
            EXPECT_EQ(a.text, QString::fromUtf8(row.text));
        }
        EXPECT_EQ(a.detail, text(row.detail));
        EXPECT_EQ(a.tone, row.tone);
        EXPECT_EQ(a.seconds, row.seconds);
    }
}

TEST(VoiceSkillsRevenue, StaleFiguresAreRefreshedAndASlowRefreshSaysUpdating) {
    RevenueRig rig({SalesProvider::stripe});
    rig.server.route("GET", "/v1/balance_transactions", HttpReply::json(stripePage(kSales)));
    rig.load();
    const int first = rig.server.countFor(QStringLiteral("/v1/balance_transactions"));

    // 61 seconds on, the next question refreshes first; the provider now
    // takes 3 seconds, so the answer comes from the figures there are.
    HttpReply slow = HttpReply::json(stripePage(kSales));
    slow.delayMs = 3000;
    rig.server.route("GET", "/v1/balance_transactions", slow);
    rig.clock->advance(61);
    const VoiceAnswer a = rig.ask(VoicePeriod::thisWeek, false);
    EXPECT_EQ(rig.server.countFor(QStringLiteral("/v1/balance_transactions")), first + 1);
    ASSERT_TRUE(a.detail);
    EXPECT_TRUE(a.detail->startsWith(QStringLiteral("Updating\u2026 \u00b7 5 sales")))
        << a.detail->toStdString();
    ASSERT_TRUE(a.card.statValue());
    EXPECT_EQ(a.card.statValue()->value, QStringLiteral("$150"));
}

// Asked at launch: the sales ticker's first refresh starts right after the
// skill's own and overtakes it, which then ends without publishing. The
// wait follows the newest refresh (within its 1.5 s) instead of answering
// that revenue is still loading.
TEST(VoiceSkillsRevenue, ARefreshThatOvertakesTheSkillsOwnIsAwaited) {
    RevenueRig rig({SalesProvider::stripe});
    int served = 0;
    rig.server.route("GET", "/v1/balance_transactions", [&served](const QuorvelTest::HttpRequest&) {
        // The skill's fetch is answered at once, the ticker's a moment later.
        HttpReply reply = HttpReply::json(stripePage(kSales));
        if (served++ > 0) reply.delayMs = 30;
        return reply;
    });
    const VoiceAnswer a = rig.ask(VoicePeriod::thisWeek, false, [&rig] {
        // The ticker's refresh runs on by itself.
        (void)rig.stores.salesModel->refresh();
    });
    EXPECT_EQ(rig.server.countFor(QStringLiteral("/v1/balance_transactions")), 2);
    EXPECT_NE(a.text, QStringLiteral("Revenue is still loading."));
    ASSERT_TRUE(a.card.statValue());
    EXPECT_EQ(a.card.statValue()->value, QStringLiteral("$150"));
    ASSERT_TRUE(a.detail);
    EXPECT_TRUE(a.detail->startsWith(QStringLiteral("5 sales"))) << a.detail->toStdString();
}
