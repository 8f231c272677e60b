/*
 * Runs the onboarding and What's New controllers over real settings stores in a temporary folder,
 * with callbacks that only record. open() builds the stores and hands raw pointers to them to both
 * controllers. It can be called again, for instance on the same path to imitate a restart, but any
 * open window should be destroyed first, since the old stores go away. Animations move only when
 * settle() runs the frames.
 */
#pragma once
// The first run over a defaults file of the test's own, a virtual clock,
// hand-stepped animation frames and a recording notch.
#include "Quorvel/Features/FirstRun/FirstRunWindows.h"
#include "Quorvel/Features/FirstRun/OnboardingSteps.h"
#include "Quorvel/Features/SettingsWindow/AgentAlertsLink.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/Autostart.h"
#include "Quorvel/Settings/AppSettings.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/StoredAgentAlerts.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace Quorvel::Testing {

// Agent hooks as the test sets them; counts the re-reads.
class FakeHooks : public StoredAgentAlerts {
public:
    using StoredAgentAlerts::StoredAgentAlerts;
    bool claudeOn() const override { return claude; }
    bool codexOn() const override { return codex; }
    void refreshHookState() override { ++refreshes; }
    bool claude = false;
    bool codex = false;
    int refreshes = 0;
};

class FirstRunFixture : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // Without a folder SetUp ends here, and the clock and the stores stay null.
        ASSERT_TRUE(dir.isValid());
        clock = std::make_shared<VirtualClock>();
        Clock::install(clock);
        open(dir.filePath("defaults.json"));
    }
    // The windows go first, while the stores behind their services still exist. Step views and the
    // clock are installed through static calls, so they are cleared here to keep the next test
    // from inheriting them.
    void TearDown() override {
        onboardingController.destroyWindow();
        whatsNewController.destroyWindow();
        OnboardingStepViews::install(QuorvelKit::OnboardingStep::look, {});
        OnboardingStepViews::install(QuorvelKit::OnboardingStep::tools, {});
        OnboardingStepViews::install(QuorvelKit::OnboardingStep::done, {});
        Clock::install(nullptr);
        MotionFixture::TearDown();
    }
    void open(const QString& path) {
        // On a repeated call these two must go before the defaults they were built on are replaced
        // below.
        hooks.reset();
        settings.reset();
        defaults = std::make_unique<UserDefaults>(path);
        // mkpath also succeeds when the folder exists, so open() can run again. Autostart then
        // works in this folder and not in the user's own.
        QDir().mkpath(dir.filePath("autostart"));
        autostart = std::make_shared<Autostart>(dir.filePath("autostart"), "/usr/bin/quorvel");
        settings = std::make_unique<AppSettings>(*defaults, autostart);
        hooks = std::make_unique<FakeHooks>(*defaults);
        FirstRunServices s;
        s.settings = settings.get();
        s.defaults = defaults.get();
        s.alerts = hooks.get();
        s.openHome = [this] { ++homeOpened; };
        s.flash = [this](const QString& text) { flashes << text; };
        // Handed over at this point, so a test that wants another version sets it and calls open()
        // again.
        s.version = version;
        onboardingController.setServices(s);
        whatsNewController.setServices(s);
        installFirstRunSteps();
    }
    // Lets the frames and the event loop catch up.
    void settle(double seconds = 1.5) {
        // Frames run first, so that events they post are handled within the same call.
        frames_->run(seconds);
        QCoreApplication::processEvents();
    }

    // The first-run windows as the application makes them, over this
    // test's services.
    OnboardingWindowController& controller() { return onboardingController; }
    WhatsNewWindowController& whatsNew() { return whatsNewController; }

    // Members are destroyed in reverse order, so the folder is removed after everything that uses
    // it.
    QTemporaryDir dir;
    std::shared_ptr<VirtualClock> clock;
    std::unique_ptr<UserDefaults> defaults;
    std::shared_ptr<Autostart> autostart;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<FakeHooks> hooks;
    QString version = QStringLiteral("1.0.2");
    int homeOpened = 0;
    QStringList flashes;
    // Declared after the stores, so the controllers are destroyed before the objects they hold raw
    // pointers to.
    OnboardingWindowController onboardingController;
    WhatsNewWindowController whatsNewController;
};

} // namespace Quorvel::Testing
