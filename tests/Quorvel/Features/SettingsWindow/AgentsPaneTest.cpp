#include "Quorvel/Features/SettingsWindow/AgentsPane.h"
#include "SettingsFixture.h"
#include "tests/support/StoredAgentAlerts.h"

#include <QDir>
#include <QImage>
#include <QSlider>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::LimitAlertKind;

namespace {
// An alert centre whose hook "files" are two flags; a codex change fails.
class FakeAlerts : public StoredAgentAlerts {
public:
    using StoredAgentAlerts::StoredAgentAlerts;
    bool claudeFile = false, codexFile = false;
    std::vector<Event> events;
    int refreshes = 0;
    std::vector<LimitAlertKind> tested;
    bool claudeOn() const override { return claude_; }
    bool codexOn() const override { return codex_; }
    std::optional<QString> lastError() const override { return error_; }
    std::vector<Event> history() const override { return events; }
    void refreshHookState() override {
        ++refreshes;
        claude_ = claudeFile;
        codex_ = codexFile;
        Q_EMIT changed();
    }
    void setHooks(Agent agent, bool on) override {
        if (agent == Agent::claude) {
            claudeFile = on;
            error_.reset();
        } else {
            error_ = "Codex's notify line in config.toml isn't one Quorvel can read, so the file was left "
                     "untouched.";
        }
        refreshHookState();
    }
    void testLimit(LimitAlertKind k) override { tested.push_back(k); }

private:
    bool claude_ = false, codex_ = false;
    std::optional<QString> error_;
};
} // namespace

using AgentsPaneTest = SettingsFixture;

TEST_F(AgentsPaneTest, HookSwitchesShowWhatTheFilesHold) {
    FakeAlerts fake(*defaults);
    fake.codexFile = true; // written by hand before the page opened
    auto s = services();
    s.alerts = &fake;
    AgentsPane pane(s);
    showOnScreen(pane);
    EXPECT_EQ(fake.refreshes, 1);
    EXPECT_TRUE(pane.codexSwitch()->isChecked());
    EXPECT_EQ(pane.hero()->chip()->text, "Codex on");
    EXPECT_TRUE(pane.hero()->chip()->live);

    press(pane.claudeSwitch());
    EXPECT_TRUE(pane.claudeSwitch()->isChecked());
    EXPECT_EQ(pane.hero()->chip()->text, "Claude Code and Codex");
    EXPECT_TRUE(pane.errorText().isEmpty());

    press(pane.codexSwitch()); // the change fails: the switch shows the file
    EXPECT_TRUE(pane.codexSwitch()->isChecked());
    EXPECT_TRUE(pane.errorText().startsWith("Codex's notify line"));
    press(pane.claudeSwitch());
    EXPECT_TRUE(pane.errorText().isEmpty()) << "a later success clears the line";
    EXPECT_EQ(pane.hero()->chip()->text, "Codex on");
}

TEST_F(AgentsPaneTest, LimitStepsCardSettingsAndRecentEvents) {
    FakeAlerts fake(*defaults);
    for (int i = 0; i < 12; ++i)
        fake.events.push_back({AgentAlertsLink::Agent::claude, AgentAlertsLink::EventKind::done,
                               i % 2 ? std::optional<QString>("quorvel") : std::nullopt,
                               QDateTime::currentDateTime().addSecs(-60 * i)});
    auto s = services();
    s.alerts = &fake;
    AgentsPane pane(s);
    showOnScreen(pane);
    EXPECT_EQ(pane.recentCount(), 8);
    EXPECT_FALSE(pane.recentSection()->isHidden());

    for (auto* box : pane.stepBoxes()) {
        EXPECT_TRUE(box->isChecked());
        press(box);
    }
    EXPECT_EQ(defaults->stringListValue("limitAlertSteps"), QStringList{});

    press(pane.limitSwitch());
    EXPECT_TRUE(pane.limitRows()->isHidden());
    press(pane.limitSwitch());
    EXPECT_FALSE(pane.limitRows()->isHidden());

    pane.secondsSlider()->setValue(20);
    EXPECT_EQ(pane.secondsText(), "20 s");
    pane.secondsSlider()->setValue(1);
    EXPECT_EQ(pane.secondsText(), "3 s");
    press(pane.soundSwitch());

    open(); // a restart of the stored card settings
    EXPECT_FALSE(alerts->sound());
    EXPECT_EQ(alerts->seconds(), 3);
    EXPECT_TRUE(alerts->limitSteps().empty());
}

TEST_F(AgentsPaneTest, WithoutEventsTheRecentSectionStaysAwayEvenInASearch) {
    AgentsPane pane(services());
    showOnScreen(pane);
    EXPECT_TRUE(pane.recentSection()->isHidden());
    pane.applySearch({"history", false});
    EXPECT_TRUE(pane.recentSection()->isHidden());
    // Without an installer the switch says so and stays off (the search
    // above hid its row: cleared, as a user would, to reach it).
    pane.applySearch({"", false});
    press(pane.claudeSwitch());
    EXPECT_FALSE(pane.claudeSwitch()->isChecked());
    EXPECT_FALSE(pane.errorText().isEmpty());
}

// The red line under the agent rows starts with its warning triangle, in
// the margin kept for it before the text.
TEST_F(AgentsPaneTest, ErrorLineCarriesItsWarningGlyph) {
    FakeAlerts fake(*defaults);
    auto s = services();
    s.alerts = &fake;
    AgentsPane pane(s);
    pane.resize(760, 1400);
    pane.show();
    fake.setHooks(AgentAlertsLink::Agent::codex, true);
    ASSERT_FALSE(pane.errorText().isEmpty());
    QWidget* line = pane.errorLine();
    ASSERT_TRUE(line->isVisible());
    const QImage picture = line->grab().toImage();
    // The divider takes the first pixel rows; the glyph sits left of the
    // text, which begins 27 points in.
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < 26; ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 140 && c.blue() < 120) ++red;
        }
    EXPECT_GT(red, 20) << "no warning glyph before the error text";
    QDir().mkpath(QStringLiteral(QUORVEL_TOUR_DIR "/settings"));
    picture.save(QStringLiteral(QUORVEL_TOUR_DIR "/settings/agents-error-line.png"));
}
