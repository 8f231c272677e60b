/*
 * Gives alert tests an AgentAlerts whose callbacks write into plain members, so a test drives the
 * centre and then reads what it asked for. alerts stays null until make() is called, which a test
 * or a derived fixture does after SetUp has installed the clock and opened the defaults. panelOpen
 * and appRunning work the other way round: the test sets them, and the callbacks read them anew at
 * each call.
 */
#pragma once
// An alert centre on virtual time with recording actions and a settings
// file of its own.
#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace Quorvel::Testing {

class AlertsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'760'000'000));
        Clock::install(clock);
        defaults = std::make_unique<UserDefaults>(folder.path() + "/defaults.json");
    }
    // The alert centre goes first, while the virtual clock and the defaults it was given still
    // exist.
    void TearDown() override {
        alerts.reset();
        Clock::install(nullptr);
    }

    // A second call builds the new centre before the old one is destroyed, and keeps what was
    // recorded so far. The returned reference is good until the next make() or TearDown.
    AgentAlerts& make() {
        AgentAlerts::Actions a;
        a.panelOpen = [this] { return panelOpen; };
        a.flash = [this](const QString& text) { flashes << text; };
        a.play = [this](const std::string& id) { sounds.push_back(id); };
        a.openTool = [this](QuorvelKit::ToolID tool) { tools.push_back(tool); };
        a.focusAgent = [this](const QuorvelKit::AgentEvent& e) { focused.push_back(e); };
        a.openAIUsage = [this](std::optional<QuorvelKit::AIProvider> p) { aiUsage.push_back(p); };
        a.agentAppRunning = [this](const QuorvelKit::AgentEvent&) {
            ++appRunningAsked;
            return appRunning;
        };
        a.hooks = [this] { return QuorvelKit::AgentHooks(folder.path().toStdString(), "/opt/q/quorvel"); };
        alerts = std::make_unique<AgentAlerts>(*defaults, std::move(a));
        return *alerts;
    }

    // offset is added to the virtual now, so event(-60) is dated before it and event() exactly at
    // it.
    QuorvelKit::AgentEvent event(double offset = 0,
                                 QuorvelKit::AgentEventKind kind = QuorvelKit::AgentEventKind::done) {
        QuorvelKit::AgentEvent e;
        e.kind = kind;
        e.date = clock->now().adding(offset);
        return e;
    }

    // Declared before defaults, so it is destroyed after them and the folder outlives the store
    // that uses it.
    QTemporaryDir folder;
    std::shared_ptr<VirtualClock> clock;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AgentAlerts> alerts;
    bool panelOpen = false;
    bool appRunning = false;
    int appRunningAsked = 0;
    QStringList flashes;
    std::vector<std::string> sounds;
    std::vector<QuorvelKit::ToolID> tools;
    std::vector<QuorvelKit::AgentEvent> focused;
    std::vector<std::optional<QuorvelKit::AIProvider>> aiUsage;
};

} // namespace Quorvel::Testing
