#pragma once
// Virtual time and the user's defaults in a fresh folder, for tests of a
// store or view that reads both. A subclass ends what it made over them in
// its own TearDown before calling this one's.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "tests/support/MotionFixture.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class ClockDefaultsFixture : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        clock = std::make_shared<Quorvel::VirtualClock>();
        Quorvel::Clock::install(clock);
        defaults = std::make_unique<Quorvel::UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
    }
    void TearDown() override {
        defaults.reset();
        Quorvel::Clock::install(nullptr);
        MotionFixture::TearDown();
    }

    QTemporaryDir dir;
    std::shared_ptr<Quorvel::VirtualClock> clock;
    std::unique_ptr<Quorvel::UserDefaults> defaults;
};
