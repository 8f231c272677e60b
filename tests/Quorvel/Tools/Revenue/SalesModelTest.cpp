// The revenue store on virtual time with fake providers: parallel fetches
// merged, stale refreshes silent, failures shown per provider, notices once
// per sale, subscriptions at most every 30 minutes, disconnecting, the
// figures, the ticker and the closed notch's figure.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesTicker.h"
#include "QuorvelKit/Revenue/SalesParsers.h"

#include "tests/support/WaitFor.h"
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <deque>

using namespace Quorvel;
using namespace QuorvelKit;

namespace {

// What one fake provider does on its next fetches.
struct FakeProvider {
    std::vector<SalesEntry> entries;
    std::vector<SalesIssue> issues;
    std::vector<SubscriptionRecord> subscriptions;
    // Stays in force for each later fetch until a test resets it. It affects fakeFetch alone: the
    // issue list and the subscriptions still answer.
    std::optional<SalesFetchError> failure;
    // Fetches wait for this timer to fire while it is set.
    std::deque<std::shared_ptr<QTimer>> gates;
    // Holds back one subscription read only; the read that meets it takes it away.
    std::shared_ptr<QTimer> subscriptionGate;
    int fetches = 0;
    int subscriptionReads = 0;
};

// The call is counted before the gate, so a test can see that a fetch has started while it is
// still held. The failure and the entries are read after the gate, so they are those in place when
// it opens.
QCoro::Task<std::vector<SalesEntry>> fakeFetch(std::shared_ptr<FakeProvider> p) {
    ++p->fetches;
    if (!p->gates.empty()) {
        // The local copy keeps the timer alive during the wait, after the queue has let go of it.
        // Removing it from the queue lets an overlapping second fetch run straight through.
        auto gate = p->gates.front();
        p->gates.pop_front();
        co_await qCoro(gate.get(), &QTimer::timeout);
    }
    if (p->failure) throw *p->failure;
    co_return std::vector<SalesEntry>(p->entries); // a copy: the provider keeps its list
}

QCoro::Task<std::vector<SubscriptionRecord>> fakeSubscriptions(std::shared_ptr<FakeProvider> p) {
    ++p->subscriptionReads;
    // The exchange empties the field before the wait, so a later read does not wait on the same
    // timer.
    if (auto gate = std::exchange(p->subscriptionGate, nullptr)) co_await qCoro(gate.get(), &QTimer::timeout);
    co_return std::vector<SubscriptionRecord>(p->subscriptions);
}

QCoro::Task<std::vector<SalesIssue>> fakeIssues(std::shared_ptr<FakeProvider> p) {
    co_return std::vector<SalesIssue>(p->issues);
}

// Not started, so it stays closed until open(). It fires a single time and therefore releases just
// the fetch that is already waiting for it.
std::shared_ptr<QTimer> closedGate() {
    auto gate = std::make_shared<QTimer>();
    gate->setSingleShot(true);
    return gate;
}

// The timeout comes from the event loop, not from inside this call, so the waiting fetch resumes
// only when the test next waits. Open a gate after its fetch has begun: a timeout nobody awaits
// yet is lost, and that fetch would hang.
void open(const std::shared_ptr<QTimer>& gate) {
    gate->start(0);
}

class SalesModelTest : public ::testing::Test {
protected:
    // The clock is installed before the model exists, so the first time it reads is already the
    // virtual one. Starting at noon keeps sales of a few minutes ago on the same UTC day.
    void SetUp() override {
        clock = std::make_shared<VirtualClock>(Date::fromUnix(1'741'521'600)); // 2025-03-09 12:00 UTC
        Clock::install(clock);
        defaults = std::make_unique<UserDefaults>(folder.path() + "/defaults.json");
    }
    // The ticker was given the model, so it goes first; both are gone before the virtual clock is
    // taken away.
    void TearDown() override {
        ticker.reset();
        model.reset();
        Clock::install(nullptr);
    }

    // Builds the model over the fakes. It learns which providers are connected while it is being
    // built, so set the keys before calling this, or call keysChanged() on the model after
    // changing them. The services look at the fixture when they are called, so entries, failures
    // and gates can change at any time.
    SalesModel& make() {
        SalesModel::Services s;
        s.readKey = [this](SalesProvider p) {
            // Counts attempts, including those that find no key, so a test can show that an idle
            // ticker does not touch the keyring.
            ++keyReads;
            return keys.count(p) ? std::optional<QString>(keys[p]) : std::nullopt;
        };
        s.stripeSales = [this](QString, Date, CancelFlag) { return fakeFetch(stripe); };
        s.dodoPayments = [this](QString, Date, CancelFlag) { return fakeFetch(dodo); };
        s.dodoList = [this](QString, Date, CancelFlag) { return fakeIssues(dodo); };
        s.subscriptions = [this](SalesProvider p, QString, CancelFlag) {
            return fakeSubscriptions(p == SalesProvider::stripe ? stripe : dodo);
        };
        s.removeKey = [this](SalesProvider p) {
            keys.erase(p);
            return true;
        };
        // Only notes the provider, so a test can check that a disconnect asked for its other
        // stored data to be dropped.
        s.forget = [this](SalesProvider p) { forgotten.push_back(p); };
        model = std::make_unique<SalesModel>(*defaults, permissions, std::move(s));
        QObject::connect(model.get(), &SalesModel::saleNotice,
                         [this](const SaleEvent& e) { sales.push_back(e); });
        QObject::connect(model.get(), &SalesModel::issueNotice,
                         [this](const SalesIssue& i) { issues.push_back(i); });
        return *model;
    }

    // Runs the event loop until the refresh is done. The virtual clock does not move meanwhile, so
    // two calls in a row happen at the same moment.
    void refresh() { QCoro::waitFor(model->refresh()); }

    // The date is taken from the clock at the time of the call, so advancing the clock afterwards
    // makes the sale older. Amounts are in cents.
    SalesEntry sale(double secondsAgo, std::int64_t amount, const char* id, const char* currency = "USD") {
        return SalesEntry(clock->now().adding(-secondsAgo), currency, amount, true, std::string(id));
    }
    SalesIssue refund(const char* id, double secondsAgo) {
        return SalesIssue(id, "dodo", SalesIssue::Kind::refund, 500, "USD", clock->now().adding(-secondsAgo));
    }

    QTemporaryDir folder;
    std::shared_ptr<VirtualClock> clock;
    std::unique_ptr<UserDefaults> defaults;
    std::map<SalesProvider, QString> keys;
    int keyReads = 0;
    std::shared_ptr<FakeProvider> stripe = std::make_shared<FakeProvider>();
    std::shared_ptr<FakeProvider> dodo = std::make_shared<FakeProvider>();
    std::vector<SalesProvider> forgotten;
    std::vector<SaleEvent> sales;
    std::vector<SalesIssue> issues;
    // The model and the test see the same set: a refusal inserted here appears in refused() after
    // a refresh, and the model's emptying of it is visible here.
    SalesPermissions permissions;
    std::unique_ptr<SalesModel> model;
    std::unique_ptr<SalesTicker> ticker;
};

} // namespace

TEST_F(SalesModelTest, WithoutKeysARefreshEmptiesAndFetchesNothing) {
    auto& m = make();
    refresh();
    EXPECT_TRUE(m.connected().empty());
    EXPECT_TRUE(m.results().empty());
    EXPECT_FALSE(m.loading());
    // A refresh with nothing connected does not count as one: no time is recorded.
    EXPECT_FALSE(m.lastRefreshed());
    EXPECT_EQ(stripe->fetches + dodo->fetches + stripe->subscriptionReads, 0);
    EXPECT_FALSE(SalesTicker::closedFigureText(m, *defaults));
}

TEST_F(SalesModelTest, ProvidersRunTogetherAndAFailedOneShowsItsTextAndContributesNothing) {
    keys = {{SalesProvider::stripe, "sk"}, {SalesProvider::dodo, "dk"}};
    stripe->entries = {sale(60, 1000, "a"), sale(120, 2000, "b")};
    auto stripeGate = closedGate();
    auto dodoGate = closedGate();
    stripe->gates = {stripeGate};
    dodo->gates = {dodoGate};
    dodo->failure = SalesFetchError::http(502);
    auto& m = make();
    ASSERT_EQ(m.connected(), (std::vector{SalesProvider::stripe, SalesProvider::dodo}));
    // The refresh runs up to its first wait inside this call, so both fetches are counted below
    // before any event loop has turned.
    auto task = m.refresh();
    EXPECT_EQ(stripe->fetches, 1); // both asked before either answered
    EXPECT_EQ(dodo->fetches, 1);
    EXPECT_TRUE(m.loading());
    // Dodo fails first while Stripe is still held, so the failure must not end the refresh or lose
    // Stripe's answer.
    open(dodoGate);
    open(stripeGate);
    QCoro::waitFor(task);
    EXPECT_FALSE(m.loading());
    ASSERT_EQ(m.results().size(), 2u);
    EXPECT_EQ(m.results().at(SalesProvider::dodo).error, std::optional<QString>("Server answered 502"));
    EXPECT_FALSE(m.results().at(SalesProvider::stripe).error);
    EXPECT_EQ(m.entries(), stripe->entries);
    // Only a provider that answered gets its mark. The one that failed keeps both of its marks
    // unset, so its first look is still to come.
    EXPECT_TRUE(defaults->dateValue("sales.lastLook.stripe"));
    EXPECT_FALSE(defaults->dateValue("sales.lastLook.dodo"));
    EXPECT_FALSE(defaults->dateValue("sales.lastIssueLook.dodo"));
    EXPECT_EQ(m.historyFrom(), Date::fromUnix(1'738'368'000)); // 1 February: the start of last month
}

// One failed refresh keeps what the last good one read, beside the error;
// the next good one replaces both, and a disconnect takes the figures away.
TEST_F(SalesModelTest, AFailedRefreshKeepsTheLastGoodFiguresBesideItsError) {
    keys = {{SalesProvider::stripe, "sk"}, {SalesProvider::dodo, "dk"}};
    stripe->entries = {sale(60, 4400, "a")};
    dodo->entries = {sale(120, 900, "d")};
    dodo->issues = {refund("r1", 300)};
    auto& m = make();
    refresh();
    // 4400 from Stripe and 900 from Dodo.
    ASSERT_EQ(m.todayTotals().at("USD"), 5300);

    stripe->failure = SalesFetchError::http(503);
    dodo->failure = SalesFetchError::http(502);
    clock->advance(300);
    refresh();
    // Error and figures stand side by side in one result: the total below is still 5300, and
    // Dodo's refund is still listed.
    EXPECT_EQ(m.results().at(SalesProvider::stripe).error, std::optional<QString>("Server answered 503"));
    EXPECT_EQ(m.results().at(SalesProvider::dodo).error, std::optional<QString>("Server answered 502"));
    EXPECT_EQ(m.todayTotals().at("USD"), 5300);
    EXPECT_EQ(m.paidCount(1), 2);
    EXPECT_EQ(m.results().at(SalesProvider::dodo).issues.size(), 1u);
    EXPECT_TRUE(sales.empty()); // the kept figures are not news

    stripe->failure.reset();
    stripe->entries = {sale(60, 1000, "b")};
    clock->advance(300);
    refresh();
    EXPECT_FALSE(m.results().at(SalesProvider::stripe).error);
    EXPECT_EQ(m.todayTotals().at("USD"), 1900); // stripe's new figures, dodo's kept ones

    // The total falls from 1900 to 1000 at once, without a refresh.
    ASSERT_TRUE(m.disconnect(SalesProvider::dodo));
    EXPECT_EQ(m.todayTotals().at("USD"), 1000);
    // Dodo would answer again now, so its absence after the refresh comes from the disconnect and
    // not from a failed fetch.
    dodo->failure.reset();
    refresh();
    EXPECT_FALSE(m.results().count(SalesProvider::dodo));
    EXPECT_EQ(m.todayTotals().at("USD"), 1000);
}

TEST_F(SalesModelTest, RefusedPermissionsAreReportedAfterARefreshAndForgottenWhenKeysChange) {
    keys = {{SalesProvider::stripe, "rk"}};
    // Refusals recorded before (by a connection test or an earlier key)
    // and during the fetch are both the model's to report.
    permissions.insert(SalesPermissions::Scope::stripeProducts);
    auto& m = make();
    refresh();
    // The refusal was inserted before the model was built, and no fake reports one, so it can only
    // come from the set handed in.
    EXPECT_EQ(m.refused(), std::set{SalesPermissions::Scope::stripeProducts});
    permissions.insert(SalesPermissions::Scope::stripeCharges);
    clock->advance(60);
    refresh();
    EXPECT_EQ(m.refused(),
              (std::set{SalesPermissions::Scope::stripeCharges, SalesPermissions::Scope::stripeProducts}));

    // A new key is asked afresh: the set handed in is emptied.
    m.keysChanged();
    EXPECT_TRUE(permissions.copy().empty());
    refresh();
    // The fakes refuse nothing on their own, so once the set has been emptied a new refresh finds
    // nothing to report.
    EXPECT_TRUE(m.refused().empty());
    // Removing a provider does the same.
    permissions.insert(SalesPermissions::Scope::stripeSubscriptions);
    keys.clear();
    m.reloadConnected();
    EXPECT_TRUE(permissions.copy().empty());
}

TEST_F(SalesModelTest, OnlyTheNewestOfOverlappingRefreshesPublishes) {
    keys = {{SalesProvider::stripe, "sk"}};
    auto firstGate = closedGate();
    // One gate for two fetches: the first refresh is held, and the second finds the queue empty
    // and finishes ahead of it.
    stripe->gates = {firstGate};
    stripe->entries = {sale(60, 1000, "old")};
    auto& m = make();
    auto first = m.refresh();
    stripe->entries = {sale(30, 4200, "new")};
    int loadingChanges = 0;
    // Already true, because the first refresh is under way. Starting the second must not flip it,
    // so the only change counted is the one to false when the second publishes.
    bool wasLoading = m.loading();
    QObject::connect(&m, &SalesModel::changed, [&] {
        if (m.loading() != wasLoading) ++loadingChanges;
        wasLoading = m.loading();
    });
    refresh();
    EXPECT_EQ(m.entries().front().amount, 4200);
    const auto published = m.lastRefreshed();
    // Without this step a late publish by the first refresh would carry the same time and go
    // unnoticed in the comparison below.
    clock->advance(5);
    open(firstGate);
    QCoro::waitFor(first);
    EXPECT_EQ(m.entries().front().amount, 4200);
    EXPECT_EQ(m.lastRefreshed(), published);
    EXPECT_FALSE(m.loading());
    EXPECT_EQ(loadingChanges, 1);
    EXPECT_EQ(stripe->fetches, 2);
}

TEST_F(SalesModelTest, NoticesStayQuietOnFirstLookThenAnnounceEachNewSaleOnce) {
    keys = {{SalesProvider::stripe, "sk"}, {SalesProvider::dodo, "dk"}};
    // Ten minutes old and never seen before, yet it is not announced: the first look only records
    // where the news begins.
    stripe->entries = {sale(600, 1000, "a")};
    dodo->issues = {refund("r0", 600)};
    auto& m = make();
    refresh();
    EXPECT_TRUE(sales.empty());
    EXPECT_TRUE(issues.empty());
    EXPECT_TRUE(defaults->dateValue("sales.lastLook.stripe"));
    EXPECT_TRUE(defaults->dateValue("sales.lastIssueLook.dodo"));

    clock->advance(300);
    stripe->entries.push_back(sale(10, 4900, "b"));
    for (const char* id : {"r1", "r2", "r3", "r4", "r5"})
        dodo->issues.push_back(refund(id, 5));
    refresh();
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].provider, "stripe");
    EXPECT_EQ(sales[0].amount, 4900);
    // The notice carries the day's total with the new sale included: 1000 + 4900.
    EXPECT_EQ(sales[0].today, 5900);
    ASSERT_EQ(issues.size(), 3u); // five new refunds: the last three
    EXPECT_EQ(issues[0].id, "r3");
    EXPECT_EQ(issues[2].id, "r5");
    // The same lists at the same moment: nothing in them is new any more, so neither count grows.
    refresh();
    EXPECT_EQ(sales.size(), 1u);
    EXPECT_EQ(issues.size(), 3u);
    (void)m;
}

TEST_F(SalesModelTest, SubscriptionsAreReadAgainOnlyAfterThirtyMinutes) {
    keys = {{SalesProvider::stripe, "sk"}};
    stripe->subscriptions = {SubscriptionRecord("sub_1", "stripe", SubscriptionRecord::Status::active, 900,
                                                "usd", SubscriptionRecord::Interval::month, 1, "Pro",
                                                Date::fromUnix(1.7e9))};
    auto& m = make();
    refresh();
    EXPECT_EQ(stripe->subscriptionReads, 1);
    ASSERT_TRUE(m.subscriptionSummary());
    EXPECT_EQ(m.subscriptionSummary()->mrr, 900);
    // Exactly thirty minutes is not enough; the read is due only one second later, at 1801.
    clock->advance(1800);
    refresh();
    EXPECT_EQ(stripe->subscriptionReads, 1);
    clock->advance(1);
    refresh();
    EXPECT_EQ(stripe->subscriptionReads, 2);
    // New keys make the next read due at once, although no time has passed since the last one.
    m.keysChanged();
    refresh();
    EXPECT_EQ(stripe->subscriptionReads, 3);
}

TEST_F(SalesModelTest, DisconnectingDropsEverythingDerivedAndWorkInFlightStaysSilent) {
    keys = {{SalesProvider::stripe, "sk"}, {SalesProvider::dodo, "dk"}};
    stripe->entries = {sale(60, 1000, "s")};
    dodo->entries = {sale(60, 2500, "d")};
    dodo->subscriptions = {SubscriptionRecord("sub_d", "dodo", SubscriptionRecord::Status::active, 1200,
                                              "usd", SubscriptionRecord::Interval::month, 1, "Pro",
                                              Date::fromUnix(1.7e9))};
    // Shows the subscription figure on the closed notch, so the text depends on data that the
    // disconnect must take away: 1200 cents a month gives $12.
    defaults->set("sales.closedShows", "mrr");
    auto& m = make();
    refresh();
    ASSERT_EQ(m.entries().size(), 2u);
    EXPECT_EQ(SalesTicker::closedFigureText(m, *defaults), std::optional<QString>("$12"));

    // A refresh and a subscription read are on their way when Dodo Payments goes.
    auto gate = closedGate();
    auto subscriptionGate = closedGate();
    dodo->gates = {gate};
    dodo->subscriptionGate = subscriptionGate;
    // Just past the thirty minutes, so this refresh has a subscription read due as well as the
    // sales.
    clock->advance(1801);
    auto running = m.refresh();
    ASSERT_TRUE(m.disconnect(SalesProvider::dodo));
    EXPECT_EQ(m.connected(), std::vector{SalesProvider::stripe});
    EXPECT_EQ(forgotten, std::vector{SalesProvider::dodo});
    ASSERT_EQ(m.entries().size(), 1u);
    EXPECT_EQ(m.entries()[0].amount, 1000);
    EXPECT_FALSE(m.results().count(SalesProvider::dodo));
    EXPECT_TRUE(m.subscriptions().empty());
    EXPECT_FALSE(m.subscriptionSummary());
    // The disconnect itself ends the loading state, while the refresh it overtook is still waiting
    // at its gate.
    EXPECT_FALSE(m.loading());
    // Now the late answers arrive. They still hold Dodo's sale and subscription, and neither may
    // come back into the model.
    open(gate);
    open(subscriptionGate);
    QCoro::waitFor(running);
    EXPECT_EQ(m.entries().size(), 1u);
    EXPECT_TRUE(m.subscriptions().empty());

    ASSERT_TRUE(m.disconnect(SalesProvider::stripe));
    EXPECT_TRUE(m.entries().empty());
    EXPECT_FALSE(SalesTicker::closedFigureText(m, *defaults));
}

TEST_F(SalesModelTest, FiguresOfTheHomeCardAndTheRevenueTool) {
    keys = {{SalesProvider::stripe, "sk"}, {SalesProvider::dodo, "dk"}};
    // The third sale, 40 days back, lies outside the longest span of 30 days and must not be
    // counted.
    stripe->entries = {sale(60, 1000, "s1"), sale(86400 * 3, 700, "s2"), sale(86400 * 40, 9, "old")};
    dodo->entries = {sale(60, 2500, "d1"), SalesEntry(clock->now(), "USD", -300, false, std::string("rf"))};
    auto& m = make();
    // Before any refresh the list already has its full length, one zero for each day.
    EXPECT_EQ(m.dailyTotals(7), std::vector<double>(7, 0.0));
    refresh();
    // Refunds are taken off the day's total: 1000 + 2500 − 300. They do not count as paid, so the
    // number of sales stays 2.
    EXPECT_EQ(m.todayTotals().at("USD"), 3200);
    // A span of zero days is raised to one, so it gives today's count.
    EXPECT_EQ(m.paidCount(0), 2);
    EXPECT_EQ(m.paidCount(1), 2);
    EXPECT_EQ(m.paidCount(90), 3); // clamped to 30 days
    const auto days = m.dailyTotals(7);
    ASSERT_EQ(days.size(), 7u);
    EXPECT_DOUBLE_EQ(days.back(), 32.0);
    // The oldest day comes first and today is index 6, so three days ago is index 3. Values are in
    // dollars: 700 cents become 7.
    EXPECT_DOUBLE_EQ(days[3], 7.0);
    // The refund is newer than both sales and would head this list if it were not left out.
    const auto recent = m.recentSales(2);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].first, SalesProvider::stripe); // same second: Stripe first
    EXPECT_EQ(recent[1].first, SalesProvider::dodo);
    EXPECT_TRUE(m.recentSales(-1).empty());
}

TEST_F(SalesModelTest, ClosedFigureFollowsTheChosenFigure) {
    keys = {{SalesProvider::stripe, "sk"}};
    auto& m = make();
    EXPECT_FALSE(SalesTicker::closedFigureText(m, *defaults)); // connected, nothing published yet
    // The euro sale is larger and more recent, yet the figures below are in dollars. The last sale
    // is from yesterday, so it counts for the month but not for today.
    stripe->entries = {sale(60, 900, "e", "EUR"), sale(120, 150, "u", "USD"), sale(86400, 122400, "m")};
    refresh();
    struct Case {
        const char* shows;
        std::optional<double> goal;
        const char* text;
    };
    // Today is 150 cents, rounded to $2. The month is 150 + 122400 = 122550 cents, rounded to
    // $1,226; against a goal of 1000 that is 122.55, shown as 123%. An unknown choice, or mrr
    // without subscriptions, falls back to today, and a goal of zero falls back to the month.
    for (const Case& c : {Case{"today", {}, "$2"}, Case{"nonsense", {}, "$2"}, Case{"month", {}, "$1,226"},
                          Case{"goal", 1000, "123%"}, Case{"goal", 0.004, "0%"}, Case{"goal", 0, "$1,226"},
                          Case{"goal", 1e300, "0%"}, Case{"mrr", {}, "$2"}}) {
        defaults->set("sales.closedShows", c.shows);
        // A goal stays set for the cases after it, so the mrr case runs with 1e300 still in place.
        if (c.goal) defaults->set("sales.goal", *c.goal);
        EXPECT_EQ(SalesTicker::closedFigureText(m, *defaults), std::optional<QString>(c.text)) << c.shows;
    }
    stripe->entries.clear();
    refresh();
    defaults->set("sales.closedShows", "today");
    // Published but without sales gives $0, unlike the state before the first refresh, which gives
    // no text at all.
    EXPECT_EQ(SalesTicker::closedFigureText(m, *defaults), std::optional<QString>("$0"));
}

TEST_F(SalesModelTest, TickerRefreshesEveryFiveMinutesWithOneTimer) {
    keys = {{SalesProvider::stripe, "sk"}};
    auto& m = make();
    int ended = 0;
    QObject::connect(&m, &SalesModel::refreshEnded, [&] { ++ended; });
    ticker = std::make_unique<SalesTicker>(m, *defaults);
    ticker->startTicker();
    // Each start refreshes at once, which makes two fetches, but the second start must not leave a
    // second timer behind.
    ticker->startTicker();
    ASSERT_TRUE(QuorvelTest::waitFor([&] { return ended == 2; }));
    EXPECT_EQ(stripe->fetches, 2);
    clock->advance(300);
    ASSERT_TRUE(QuorvelTest::waitFor([&] { return ended == 3; }));
    // A second timer would have fetched as well, and the count would be 4.
    EXPECT_EQ(stripe->fetches, 3); // one timer, not two
    EXPECT_TRUE(ticker->running());
    // The key went from the keyring behind the app's back: the next round
    // finds nothing connected and the timer stops with it.
    keys.clear();
    clock->advance(300);
    ASSERT_TRUE(QuorvelTest::waitFor([&] { return ended == 4; }));
    // The round still ran and ended, but it found no key and so fetched nothing.
    EXPECT_EQ(stripe->fetches, 3);
    EXPECT_FALSE(ticker->running());
}

TEST_F(SalesModelTest, TickerRunsOnlyWhileAProviderIsConnected) {
    auto& m = make();
    int ended = 0;
    QObject::connect(&m, &SalesModel::refreshEnded, [&] { ++ended; });
    ticker = std::make_unique<SalesTicker>(m, *defaults);
    ticker->startTicker();
    EXPECT_FALSE(ticker->running()) << "nothing connected at launch: no timer";
    // Building the model has already read the keys, so the checks compare with this count and not
    // with zero.
    const int readsAtLaunch = keyReads;
    clock->advance(3 * 300);
    ticker->refreshIfConnected(); // a timer round, had one been running
    EXPECT_EQ(keyReads, readsAtLaunch) << "no key is read while none is connected";

    // A key saved on the settings page: the model reloads, the timer starts.
    keys = {{SalesProvider::dodo, "dk"}};
    m.keysChanged();
    // startTicker() is not called again: the ticker follows the model's change by itself.
    EXPECT_TRUE(ticker->running());
    clock->advance(300);
    ASSERT_TRUE(QuorvelTest::waitFor([&] { return dodo->fetches == 1 && ended >= 1; }));
    // That was the first refresh to end: the rounds before the key started none.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(stripe->fetches, 0);

    // A second provider does not add a second timer.
    keys[SalesProvider::stripe] = "sk";
    m.keysChanged();
    clock->advance(300);
    ASSERT_TRUE(QuorvelTest::waitFor([&] { return ended == 2; }));
    // One more round for Dodo and the first for Stripe, both within the same refresh.
    EXPECT_EQ(dodo->fetches, 2);
    EXPECT_EQ(stripe->fetches, 1);

    // Removing one keeps it going; removing the last stops it.
    ASSERT_TRUE(m.disconnect(SalesProvider::stripe));
    EXPECT_TRUE(ticker->running());
    ASSERT_TRUE(m.disconnect(SalesProvider::dodo));
    EXPECT_FALSE(ticker->running());
    // The disconnects may have read keys themselves, so the count starts afresh here. Two more
    // periods must then pass without a read, a fetch or a finished refresh.
    const int readsAfter = keyReads;
    clock->advance(2 * 300);
    EXPECT_EQ(keyReads, readsAfter);
    EXPECT_EQ(dodo->fetches, 2);
    EXPECT_EQ(ended, 2);
}
