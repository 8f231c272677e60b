#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class ShelfStore;
class ShelfThumbnails;

// The File Shelf tool.
ToolModule shelfModule(ShelfStore& store, ShelfThumbnails& thumbnails);

} // namespace Quorvel
