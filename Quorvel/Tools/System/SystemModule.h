#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class KeepAwake;
class SystemMonitor;

ToolModule systemModule(SystemMonitor& monitor, KeepAwake& keep);

} // namespace Quorvel
