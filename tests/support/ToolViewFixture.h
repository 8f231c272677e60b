#pragma once
// A tool's view under test: virtual time, the user's defaults in a fresh
// folder, and the live status line the view reports to. The test makes the
// view into `tool`; it goes before the defaults it reads.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "tests/support/MotionFixture.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

template <class View>
class ToolViewFixture : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        clock = std::make_shared<Quorvel::VirtualClock>();
        Quorvel::Clock::install(clock);
        defaults = std::make_unique<Quorvel::UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
    }
    void TearDown() override {
        tool.reset();
        defaults.reset();
        Quorvel::Clock::install(nullptr);
        MotionFixture::TearDown();
    }

    QTemporaryDir dir;
    std::shared_ptr<Quorvel::VirtualClock> clock;
    Quorvel::LiveStatus live;
    std::unique_ptr<Quorvel::UserDefaults> defaults;
    std::unique_ptr<View> tool;
};
