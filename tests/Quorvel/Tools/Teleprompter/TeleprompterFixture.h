#pragma once
// A teleprompter store over its own defaults file and a virtual clock, and
// a hand-stepped frame source for the views.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"
#include "tests/support/MotionFixture.h"

#include <QTemporaryDir>
#include <memory>

class TeleprompterFixture : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        clock = std::make_shared<Quorvel::VirtualClock>();
        Quorvel::Clock::install(clock);
        defaults = std::make_unique<Quorvel::UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
    }
    void TearDown() override {
        store.reset();
        defaults.reset();
        Quorvel::Clock::install(nullptr);
        MotionFixture::TearDown();
    }
    Quorvel::TeleprompterStore& makeStore() {
        store = std::make_unique<Quorvel::TeleprompterStore>(*defaults, *clock);
        return *store;
    }
    // The store's offset now.
    double offset() const { return store->offset(clock->now()); }

    QTemporaryDir dir;
    std::shared_ptr<Quorvel::VirtualClock> clock;
    std::unique_ptr<Quorvel::UserDefaults> defaults;
    std::unique_ptr<Quorvel::TeleprompterStore> store;
};
