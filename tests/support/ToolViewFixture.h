#pragma once
// A tool's view under test: virtual time, the user's defaults in a fresh
// folder, and the live status line the view reports to. The test makes the
// view into `tool`; it goes before the defaults it reads.
#include "Quorvel/Shell/LiveStatus.h"
#include "tests/support/ClockDefaultsFixture.h"

#include <memory>

template <class View> class ToolViewFixture : public ClockDefaultsFixture {
protected:
    void TearDown() override {
        tool.reset();
        ClockDefaultsFixture::TearDown();
    }

    Quorvel::LiveStatus live;
    std::unique_ptr<View> tool;
};
