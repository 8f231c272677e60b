#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class UserDefaults;

// The emoji picker: a view with its category and recents in user
// defaults; the catalogue is built when the picker is first shown.
ToolModule emojiModule(UserDefaults& defaults);

} // namespace Quorvel
