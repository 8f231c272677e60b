#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class ClipboardStore;

// The Clipboard tool, its Home card, and the start of the history at launch.
ToolModule clipboardModule(ClipboardStore& store);

} // namespace Quorvel
