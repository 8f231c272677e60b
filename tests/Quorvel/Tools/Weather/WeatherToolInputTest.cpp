// The forecast's header controls are real controls: a click reaches each,
// Tab reaches each and Space presses it, and each has a name and a tooltip;
// the day columns say their day and figures to a screen reader.
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Design/Widgets/HotSpot.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "Quorvel/Tools/Weather/WeatherTool.h"
#include "tests/support/ChainedWindow.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitFor.h"
#include "tests/Quorvel/Tools/Weather/WeatherSetup.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;
namespace UI = QuorvelTest::UserInput;

namespace {

QWidget* control(QWidget& root, const QString& name) {
    for (QWidget* c : UI::controls(&root))
        if (c->accessibleName() == name) return c;
    return nullptr;
}

} // namespace

class WeatherToolInput : public MotionFixture {};

TEST_F(WeatherToolInput, HeaderControlsTakeClicksTabAndSpaceAndDaysDescribeThemselves) {
    WeatherSetup setup;
    setup.placeInOslo();
    WeatherStore store(setup.defaults, setup.cities);
    WeatherTool tool(store, Theme::accent(ToolID::weather));
    tool.resize(640, 230);
    tool.show();
    ASSERT_TRUE(waitFor([&] { return store.report().has_value(); }));
    QApplication::processEvents();
    frames_->run(1);

    EXPECT_TRUE(UI::unreachableControls(&tool).isEmpty())
        << UI::unreachableControls(&tool).join("; ").toStdString();
    QWidget* place = control(tool, QStringLiteral("Change city"));
    QWidget* unit = control(tool, QStringLiteral("Switch units"));
    QWidget* refresh = control(tool, QStringLiteral("Refresh"));
    ASSERT_TRUE(place && unit && refresh);
    EXPECT_EQ(place->toolTip(), QStringLiteral("Change city"));
    EXPECT_EQ(place->accessibleDescription(), QStringLiteral("Oslo"));
    EXPECT_EQ(unit->toolTip(), QStringLiteral("Switch units"));
    EXPECT_EQ(unit->accessibleDescription(), QStringLiteral("\u00B0C"));
    EXPECT_EQ(refresh->toolTip(), QStringLiteral("Refresh"));

    // The days: one element each, named and valued.
    QStringList days;
    for (QWidget* w : tool.findChildren<QWidget*>())
        if (dynamic_cast<FigureSpot*>(w) && w->isVisible())
            days << w->accessibleName() + QStringLiteral(": ") + w->accessibleDescription();
    ASSERT_GE(days.size(), 5) << days.join(" | ").toStdString();
    EXPECT_TRUE(days.first().startsWith(QStringLiteral("Today: High "))) << days.first().toStdString();
    EXPECT_TRUE(days.first().contains(QStringLiteral(", low "))) << days.first().toStdString();

    // A click on the pill switches the unit, and every figure follows.
    UI::click(unit);
    EXPECT_TRUE(store.useFahrenheit());
    EXPECT_EQ(unit->accessibleDescription(), QStringLiteral("\u00B0F"));

    // Tab walks to the pill and Space presses it.
    tool.setFocus();
    for (int i = 0; i < 6 && QApplication::focusWidget() != unit; ++i)
        UI::key(&tool, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), unit) << "Tab never reached the unit pill";
    UI::key(&tool, Qt::Key_Space);
    EXPECT_FALSE(store.useFahrenheit());

    // The place opens the city prompt.
    UI::click(place);
    EXPECT_TRUE(store.editingCity());
    QApplication::processEvents();
    EXPECT_EQ(tool.state(), WeatherTool::State::cityPrompt);
}

namespace {
// Finds every city at the recorded forecast's place.
struct OneCity : Quorvel::CityLookup {
    std::vector<Quorvel::CityMatch> find(const QString& text, int) override {
        return {Quorvel::CityMatch{text, text, 59.91, 10.74, QString(), QString(), QString()}};
    }
};
} // namespace

// Each press that swaps the tool's face (Space on "Change city", Return in
// the city field) removes the control that had the keyboard; in the panel's
// chain the keyboard goes to the control now in its place, so the next key
// lands.
TEST_F(WeatherToolInput, TheKeyboardFollowsFromTheForecastToThePromptAndBack) {
    WeatherSetup setup;
    setup.placeInOslo();
    OneCity cities;
    WeatherStore store(setup.defaults, cities);
    WeatherTool tool(store, Theme::accent(ToolID::weather));
    ChainedWindow window(&tool, {640, 230});
    ASSERT_TRUE(waitFor([&] { return store.report().has_value(); }));
    QApplication::processEvents();
    frames_->run(1);

    QWidget* place = control(tool, QStringLiteral("Change city"));
    ASSERT_TRUE(place);
    window.home()->setFocus();
    for (int i = 0; i < 6 && QApplication::focusWidget() != place; ++i)
        UI::key(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), place);
    UI::key(&window, Qt::Key_Space);
    ASSERT_EQ(tool.state(), WeatherTool::State::cityPrompt);
    QWidget* field = tool.findChild<QWidget*>(QStringLiteral("cityField"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_TRUE(field->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == field);

    // The prompt's Set and Cancel are on the Tab path too.
    QStringList tabbed;
    for (int i = 0; i < 3; ++i) {
        UI::key(&window, Qt::Key_Tab);
        if (QWidget* w = QApplication::focusWidget()) tabbed << w->accessibleName();
    }
    EXPECT_TRUE(tabbed.contains("Set")) << tabbed.join(", ").toStdString();
    EXPECT_TRUE(tabbed.contains("Cancel")) << tabbed.join(", ").toStdString();
    field->setFocus(Qt::TabFocusReason);

    UI::type(&window, "Bergen\n");
    ASSERT_TRUE(waitFor([&] { return store.place() && store.place()->name == "Bergen" && store.report(); }));
    QApplication::processEvents();
    ASSERT_EQ(tool.state(), WeatherTool::State::report);
    QWidget* newPlace = control(tool, QStringLiteral("Change city"));
    ASSERT_TRUE(newPlace);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == newPlace; }))
        << "the keyboard is back on the place";
    UI::key(&window, Qt::Key_Space);
    EXPECT_TRUE(store.editingCity());
}

// "Change city" brings back the name typed last. Typed over, by pointer or
// by keyboard, a new name replaces it: "Paris" searches Paris, not
// "LondonParis".
TEST_F(WeatherToolInput, ANameTypedAfterChangeCityReplacesTheOldOne) {
    WeatherSetup setup;
    setup.placeInOslo();
    OneCity cities;
    WeatherStore store(setup.defaults, cities);
    WeatherTool tool(store, Theme::accent(ToolID::weather));
    // In a window whose keyboard chain is kept as the panel keeps its own.
    ChainedWindow window(&tool, {640, 230});
    ASSERT_TRUE(waitFor([&] { return store.report().has_value(); }));
    QApplication::processEvents();
    frames_->run(1);

    const auto field = [&] {
        auto* f = tool.findChild<GlassField*>(QStringLiteral("cityField"));
        return f && f->isVisible() ? f : nullptr;
    };
    const auto search = [&](const QString& expected) {
        EXPECT_TRUE(waitFor([&] { return store.place() && store.report() && !store.editingCity(); }))
            << expected.toStdString();
        QApplication::processEvents();
        frames_->run(1);
        ASSERT_TRUE(store.place());
        EXPECT_EQ(store.place()->name, expected.toStdString());
    };
    // With the pointer: Change city, a click into the field, a name, Return.
    const auto byPointer = [&](const QString& name) {
        QWidget* place = control(tool, QStringLiteral("Change city"));
        ASSERT_TRUE(place);
        UI::click(place);
        QApplication::processEvents();
        ASSERT_TRUE(field());
        UI::click(field());
        UI::type(&window, name + "\n");
    };

    byPointer(QStringLiteral("London"));
    search(QStringLiteral("London"));
    byPointer(QStringLiteral("Paris"));
    search(QStringLiteral("Paris"));

    // A click that lands in the middle of the old name keeps it selected
    // too, and a second click then places the caret as usual.
    UI::click(control(tool, QStringLiteral("Change city")));
    QApplication::processEvents();
    ASSERT_TRUE(field());
    EXPECT_EQ(field()->editor()->selectedText(), QStringLiteral("Paris"));
    UI::click(field()->editor(), QPoint(8, field()->editor()->height() / 2));
    EXPECT_EQ(field()->editor()->selectedText(), QStringLiteral("Paris"));
    UI::click(field()->editor(), QPoint(field()->editor()->width() - 2, field()->editor()->height() / 2));
    EXPECT_FALSE(field()->editor()->hasSelectedText());
    UI::type(&window, "\n");
    search(QStringLiteral("Paris"));

    // With the keyboard: Space on Change city puts the keyboard in the
    // field, where the old name is selected.
    QWidget* place = control(tool, QStringLiteral("Change city"));
    ASSERT_TRUE(place);
    window.home()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 6 && QApplication::focusWidget() != place; ++i)
        UI::key(&window, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), place);
    UI::key(&window, Qt::Key_Space);
    ASSERT_TRUE(field());
    UI::type(&window, "Oslo\n");
    search(QStringLiteral("Oslo"));
}

namespace {
// Three cities named London, the largest first, as the place database
// answers.
struct ThreeLondons : Quorvel::CityLookup {
    std::vector<Quorvel::CityMatch> find(const QString&, int) override {
        return {
            Quorvel::CityMatch{"London", "London", 51.51, -0.13, "United Kingdom", "England", "GB"},
            Quorvel::CityMatch{"London", "London", 42.98, -81.25, "Canada", "Ontario", "CA"},
            Quorvel::CityMatch{"London", "London", 37.13, -84.08, "United States", "Kentucky", "US"},
        };
    }
};
} // namespace

// After a search with several namesakes, Down from the city field walks
// the "Which one?" list and Up comes back; Return or Space picks the one
// the keyboard is on, and Tab reaches each as well. Before, Down did
// nothing and Return searched again: no namesake could be picked.
TEST_F(WeatherToolInput, TheKeyboardPicksANamesakeFromTheList) {
    for (const Qt::Key pick : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(pick == Qt::Key_Return ? "Return" : "Space");
        WeatherSetup setup;
        ThreeLondons cities;
        WeatherStore store(setup.defaults, cities);
        WeatherTool tool(store, Theme::accent(ToolID::weather));
        ChainedWindow window(&tool, {640, 260});
        QApplication::processEvents();
        ASSERT_EQ(tool.state(), WeatherTool::State::cityPrompt);
        window.home()->setFocus();
        UI::key(&window, Qt::Key_Tab);
        QWidget* field = tool.findChild<QWidget*>(QStringLiteral("cityField"));
        ASSERT_TRUE(field && field->isAncestorOf(QApplication::focusWidget()));
        UI::type(&window, "London\n");
        ASSERT_TRUE(waitFor([&] { return store.choices().size() == 3; }));
        QApplication::processEvents();
        frames_->run(1);
        const auto focusName = [] {
            QWidget* f = QApplication::focusWidget();
            return f ? f->accessibleName() : QString();
        };
        field = tool.findChild<QWidget*>(QStringLiteral("cityField"));
        ASSERT_TRUE(waitFor([&] { return field->isAncestorOf(QApplication::focusWidget()); }))
            << "the keyboard stays in the field, now on " << focusName().toStdString();
        UI::key(&window, Qt::Key_Down);
        EXPECT_EQ(focusName(), QStringLiteral("London \u2014 England, United Kingdom"));
        UI::key(&window, Qt::Key_Down);
        UI::key(&window, Qt::Key_Down);
        UI::key(&window, Qt::Key_Down);
        EXPECT_EQ(focusName(), QStringLiteral("London \u2014 Kentucky, United States")) << "the end holds";
        UI::key(&window, Qt::Key_Up);
        UI::key(&window, Qt::Key_Up);
        UI::key(&window, Qt::Key_Up);
        EXPECT_TRUE(field->isAncestorOf(QApplication::focusWidget())) << "Up from the first goes back";
        UI::key(&window, Qt::Key_Down);
        UI::key(&window, Qt::Key_Down);
        ASSERT_EQ(focusName(), QStringLiteral("London \u2014 Ontario, Canada"));
        UI::key(&window, pick);
        ASSERT_TRUE(store.place().has_value());
        EXPECT_EQ(store.place()->name, "London, Ontario");
    }
}
