// The road of a sale inside the running application's parts: a provider
// gains a sale, the ticker's refresh finds it, the alert centre queues the
// sale card, the closed notch's revenue ear shows the new figure and Home's
// revenue card today's amount. Also pictures of the card in every look.
#include "Quorvel/App/RevenueWiring.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Features/SettingsWindow/RevenueAlertsLink.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UrlIntake.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Tools/Home/HomeModule.h"
#include "Quorvel/Tools/Home/HomeTool.h"
#include "Quorvel/Tools/Revenue/RevenueCard.h"
#include "Quorvel/Tools/Revenue/RevenueModule.h"
#include "Quorvel/Tools/Revenue/GoogleAPI.h"
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "Quorvel/Tools/Revenue/SalesTicker.h"
#include "Quorvel/Tools/Revenue/SalesTool.h"
#include "Quorvel/Tools/Revenue/VisitorsModel.h"
#include "tests/support/FakeNotchPlatform.h"
#include "tests/support/NotchTestStores.h"
#include "tests/support/Tour.h"
#include "tests/support/MotionFixture.h"

#include <QDir>
#include <QImage>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelKit;

namespace {

struct Provider {
    std::vector<SalesEntry> entries;
};

// Takes the shared pointer by value, so the coroutine's frame keeps the provider alive for as long
// as the task exists. The result is a copy of the entries, so a sale pushed afterwards can't alter
// a list already handed to the model.
QCoro::Task<std::vector<SalesEntry>> fetched(std::shared_ptr<Provider> p) {
    co_return std::vector<SalesEntry>(p->entries);
}

QCoro::Task<std::vector<SubscriptionRecord>> noSubscriptions() {
    co_return std::vector<SubscriptionRecord>{};
}

class RevenueWiringTest : public MotionFixture {
protected:
    // Builds the parts from the model outwards: the ticker, the alerts and the tool modules are
    // handed references to objects that must exist by then. The virtual clock goes in first so
    // that everything built later reads the same time.
    void SetUp() override {
        MotionFixture::SetUp();
        clock = std::make_shared<VirtualClock>(Date::fromUnix(1'741'521'600)); // 2025-03-09 12:00 UTC
        Clock::install(clock);
        controller = std::make_unique<NotchController>(std::make_unique<FakePlatform>(), notchStores());

        SalesModel::Services s;
        // Stripe alone has a key, so it alone counts as connected and the fake needs no sales
        // function for another provider.
        s.readKey = [](SalesProvider p) {
            return p == SalesProvider::stripe ? std::optional<QString>("rk") : std::nullopt;
        };
        // Counts a fetch when it is asked for, not when it ends. The key and the start date are
        // ignored: each call answers with the whole list, older days included, and the model has
        // to pick out today's sales. The lambda is no coroutine itself; it passes the provider on
        // as an argument, so the task doesn't depend on the captures.
        s.stripeSales = [this](QString, Date, CancelFlag) {
            ++fetches;
            return fetched(stripe);
        };
        s.subscriptions = [](SalesProvider, QString, CancelFlag) { return noSubscriptions(); };
        model = std::make_unique<SalesModel>(notchStores.defaults, permissions, std::move(s));
        ticker = std::make_unique<SalesTicker>(*model, notchStores.defaults);
        visitors = std::make_unique<VisitorsModel>(notchStores.defaults, VisitorsModel::Services{});

        AgentAlerts::Actions a;
        // The panel always reports itself closed, and sounds are written down by id instead of
        // played.
        a.panelOpen = [] { return false; };
        a.play = [this](const std::string& id) { sounds.push_back(id); };
        alerts = std::make_unique<AgentAlerts>(notchStores.defaults, std::move(a));
        connectRevenueAlerts(*model, *alerts);

        ToolRegistry& registry = notchStores.tools;
        registry.add(homeModule(notchStores.settings, *controller, registry));
        registry.add(revenueModule(
            *model, *ticker, [this]() -> VisitorsModel& { return *visitors; }, signIn, notchStores.defaults,
            urls, [this] { ++settingsOpened; }));
        // Comes after both modules are added, so that the revenue module is there to feed the
        // closed notch's ear.
        registry.feedEars(notchStores.ears);
    }
    // Goes from the users to the used: the Home view and the alerts, then the ticker, which was
    // built on a reference to the model, and only then the model. The virtual clock stays
    // installed until all of them are gone.
    void TearDown() override {
        home.reset();
        alerts.reset();
        ticker.reset();
        visitors.reset();
        model.reset();
        controller.reset();
        Clock::install(nullptr);
        MotionFixture::TearDown();
    }

    // One refresh, run to its end. The spy is set up before the refresh starts, so a refresh that
    // ends at once is still counted; waiting without the check would then hang on a second signal
    // until the timeout. A failed assertion here leaves only this helper, and the calling test
    // runs on with the failure recorded.
    void tick() {
        QSignalSpy ended(model.get(), &SalesModel::refreshEnded);
        ticker->refreshIfConnected();
        if (ended.isEmpty()) {
            ASSERT_TRUE(ended.wait(2000));
        }
    }

    // `secondsAgo` counts back from the virtual clock at the moment of the call, so advance the
    // clock first if the sale should be recent afterwards. `amount` is in the currency's smallest
    // unit: 4900 is $49.00 in USD, but 500 in JPY is ¥500.
    SalesEntry sale(double secondsAgo, std::int64_t amount, const char* id, const char* currency = "USD") {
        return SalesEntry(clock->now().adding(-secondsAgo), currency, amount, true, std::string(id));
    }

    // Makes revenue the only widget, so `cards()[0]` is the revenue card. The view is made without
    // a parent and `home` owns it. If `home` still holds a view, the new one is built before the
    // old one is destroyed.
    void showHome() {
        notchStores.settings.setHomeWidgets({HomeWidget::revenue});
        home.reset(dynamic_cast<HomeTool*>(notchStores.tools.makeView(ToolID::home, nullptr)));
        ASSERT_NE(home, nullptr);
        home->resize(754, 300);
        home->show();
    }

    std::shared_ptr<VirtualClock> clock;
    NotchTestStores notchStores;
    std::unique_ptr<NotchController> controller;
    std::shared_ptr<Provider> stripe = std::make_shared<Provider>();
    SalesPermissions permissions;
    std::unique_ptr<SalesModel> model;
    std::unique_ptr<SalesTicker> ticker;
    UrlIntake urls;
    std::unique_ptr<VisitorsModel> visitors;
    // Must stay declared before `signIn`, which is constructed from it; members are initialised in
    // the order of their declaration.
    GoogleAPI::TokenCache tokens;
    GoogleSignIn signIn{tokens};
    int settingsOpened = 0;
    int fetches = 0;
    std::unique_ptr<AgentAlerts> alerts;
    std::unique_ptr<HomeTool> home;
    std::vector<std::string> sounds;
};

} // namespace

TEST_F(RevenueWiringTest, ANewSaleReachesTheCardTheEarAndHome) {
    stripe->entries = {sale(3600, 1000, "first")};
    ClosedEarFeeds& feeds = notchStores.ears;
    EXPECT_FALSE(feeds.currentRevenue()); // connected, nothing fetched yet
    showHome();
    auto* card = home->cards()[0]->findChild<RevenueCard*>();
    ASSERT_NE(card, nullptr);
    tick(); // (Home's card already asked for one refresh) the first look stays quiet
    EXPECT_FALSE(alerts->current());
    EXPECT_EQ(feeds.currentRevenue(), std::optional<QString>("$10"));

    QSignalSpy earChanged(&feeds, &ClosedEarFeeds::revenueChanged);
    clock->advance(300);
    // The clock has moved 300 s, so this sale is dated 12:04:40 UTC. Today's total becomes 1000 +
    // 4900 = 5900 cents, which the ear writes as $59 and Home's card as $59.00.
    stripe->entries.push_back(sale(20, 4900, "second"));
    tick();
    ASSERT_TRUE(alerts->current());
    const SaleEvent* shown = alerts->current()->sale();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->amount, 4900);
    EXPECT_EQ(shown->today, 5900);
    EXPECT_EQ(sounds, std::vector<std::string>{AgentAlerts::kSaleSound});
    EXPECT_GT(earChanged.count(), 0);
    EXPECT_EQ(feeds.currentRevenue(), std::optional<QString>("$59"));
    EXPECT_EQ(card->shown().figure, "$59.00");
    EXPECT_EQ(card->shown().caption, "2 paid today");
}

// Money reads the same on Home as on the ear and the sale card, whatever
// the user's locale: written out here, not by the code under test.
TEST_F(RevenueWiringTest, HomesCardWordsMoneyTheSameInEveryLocale) {
    // 4400 + 123456 = 127856 cents, large enough to need both a thousands separator and decimals,
    // the two marks locales disagree on.
    stripe->entries = {sale(3600, 4400, "a"), sale(60, 123'456, "b")};
    tick();
    // A default-constructed QLocale takes the current default, which is put back after the loop.
    // The check inside the loop is an EXPECT, so a wrong figure can't skip that step.
    const QLocale before;
    for (const char* locale : {"C", "de_DE", "fr_FR", "hi_IN", "en_US"}) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        EXPECT_EQ(RevenueCard::texts(*model).figure, "$1,278.56");
    }
    QLocale::setDefault(before);
    // Each currency keeps its own digits and sign.
    stripe->entries = {sale(60, 500, "yen", "JPY")};
    clock->advance(120);
    tick();
    EXPECT_EQ(RevenueCard::texts(*model).figure, "¥500");
}

// The closed figure reads what it shows, and the goal, from the settings:
// a new choice shows at once, not at the next refresh.
TEST_F(RevenueWiringTest, TheClosedFigureFollowsItsSettingsAtOnce) {
    stripe->entries = {sale(3600, 1000, "first")};
    tick();
    ClosedEarFeeds& feeds = notchStores.ears;
    ASSERT_EQ(feeds.currentRevenue(), std::optional<QString>("$10"));
    QSignalSpy earChanged(&feeds, &ClosedEarFeeds::revenueChanged);
    const int fetched = fetches;
    notchStores.defaults.set(QStringLiteral("sales.closedShows"), QStringLiteral("goal"));
    // The goal is in whole dollars while sales are in cents: $10 of $40 is 25%, and $10 of the
    // later $20 is 50%.
    notchStores.defaults.set(QStringLiteral("sales.goal"), 40.0);
    // At least one signal for each of the two settings; more would be harmless, so the count is a
    // lower bound.
    EXPECT_GE(earChanged.count(), 2);
    EXPECT_EQ(feeds.currentRevenue(), std::optional<QString>("25%"));
    notchStores.defaults.set(QStringLiteral("sales.goal"), 20.0);
    EXPECT_GE(earChanged.count(), 3);
    EXPECT_EQ(feeds.currentRevenue(), std::optional<QString>("50%"));
    const int before = int(earChanged.count());
    notchStores.defaults.set(QStringLiteral("sales.range"), QStringLiteral("week")); // not the figure's
    EXPECT_EQ(earChanged.count(), before);
    EXPECT_EQ(fetches, fetched); // no refetch for any of it
}

// Home opened and closed again and again (a hover each time) fetches at
// most once a minute, the rule of the Revenue tool on screen.
TEST_F(RevenueWiringTest, HomeOpenedOftenFetchesAtMostOnceAMinute) {
    stripe->entries = {sale(3600, 1000, "first")};
    showHome();
    // No `tick()` here: the fetch has to come from the card itself when Home is shown.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model->lastRefreshed().has_value() && !model->loading(); }, 2000));
    EXPECT_EQ(fetches, 1);
    for (int i = 0; i < 5; ++i) {
        clock->advance(10);
        // Closes the old view before the next one is built, as a real close and reopen would;
        // `showHome()` alone would let the two overlap.
        home.reset();
        showHome();
        // Lets a refresh the new view may have posted run now; otherwise the count below could
        // pass just because nothing had been handled yet.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(fetches, 1);
    clock->advance(15); // now 65 s after the fetch
    home.reset();
    showHome();
    // `fetches` rises when a fetch starts, so the wait also asks for `loading()` to be over, and
    // the test doesn't end with a refresh under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetches == 2 && !model->loading(); }, 2000));
}

TEST_F(RevenueWiringTest, TheToolsConnectPathOpensSettingsThroughTheOpenerHandedIn) {
    std::unique_ptr<QWidget> view(notchStores.tools.makeView(ToolID::sales, nullptr));
    auto* tool = dynamic_cast<SalesTool*>(view.get());
    ASSERT_NE(tool, nullptr);
    tool->openRevenueSettings();
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(RevenueWiringTest, CardPicturesInEveryLook) {
    // Only the first two fall on the clock's day: 12840 + 4900 = 17740 cents, the 177.40 looked
    // for below. The other two, one and three days old, would show up in the figure if earlier
    // days were counted.
    stripe->entries = {sale(60, 12840, "a"), sale(3600, 4900, "b"), sale(86400, 9900, "c"),
                       sale(86400 * 3, 2900, "d")};
    tick();
    const Testing::LookGuard guard(Theme::current());
    QDir().mkpath(QUORVEL_TOUR_DIR "/revenue");
    for (ThemeStyle look : {ThemeStyle::minimal, ThemeStyle::playful, ThemeStyle::neon}) {
        Theme::setCurrent(look);
        // The view is built anew after each change of look, and the frames then run for 1.5 s so
        // the picture is not taken at the start of an animation.
        showHome();
        frames_->run(1.5);
        QImage image(home->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, and rendering with `DrawChildren` alone leaves
        // out the window background, so whatever the children don't paint keeps this black.
        image.fill(Qt::black);
        home->render(&image, {}, {}, QWidget::DrawChildren);
        EXPECT_TRUE(
            image.save(QString(QUORVEL_TOUR_DIR "/revenue/home-card-") + Testing::lookName(look) + ".png"));
        // Today's two sales on the card.
        Testing::expectShows(*home, {"Revenue", "177.40"}, "home-card-" + Testing::lookName(look));
    }
}

TEST_F(RevenueWiringTest, WithoutAProviderTheCardAsksToConnect) {
    // A second model beside the fixture's, with no key for any provider. It is never refreshed, so
    // the card's words come from the missing connection alone.
    SalesModel::Services none;
    none.readKey = [](SalesProvider) { return std::optional<QString>(); };
    SalesModel empty(notchStores.defaults, permissions, none);
    const auto texts = RevenueCard::texts(empty);
    EXPECT_EQ(texts.figure, "$\u2014");
    EXPECT_EQ(texts.caption, "Connect Stripe or Dodo");
}

TEST_F(RevenueWiringTest, SettingsPageSamplesGoThroughTheCardSwitches) {
    RevenueAlertsLink* link = makeRevenueAlertsLink(*alerts, alerts.get());
    int changes = 0;
    QObject::connect(link, &RevenueAlertsLink::changed, [&] { ++changes; });

    link->setSaleAlerts(false);
    EXPECT_FALSE(alerts->saleAlerts());
    EXPECT_GE(changes, 1);
    link->showSampleSale(); // the switch is off: nothing shows
    EXPECT_FALSE(alerts->current());
    EXPECT_TRUE(alerts->queue().empty());

    link->setSaleAlerts(true);
    link->showSampleSale();
    ASSERT_TRUE(alerts->current());
    const SaleEvent* sale = alerts->current()->sale();
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->provider, "dodo");
    EXPECT_EQ(sale->amount, 4900);
    EXPECT_EQ(sale->currency, "USD");
    EXPECT_EQ(sale->today, 133300);
    // Exact equality holds because the virtual clock is not advanced between the sample and this
    // check.
    EXPECT_EQ(sale->date, clock->now());

    link->setIssueAlerts(false);
    link->showSampleRefund();
    // The sample sale is still the current alert, so a refund let through would have to wait in
    // the queue; an empty queue shows that the switch dropped it. With the switch on again, the
    // same call leaves exactly one entry there.
    EXPECT_TRUE(alerts->queue().empty());
    link->setIssueAlerts(true);
    EXPECT_TRUE(link->issueAlerts());
    link->showSampleRefund();
    ASSERT_EQ(alerts->queue().size(), 1u);
    EXPECT_NE(alerts->queue().front().issue(), nullptr);
}
