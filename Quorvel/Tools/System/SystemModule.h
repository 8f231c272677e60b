#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class KeepAwake;
class SystemMonitor;

ToolModule systemModule(SystemMonitor& monitor, KeepAwake& keep);
// The same, for a machine of `cores` cores (this machine's count above).
ToolModule systemModule(SystemMonitor& monitor, KeepAwake& keep, int cores);

} // namespace Quorvel
