#pragma once
// The stores a notch controller reads, made fresh for one test. Declare it
// before the controller so it outlives it.
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "tests/support/TestAppSettings.h"

namespace Quorvel {

struct NotchTestStores : TestAppSettings {
    LiveStatus live;
    ToolRegistry tools;
    ClosedEarFeeds ears;

    NotchController::Stores operator()() { return {settings, live, tools, ears}; }
};

} // namespace Quorvel
