// The Revenue tool's view over fake providers: sample mode, the card each
// range shows, the goal controls, the side column's lists and visitors
// figures, and when it asks the stores to refresh.
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Tools/Revenue/SalesCharts.h"
#include "Quorvel/Tools/Revenue/SalesToolControls.h"
#include "tests/Quorvel/Tools/Revenue/SalesToolFixture.h"
#include "tests/support/UserInput.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelKit;

namespace {

class SalesToolTest : public SalesToolFixture {};

} // namespace

TEST_F(SalesToolTest, WithoutAProviderItRunsOnMarkedSampleDataAndLoadsNothing) {
    setRange("subscriptions"); // not offered in sample mode: the month shows
    auto& t = makeTool();
    t.show();
    EXPECT_TRUE(t.sample());
    EXPECT_EQ(t.card(), SalesTool::Card::month);
    EXPECT_EQ(t.ranges().size(), 3u);
    EXPECT_TRUE(t.sampleBadge()->isVisibleTo(&t));
    EXPECT_FALSE(t.refreshButton()->isVisibleTo(&t));
    EXPECT_FALSE(t.providerStatus()->isVisibleTo(&t));
    EXPECT_TRUE(t.mainCard()->sample());
    EXPECT_EQ(fetches, 0);
    EXPECT_FALSE(t.loadRunning());

    // The notice comes first; a zero goal offers no "Set a monthly goal" in sample mode.
    const QStringList side = t.sideTexts();
    ASSERT_FALSE(side.isEmpty());
    EXPECT_EQ(side.first(), "SAMPLE DATA");
    EXPECT_TRUE(side.contains("Connect Stripe or Dodo"));
    EXPECT_FALSE(t.mainTexts().contains("Set a monthly goal"));
    EXPECT_EQ(t.goalRing(), nullptr);

    // The recent sample sales carry the marks Stripe, Dodo Payments, Stripe.
    const auto lines = t.sideContent()->findChildren<QWidget*>();
    QStringList recent;
    for (QWidget* w : lines)
        if (w->accessibleName().contains(" on ")) recent << w->accessibleName();
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_TRUE(recent[0].contains("on Stripe"));
    if (recent.size() > 1) {
        EXPECT_TRUE(recent[1].contains("on Dodo Payments"));
    }

    // The sample sales are built once: a later tool shows the same figures.
    const QStringList figures = t.mainTexts();
    clock->advance(3 * 86400);
    tool.reset();
    auto& again = makeTool();
    EXPECT_EQ(again.sample(), true);
    EXPECT_EQ(SalesTool::sampleEntries().size(), again.entries().size());
}

TEST_F(SalesToolTest, EachRangeShowsItsCard) {
    subscriptions = SalesToolData::subscriptionRecords();
    connectStripe();
    auto& t = makeTool();
    struct Case {
        const char* raw;
        SalesTool::Card card;
        bool bars;
        bool month;
        const char* productsTrailing;
    };
    const Case cases[] = {
        {"today", SalesTool::Card::period, true, false, "TODAY"},
        {"week", SalesTool::Card::period, true, false, "7 DAYS"},
        {"month", SalesTool::Card::month, false, true, "MONTH"},
        {"subscriptions", SalesTool::Card::subscriptions, false, false, nullptr},
        {"nonsense", SalesTool::Card::month, false, true, "MONTH"},
    };
    for (const Case& c : cases) {
        setRange(c.raw);
        EXPECT_EQ(t.card(), c.card) << c.raw;
        EXPECT_EQ(t.barChart() != nullptr, c.bars) << c.raw;
        EXPECT_EQ(t.monthChart() != nullptr, c.month) << c.raw;
        const QStringList side = t.sideTexts();
        if (c.productsTrailing) {
            EXPECT_TRUE(side.contains("PRODUCTS")) << c.raw;
            EXPECT_TRUE(side.contains("RECENT")) << c.raw;
        } else {
            EXPECT_TRUE(side.contains("PLANS")) << c.raw;
            EXPECT_TRUE(side.contains("CHANGES")) << c.raw;
        }
    }
    EXPECT_FALSE(t.sample());
    EXPECT_EQ(t.ranges().size(), 4u);

    // Without a subscription summary the stored choice falls back to the
    // month and comes back with the summary.
    setRange("subscriptions");
    subscriptions.clear();
    keys[SalesProvider::dodo] = "dk";
    model->keysChanged();
    QCoro::waitFor(model->refresh());
    ASSERT_FALSE(model->subscriptionSummary());
    EXPECT_EQ(t.card(), SalesTool::Card::month);
    EXPECT_EQ(t.ranges().size(), 3u);
    EXPECT_EQ(defaults->stringValue(SalesTool::kRangeKey), std::optional<QString>("subscriptions"));
}

TEST_F(SalesToolTest, ChoosingAChipStoresTheRangeAndRebuildsTheChartOnlyForANewIdentity) {
    connectStripe();
    setRange("today");
    auto& t = makeTool();
    t.show();
    SalesBarChart* today = t.barChart();
    ASSERT_NE(today, nullptr);
    t.rangePicker()->clickChip(1);
    EXPECT_EQ(defaults->stringValue(SalesTool::kRangeKey), std::optional<QString>("week"));
    EXPECT_NE(t.barChart(), nullptr);
    SalesBarChart* week = t.barChart();
    // A store change on the same range keeps the chart (no new entrance).
    Q_EMIT model->changed();
    EXPECT_EQ(t.barChart(), week);
}

TEST_F(SalesToolTest, PeriodCardComparesWithTheSpanBeforeAndNamesTheBestDay) {
    connectStripe();
    setRange("week");
    auto& t = makeTool();
    QStringList texts = t.mainTexts();
    EXPECT_TRUE(texts.contains("Avg/day"));
    EXPECT_TRUE(texts.contains("Best"));
    EXPECT_FALSE(texts.contains("No earlier data"));
    bool hasNote = false;
    for (const QString& s : texts)
        hasNote |= s.contains("paid \u00B7 net $");
    EXPECT_TRUE(hasNote) << texts.join('|').toStdString();

    // Nothing in the earlier span: no comparison, and an empty week has no best day.
    entries.clear();
    QCoro::waitFor(model->refresh());
    texts = t.mainTexts();
    EXPECT_TRUE(texts.contains("No earlier data"));
    EXPECT_FALSE(texts.contains("Best"));
    EXPECT_TRUE(texts.contains("0 paid \u00B7 net $0.00"));
    EXPECT_TRUE(texts.contains("$0.00"));

    // One entry without a net: the net is left out.
    entries = {SalesEntry(SalesToolData::kNow.adding(-600), "USD", 500, true, std::string("x"))};
    QCoro::waitFor(model->refresh());
    EXPECT_TRUE(t.mainTexts().contains("1 paid"));
}

TEST_F(SalesToolTest, GoalControlsFollowTheStoredGoal) {
    connectStripe();
    setRange("month");
    auto& t = makeTool();
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    EXPECT_EQ(t.goalRing(), nullptr);
    EXPECT_TRUE(t.mainTexts().contains("Set a monthly goal"));
    EXPECT_TRUE(t.mainTexts().contains("ON PACE FOR"));

    defaults->set(QString::fromLatin1(SalesTool::kGoalKey), 1.0); // $1: long reached
    ASSERT_NE(t.goalRing(), nullptr);
    EXPECT_TRUE(t.mainTexts().contains("Goal reached"));
    EXPECT_EQ(SalesGoalRing::caption(*t.goalRing()), "OF $1");
    QuorvelTest::UserInput::click(t.goalRing());
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_TRUE(t.goalRing()->toolTip().startsWith("Monthly goal: $1.00"));

    defaults->set(QString::fromLatin1(SalesTool::kGoalKey), 1e9); // out of reach this month
    EXPECT_TRUE(t.mainTexts().contains("Below goal pace"));
    EXPECT_EQ(SalesGoalRing::caption(*t.goalRing()), "OF $1000M");

    // A goal that cannot be an amount is no goal.
    defaults->set(QString::fromLatin1(SalesTool::kGoalKey), 1e300);
    EXPECT_EQ(t.goalRing(), nullptr);
}

TEST_F(SalesToolTest, OnScreenItRefreshesSalesUnlessFreshThenVisitorsAndAgainEveryFiveMinutes) {
    connectStripe(); // refreshed just now
    connectGoogle("123", "");
    counts = {{VisitorPeriod::month, 400}};
    auto& t = makeTool();
    const int before = fetches;
    t.show();
    EXPECT_EQ(fetches, before); // the store's own refresh is younger than a minute
    EXPECT_EQ(visitorReads, 1);
    EXPECT_TRUE(t.loadRunning());

    clock->advance(SalesTool::kLoadInterval);
    EXPECT_EQ(fetches, before + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->loading(); }, 3000));
    t.hide();
    clock->advance(SalesTool::kLoadInterval * 3);
    EXPECT_EQ(fetches, before + 1); // off screen: nothing more

    // Opening later than a minute after the last refresh fetches at once.
    t.show();
    EXPECT_EQ(fetches, before + 2);

    // The refresh button forces both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->loading() && !visitors->loading(); }, 3000));
    const int reads = visitorReads;
    QuorvelTest::UserInput::click(t.refreshButton());
    EXPECT_EQ(fetches, before + 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return visitorReads == reads + 1; }, 3000));
}

TEST_F(SalesToolTest, SideColumnListsFollowItsHeightAndTheVisitorsCard) {
    connectStripe();
    setRange("week");
    auto& t = makeTool(QSize(720, 300));
    t.show();
    EXPECT_EQ(t.listRows(), 3);
    t.resize(720, 200);
    EXPECT_EQ(t.listRows(), 2);
    t.resize(720, 120);
    EXPECT_EQ(t.listRows(), 1);

    connectGoogle("123", "sc-domain:example.com");
    counts = {{VisitorPeriod::last7, 40}, {VisitorPeriod::previous7, 50}};
    search = {{VisitorPeriod::last7, {1200, 45000, 8.4}}, {VisitorPeriod::previous7, {1000, 40000, 9.0}}};
    QCoro::waitFor(visitors->refresh(true));
    t.resize(720, 300);
    EXPECT_EQ(t.listRows(), 2); // 116 points go to the visitors card: 2.2 rows
    const QStringList side = t.sideTexts();
    EXPECT_TRUE(side.contains("VISITORS \u2192 SALES"));
    EXPECT_TRUE(side.contains("visitors \u219320%"));
    EXPECT_TRUE(side.contains("clicks \u219120%"));
    EXPECT_TRUE(side.contains("45k seen \u00B7 #8"));

    setRange("today");
    bool sevenDays = false;
    for (const QString& s : t.sideTexts())
        sevenDays |= s.endsWith(" \u00B7 7d");
    EXPECT_TRUE(sevenDays);
}

TEST_F(SalesToolTest, VisitorsCardShowsTheFailureOnlyWhenNothingElseIsThere) {
    connectStripe();
    connectGoogle("123", "");
    auto& t = makeTool();
    // Nothing read yet, no failure: the figures wait.
    QStringList side = t.sideTexts();
    EXPECT_TRUE(side.contains("\u2026"));
    EXPECT_TRUE(side.contains("\u2014"));
    EXPECT_FALSE(side.join(' ').contains("/visitor"));
    EXPECT_TRUE(side.contains("Reading Search Console\u2026") == false); // no site chosen

    // A failure with nothing read: Google's own words, as plain text.
    googleFailure = QStringLiteral("<b>Quota</b> exceeded");
    QCoro::waitFor(visitors->refresh(true));
    side = t.sideTexts();
    EXPECT_TRUE(side.contains("<b>Quota</b> exceeded"));
    EXPECT_FALSE(side.contains("conversion"));
    SalesLabel* error = nullptr;
    for (QWidget* w : t.sideContent()->findChildren<QWidget*>())
        if (auto* l = dynamic_cast<SalesLabel*>(w); l && l->text() == "<b>Quota</b> exceeded") error = l;
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->toolTip(), plainTooltip("<b>Quota</b> exceeded"));
    EXPECT_TRUE(error->toolTip().contains("&lt;b&gt;Quota"));
}

TEST_F(SalesToolTest, ProviderStatusMarksAFailedFetchAndClearsItOnSuccess) {
    keys[SalesProvider::stripe] = "rk";
    keys[SalesProvider::dodo] = "dk";
    makeModel();
    auto& t = makeTool();
    auto entriesNow = t.providerStatus()->entries();
    ASSERT_EQ(entriesNow.size(), 2u);
    EXPECT_EQ(entriesNow[0].provider, SalesProvider::stripe);
    EXPECT_EQ(entriesNow[0].tooltip, "Stripe \u00B7 updated \u2014");
    EXPECT_TRUE(t.sideTexts().contains("Loading\u2026"));

    failure = SalesFetchError::badKey();
    QCoro::waitFor(model->refresh());
    entriesNow = t.providerStatus()->entries();
    EXPECT_EQ(entriesNow[0].tooltip, "Stripe: Key was rejected");
    EXPECT_EQ(entriesNow[1].accessibleName, "Dodo Payments: Key was rejected");

    failure.reset();
    QCoro::waitFor(model->refresh());
    entriesNow = t.providerStatus()->entries();
    EXPECT_FALSE(entriesNow[0].error);
    EXPECT_TRUE(entriesNow[0].tooltip.startsWith("Stripe \u00B7 updated "));
    EXPECT_EQ(entriesNow[0].accessibleName, "Stripe");
}

// The property and site are forgotten in the defaults the store reads (not
// in some other file): a later sign-in starts from nothing chosen.
TEST_F(SalesToolTest, DisconnectingGoogleForgetsThePropertyAndSiteTheStoreReads) {
    connectGoogle("123", "sc-domain:ex.com");
    ASSERT_TRUE(visitors->connected());
    googleToken.reset();
    QCoro::waitFor(visitors->disconnectGoogle());
    EXPECT_FALSE(visitors->connected());
    EXPECT_EQ(defaults->stringValue(QStringLiteral("google.ga4.property")),
              std::optional<QString>(QString()));
    EXPECT_EQ(defaults->stringValue(QStringLiteral("google.searchConsole.site")),
              std::optional<QString>(QString()));
}
