#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class LanguageModel;
class LiveStatus;

// Ask: a view over the local model server; no store.
ToolModule askModule(LanguageModel& model, LiveStatus& status);

} // namespace Quorvel
