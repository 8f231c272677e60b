#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class ShortcutsModel;

// The Shortcuts tool is not offered in the dock; its view is still built
// for its id.
ToolModule shortcutsModule(ShortcutsModel& model);

} // namespace Quorvel
