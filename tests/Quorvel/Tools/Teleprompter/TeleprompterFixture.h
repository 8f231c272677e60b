#pragma once
// A teleprompter store over its own defaults file and a virtual clock, and
// a hand-stepped frame source for the views.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"
#include "tests/support/ClockDefaultsFixture.h"

#include <QTemporaryDir>
#include <memory>

class TeleprompterFixture : public ClockDefaultsFixture {
protected:
    void TearDown() override {
        store.reset();
        ClockDefaultsFixture::TearDown();
    }
    Quorvel::TeleprompterStore& makeStore() {
        store = std::make_unique<Quorvel::TeleprompterStore>(*defaults, *clock);
        return *store;
    }
    // The store's offset now.
    double offset() const { return store->offset(clock->now()); }

    std::unique_ptr<Quorvel::TeleprompterStore> store;
};
