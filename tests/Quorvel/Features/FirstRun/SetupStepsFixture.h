#pragma once
// The onboarding steps over the first run's fixture: a data folder of the
// test's own for the welcome film, a recording notch, and time that moves
// for the main queue and the animation frames together.
#include "FirstRunFixture.h"

#include "Quorvel/Features/FirstRun/SetupSteps.h"
#include "Quorvel/Features/FirstRun/WelcomeFilm.h"
#include "Quorvel/Features/FirstRun/WelcomeStep.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <vector>

namespace Quorvel::Testing {

class SetupStepsTest : public FirstRunFixture {
protected:
    void SetUp() override {
        FirstRunFixture::SetUp();
        WelcomeStep::resetProcessFlags();
        WelcomeFilm::resetLookup();
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        qputenv("XDG_DATA_DIRS", dir.filePath("nowhere").toUtf8());
        context.settings = settings.get();
        context.alerts = hooks.get();
        context.defaults = defaults.get();
        context.next = [this] { ++nexts; };
        context.skip = [this] { ++skips; };
        context.notch.isOpen = [this] { return notchOpen; };
        context.notch.isPinned = [this] { return notchPinned; };
        context.notch.showHome = [this] { ++homes; };
        context.notch.setOpen = [this](bool open) {
            notchOpen = open;
            opens.push_back(open);
        };
    }
    void TearDown() override {
        for (auto step : {QuorvelKit::OnboardingStep::welcome, QuorvelKit::OnboardingStep::mac,
                          QuorvelKit::OnboardingStep::agents, QuorvelKit::OnboardingStep::permissions,
                          QuorvelKit::OnboardingStep::halvo})
            OnboardingStepViews::install(step, {});
        WelcomeFilm::resetLookup();
        FirstRunFixture::TearDown();
    }
    void tick(double seconds) {
        const int frames = int(std::lround(seconds * 120));
        for (int i = 0; i < frames; ++i) {
            clock->advance(1.0 / 120);
            frames_->advance(1.0 / 120);
        }
        QCoreApplication::processEvents();
    }
    // Puts a film where the step looks for it.
    void placeFilm(const char* fixture) {
        QDir().mkpath(dir.filePath("data/quorvel"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/first-run/") + fixture,
                                dir.filePath("data/quorvel/Welcome.webm")));
        WelcomeFilm::resetLookup();
    }

    StepContext context;
    int nexts = 0, skips = 0, homes = 0;
    bool notchOpen = false, notchPinned = false;
    std::vector<bool> opens;
};

} // namespace Quorvel::Testing
