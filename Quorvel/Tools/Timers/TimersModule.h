#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class LiveStatus;
class TimersStore;

// The Timers tool, Home's timer card and the closed ear's countdown (which
// reads the nearest end the store publishes to the live status).
ToolModule timersModule(TimersStore& store, LiveStatus& live);

} // namespace Quorvel
