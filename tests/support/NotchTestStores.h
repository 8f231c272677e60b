#pragma once
// The stores a notch controller reads, made fresh for one test. Declare it
// before the controller so it outlives it.
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

struct NotchTestStores {
    LiveStatus live;
    ToolRegistry tools;
    ClosedEarFeeds ears;

    // Over the process's settings, which the test guard resets.
    NotchController::Stores operator()() { return {AppSettings::shared(), live, tools, ears}; }
};

} // namespace Quorvel
