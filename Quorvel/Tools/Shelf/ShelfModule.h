#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class ShelfStore;

// The File Shelf tool.
ToolModule shelfModule(ShelfStore& store);

} // namespace Quorvel
