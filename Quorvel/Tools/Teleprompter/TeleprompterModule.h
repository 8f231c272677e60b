#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class TeleprompterStore;

// The teleprompter: its view over the one shared store.
ToolModule teleprompterModule(TeleprompterStore& store);

} // namespace Quorvel
