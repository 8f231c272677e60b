// The Revenue tool against the payment provider's replies from a local
// HTTP server: a key kept in the real keyring, the store fetching the
// month, the tool showing it, and removing the key returning the tool to
// sample data. Also the pictures of every range in every look, with the
// fetched data and with sample data, under build/tour/revenue/.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Platform/Keyring.h"
#include "Quorvel/Tools/Revenue/SalesCharts.h"
#include "Quorvel/Tools/Revenue/SalesDetailStore.h"
#include "Quorvel/Tools/Revenue/SalesKeys.h"
#include "Quorvel/Tools/Revenue/SalesToolControls.h"
#include "QuorvelKit/Revenue/SalesMonth.h"
#include "QuorvelKit/Revenue/SalesTotals.h"
#include "tests/Quorvel/Tools/Revenue/RevenueTestSupport.h"
#include "tests/Quorvel/Tools/Revenue/SalesToolFixture.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/Tour.h"
#include "tests/support/SessionKeyring.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelKit;
using QuorvelTest::HttpReply;
using QuorvelTest::keyringAvailable;
using QuorvelTest::LocalHttpServer;

namespace {

// A tool over the shared defaults and a store that reads keys with `readKey`.
struct ServedTool {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(SalesToolData::kNow);
    LocalHttpServer server;
    QTemporaryDir folder;
    SalesPermissions permissions;
    // The file lies in a folder of this object's own, so the store starts with no details from an
    // earlier run. `folder` has to be declared above it, because members are initialized in
    // declaration order and this initializer reads its path.
    SalesDetailStore details{folder.filePath("sales-details.json"), SalesDetailStore::apiFetchers()};
    std::unique_ptr<SalesModel> model;
    std::unique_ptr<VisitorsModel> visitors;
    std::unique_ptr<SalesTool> tool;

    // An empty `readKey` keeps the reader that apiServices supplies, which is how the first test
    // reaches the keyring; the tour passes a lambda instead. The clock, the server address and the
    // routes are set before the models and the tool are built over them.
    explicit ServedTool(std::function<std::optional<QString>(SalesProvider)> readKey) {
        Clock::install(clock);
        // Sample sales are built once and shared by later tools, so a set built under another
        // test's clock has to go first.
        SalesTool::forgetSampleEntries();
        RevenueTest::pointAt(server, 3000);
        server.route("GET", "/v1/balance_transactions",
                     HttpReply::json(SalesToolData::stripeBalanceTransactions()));
        server.route("GET", "/v1/subscriptions", HttpReply::json(SalesToolData::stripeSubscriptions()));
        SalesModel::Services services = SalesModel::apiServices(permissions, details);
        if (readKey) services.readKey = std::move(readKey);
        model = std::make_unique<SalesModel>(UserDefaults::standard(), permissions, std::move(services));
        VisitorsModel::Services google;
        // With no refresh token the visitors model has no Google sign-in, whatever the machine
        // running the test holds.
        google.refreshToken = [] { return std::optional<QString>(); };
        visitors = std::make_unique<VisitorsModel>(UserDefaults::standard(), std::move(google));
        tool = std::make_unique<SalesTool>(*model, *visitors, UserDefaults::standard());
        tool->setSettingsOpener([] {});
        tool->resize(660, 280);
    }
    // The tool goes first because it was built over both models by reference. The sample sales
    // made under this clock are dropped too, and the clock is replaced last, so the teardown above
    // still runs on virtual time.
    ~ServedTool() {
        tool.reset();
        model.reset();
        visitors.reset();
        SalesTool::forgetSampleEntries();
        Clock::install(nullptr);
    }
    bool waitForRefresh() {
        // Runs the event loop in real time, so the server's replies can arrive, and gives false
        // after 15 seconds. It suits the first refresh: once one has finished and nothing is
        // loading, a further call returns at once.
        return QTest::qWaitFor([&] { return model->lastRefreshed().has_value() && !model->loading(); },
                               15000);
    }
    // Subscriptions are read after the sales are published.
    bool waitForSubscriptions() {
        return QTest::qWaitFor([&] { return model->subscriptionSummary().has_value(); }, 15000);
    }
};

QString bigNumberText(const QWidget& w) {
    for (QWidget* child : w.findChildren<QWidget*>())
        if (auto* n = dynamic_cast<BigNumber*>(child); n && n->isVisibleTo(&w)) return n->text();
    // No visible figure gives an empty string, which cannot equal a formatted amount, so the
    // comparison fails instead of crashing.
    return {};
}

} // namespace

TEST(SalesToolIntegration, AKeyInTheKeyringBringsTheFetchedMonthAndRemovingItReturnsToSample) {
    QUORVEL_NEEDS(keyringAvailable(), "keyring");
    Keyring::install(nullptr);
    // Keys outlive a test run, so both providers are cleared. A leftover dodo key would add a
    // second provider entry and break the count of one below.
    SalesKeys::remove(SalesProvider::stripe);
    SalesKeys::remove(SalesProvider::dodo);
    // The spaces in front and the newline at the end are deliberate: the authorization header
    // checked below must carry the key without them.
    ASSERT_TRUE(SalesKeys::save("  rk_live_integration\n", SalesProvider::stripe));

    ServedTool s(nullptr);
    UserDefaults::standard().set(QString::fromLatin1(SalesTool::kRangeKey), QStringLiteral("month"));
    // Nothing here calls refresh: coming on screen makes the tool ask for it.
    s.tool->show();
    ASSERT_TRUE(s.waitForRefresh());
    EXPECT_FALSE(s.tool->sample());
    EXPECT_EQ(s.tool->card(), SalesTool::Card::month);

    // The month the tool shows is the one the server gave.
    const auto fetched = SalesToolData::sales();
    // Summed from the fixture's entries, not read from the model, so a mistake in the tool's own
    // total would show. An entry dated exactly at the start of the month counts.
    std::int64_t month = 0;
    const Date start = userCalendar().startOfMonth(SalesToolData::kNow);
    for (const auto& e : fetched)
        if (e.date >= start) month += e.amount;
    EXPECT_EQ(bigNumberText(*s.tool), QString::fromStdString(SalesTotals::format(month, "USD")));
    ASSERT_FALSE(s.server.requests().empty());
    EXPECT_EQ(s.server.requests().front().header("authorization"), "Bearer rk_live_integration");
    EXPECT_FALSE(s.tool->sampleBadge()->isVisibleTo(s.tool.get()));
    EXPECT_EQ(s.tool->providerStatus()->entries().size(), 1u);
    // The subscriptions come along: the range is offered.
    ASSERT_TRUE(s.waitForSubscriptions());
    // Three ranges without a subscription summary, four with it.
    EXPECT_EQ(s.tool->ranges().size(), 4u);

    SalesKeys::remove(SalesProvider::stripe);
    // The checks below follow without a wait, so the switch to sample data has to happen within
    // this call.
    s.model->keysChanged();
    EXPECT_TRUE(s.tool->sample());
    EXPECT_TRUE(s.tool->sampleBadge()->isVisibleTo(s.tool.get()));
    EXPECT_TRUE(s.tool->sideTexts().contains("SAMPLE DATA"));
}

TEST(SalesToolIntegration, TourOfEveryRangeInEveryLook) {
    AnimationDriver::shared().setReduceMotion(true); // every entrance in place at once
    bool connected = true;
    // `connected` is captured by reference: setting it to false later acts as removing the key,
    // with no keyring involved.
    ServedTool s([&connected](SalesProvider p) {
        return connected && p == SalesProvider::stripe ? std::optional<QString>("rk_tour") : std::nullopt;
    });
    s.model->reloadConnected();
    // Without a goal the month card has no goal ring, and the "Monthly goal" text expected below
    // would be missing.
    UserDefaults::standard().set(QString::fromLatin1(SalesTool::kGoalKey), 12000.0);
    s.tool->show();
    ASSERT_TRUE(s.waitForRefresh());
    // Until the summary is there, the subscriptions range falls back to the month card and its
    // picture would show the wrong card.
    ASSERT_TRUE(s.waitForSubscriptions());

    const char* ranges[] = {"today", "week", "month", "subscriptions"};
    // Fetched data comes first, since dropping the key is a one-way step here.
    for (bool sample : {false, true}) {
        if (sample) {
            connected = false;
            s.model->keysChanged();
            ASSERT_TRUE(s.tool->sample());
        }
        for (ThemeStyle look : QuorvelKit::kThemeStyles) {
            Testing::LookGuard guard(look);
            for (const char* range : ranges) {
                // Sample mode does not offer this range; the month would be pictured under its
                // name.
                if (sample && std::string_view(range) == "subscriptions") continue;
                UserDefaults::standard().set(QString::fromLatin1(SalesTool::kRangeKey),
                                             QString::fromLatin1(range));
                s.tool->hide();
                s.tool->show();
                QCoreApplication::processEvents();
                const QString name = QString::fromLatin1(sample ? "sample-" : "fetched-") + range + "-" +
                                     Testing::lookName(look);
                bool saved = false;
                const QImage picture =
                    Testing::saveWidgetPicture(*s.tool, QStringLiteral("revenue"), name, &saved);
                EXPECT_TRUE(saved) << name.toStdString();
                EXPECT_FALSE(picture.isNull());
                // What each range is about, in words on screen.
                const std::string_view shownRange(range);
                // For example, week with sample data expects four texts: the paid line, today's
                // amount and the two sample notices. Month with fetched data expects just the
                // goal.
                QStringList says = {shownRange == "subscriptions" ? QStringLiteral("MRR\t")
                                    : shownRange == "month"       ? QStringLiteral("Monthly goal\t")
                                                                  : QStringLiteral(" paid · net $")};
                if (shownRange == "today" || shownRange == "week") says << QStringLiteral("\tToday $");
                if (sample)
                    says << QStringLiteral("Sample data, not your revenue") << QStringLiteral("SAMPLE DATA");
                Testing::expectShows(*s.tool, says, name);
                // The read-out of the day under the pointer.
                if (std::string_view(range) == "week" && s.tool->barChart()) {
                    SalesBarChart* chart = s.tool->barChart();
                    const QPointF at(chart->width() * 0.3, chart->plotRect().height() * 0.8);
                    // Sent straight to the chart, so no real pointer is needed and `hover()` can
                    // be checked on return.
                    QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton,
                                     Qt::NoButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(chart, &move);
                    ASSERT_TRUE(chart->hover());
                    EXPECT_TRUE(QTest::qWaitFor([chart] { return chart->readoutOpacity() > 0.99; },
                                                2000)); // the fade-in
                    Testing::saveWidgetPicture(*s.tool, QStringLiteral("revenue"), name + "-hover", &saved);
                    EXPECT_TRUE(saved);
                    // Ends the hover, so the read-out does not carry over into the next picture.
                    QEvent leave(QEvent::Leave);
                    QCoreApplication::sendEvent(chart, &leave);
                }
            }
        }
    }
    // The driver is shared, so the setting would otherwise reach later tests.
    AnimationDriver::shared().setReduceMotion(false);
}
