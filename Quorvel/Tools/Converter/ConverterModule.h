#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class LiveStatus;
class UserDefaults;

// The unit converter: a view with its choices in user defaults; no store.
ToolModule converterModule(UserDefaults& defaults, LiveStatus& live);

} // namespace Quorvel
