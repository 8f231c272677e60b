// The one plug-in point: views, Home cards, launch steps and ear feeds come
// from the registered modules, and a module that throws is contained.
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Quorvel;
using QuorvelKit::HomeWidget;
using QuorvelKit::ToolID;

namespace {

// Builds a module whose view carries a recognisable object name, so a test can tell which factory
// made it. The lambda keeps the bare pointer, so viewName must outlive the module; string literals
// do.
ToolModule named(ToolID id, const char* viewName) {
    ToolModule m;
    m.id = id;
    m.makeView = [viewName](QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName(viewName);
        return w;
    };
    return m;
}

TEST(ToolRegistry, EveryToolHasAViewAndARegisteredModuleWins) {
    ToolRegistry tools;
    for (ToolID tool : QuorvelKit::kAllTools) {
        // With no parent the caller owns the view, hence the unique_ptr. The registry is still
        // empty, so each view is the placeholder, named after its tool.
        std::unique_ptr<QWidget> view(tools.makeView(tool, nullptr));
        ASSERT_NE(view, nullptr) << QuorvelKit::raw(tool);
        EXPECT_EQ(view->objectName().toStdString(), QuorvelKit::raw(tool)) << "the placeholder";
    }
    tools.add(named(ToolID::converter, "first"));
    tools.add(named(ToolID::converter, "converterView")); // a second module replaces the first
    EXPECT_EQ(tools.modules().size(), 1u);
    std::unique_ptr<QWidget> view(tools.makeView(ToolID::converter, nullptr));
    EXPECT_EQ(view->objectName(), "converterView");
}

// The first module throws from each of its callbacks and the second works. Since the broken one is
// registered first, any exception that got out would keep the second from being reached.
TEST(ToolRegistry, AThrowingToolShowsItsPlaceholderAndTheOthersCarryOn) {
    ToolRegistry tools;
    std::vector<std::string> launched;
    ToolModule broken;
    broken.id = ToolID::weather;
    broken.makeView = [](QWidget*) -> QWidget* { throw std::runtime_error("no location database"); };
    broken.launch = [&] {
        // Recorded before the throw, so the list proves that this step was really entered.
        launched.push_back("weather");
        throw std::runtime_error("bus gone");
    };
    ToolModule::HomeCard card;
    card.widget = HomeWidget::weather;
    // An int is not a std::exception, so the registry has to catch everything, not just the
    // standard types.
    card.make = [](QWidget*) -> QWidget* { throw 42; };
    card.trailing = []() -> std::optional<QString> { throw std::runtime_error("no place"); };
    broken.homeCard = card;
    broken.feedEars = [](ClosedEarFeeds&) { throw std::runtime_error("no feed"); };
    tools.add(broken);
    ToolModule fine = named(ToolID::timers, "timers");
    fine.launch = [&] { launched.push_back("timers"); };
    fine.feedEars = [](ClosedEarFeeds& feeds) {
        feeds.revenueFigure = [] { return std::optional<QString>("$1.2k"); };
    };
    tools.add(fine);

    std::unique_ptr<QWidget> view(tools.makeView(ToolID::weather, nullptr));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), "weather") << "the placeholder stands in";
    // A card body that throws still yields a widget, and a trailing text that throws counts as no
    // text.
    std::unique_ptr<QWidget> body(tools.makeHomeCard(HomeWidget::weather, nullptr));
    EXPECT_NE(body, nullptr);
    EXPECT_EQ(tools.homeCardTrailing(HomeWidget::weather), std::nullopt);

    // The return value lists the tools whose launch step failed; timers ran and is therefore
    // absent.
    EXPECT_EQ(tools.launchAll(), std::vector<ToolID>{ToolID::weather});
    EXPECT_EQ(launched, (std::vector<std::string>{"weather", "timers"})) << "list order, and no step skipped";

    ClosedEarFeeds feeds;
    tools.feedEars(feeds);
    // The figure comes from the second module, so the failed feed before it did not end the round.
    EXPECT_EQ(feeds.currentRevenue(), QString("$1.2k"));
}

TEST(ToolRegistry, HomeCardsComeFromTheToolThatOffersThem) {
    ToolRegistry tools;
    ToolModule weather = named(ToolID::weather, "weather");
    ToolModule::HomeCard card;
    // Cards are looked up by this widget value, not by the tool's id, so the module has to name
    // the card it offers.
    card.widget = HomeWidget::weather;
    card.make = [](QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName("weatherCard");
        return w;
    };
    card.trailing = [] { return std::optional<QString>("Lisbon"); };
    weather.homeCard = card;
    tools.add(weather);
    EXPECT_EQ(tools.homeCardModule(HomeWidget::weather)->id, ToolID::weather);
    // The lookup gives null for a card nobody offers, whereas makeHomeCard below still returns a
    // widget, so its callers need no null case.
    EXPECT_EQ(tools.homeCardModule(HomeWidget::todos), nullptr);
    std::unique_ptr<QWidget> body(tools.makeHomeCard(HomeWidget::weather, nullptr));
    EXPECT_EQ(body->objectName(), "weatherCard");
    EXPECT_EQ(tools.homeCardTrailing(HomeWidget::weather), QString("Lisbon"));
    std::unique_ptr<QWidget> empty(tools.makeHomeCard(HomeWidget::todos, nullptr));
    EXPECT_NE(empty, nullptr) << "a card nobody offers has an empty body";
}

} // namespace
