// The alert centre as the application puts it together: made once over the
// run's stores, hanging its cards from the notch it is given and opening
// that notch's tools.
#include "Quorvel/App/AlertsWiring.h"
#include "Quorvel/App/AppStores.h"
#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Features/Alerts/LimitWatch.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "tests/support/FakeNotchPlatform.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/TestAppSettings.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ToolID;

namespace {

class AlertsWiringTest : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // No sound theme in a test run.
        own.defaults.set(QStringLiteral("agentAlertSound"), false);
        stores = std::make_unique<AppStores>(own.defaults, live, own.settings);
        controller = std::make_unique<NotchController>(
            std::make_unique<FakePlatform>(),
            NotchController::Stores{stores->settings, live, stores->tools(), stores->ears()});
    }
    void TearDown() override {
        controller->setAlertSource(nullptr);
        // Both belong to the application object; a test ends them itself.
        delete stores->limitWatch();
        delete stores->alerts();
        controller.reset();
        stores.reset();
        MotionFixture::TearDown();
    }

    TestAppSettings own;
    LiveStatus live;
    std::unique_ptr<AppStores> stores;
    std::unique_ptr<NotchController> controller;
};

TEST_F(AlertsWiringTest, MadeOnceAndHandedToTheStoresAndTheNotch) {
    EXPECT_EQ(stores->alerts(), nullptr);
    EXPECT_EQ(stores->limitWatch(), nullptr);
    startAlerts(*stores); // before the install: nothing to start, no crash

    installAlerts(*stores, *controller);
    AgentAlerts* alerts = stores->alerts();
    ASSERT_NE(alerts, nullptr);
    ASSERT_NE(stores->limitWatch(), nullptr);
    EXPECT_EQ(controller->alertSource(), alerts);
    EXPECT_TRUE(stores->ears().limitGlance) << "the limit ear reads the watch";

    installAlerts(*stores, *controller);
    EXPECT_EQ(stores->alerts(), alerts) << "a second install makes no second centre";
}

TEST_F(AlertsWiringTest, CardsFollowTheNotchTheyWereGiven) {
    installAlerts(*stores, *controller);
    AgentAlerts& alerts = *stores->alerts();

    // Closed notch: the plan-limit step becomes a card.
    alerts.testLimit(QuorvelKit::LimitAlertKind::warning);
    ASSERT_TRUE(alerts.current());
    EXPECT_FALSE(live.flash());

    // Opening the card opens this notch on the usage tool (Home when that
    // tool is retired) and remembers the card's provider.
    alerts.openCurrent();
    EXPECT_TRUE(controller->state().open());
    const ToolID usage = QuorvelKit::isRetired(ToolID::aiUsage) ? ToolID::home : ToolID::aiUsage;
    EXPECT_EQ(controller->state().tool(), usage);
    EXPECT_TRUE(own.defaults.stringValue(QStringLiteral("aiUsage.provider")).has_value());

    // Open notch: the next step is a flash in the live status, not a card.
    alerts.testLimit(QuorvelKit::LimitAlertKind::critical);
    EXPECT_FALSE(alerts.current());
    EXPECT_TRUE(live.flash());
}

} // namespace
