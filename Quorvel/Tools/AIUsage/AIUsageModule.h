#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class AIUsageStore;
class UserDefaults;

// AI Usage: the tool view, its Home card, and Home counting as a viewer of
// the store's 30 s refresh while the card is on screen.
ToolModule aiUsageModule(AIUsageStore& store, UserDefaults& defaults);

} // namespace Quorvel
