#include "Quorvel/Tools/Shelf/ShelfModule.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Shelf/ShelfTool.h"

namespace Quorvel {

ToolModule shelfModule(ShelfStore& store) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::shelf;
    module.makeView = [&store](QWidget* parent) -> QWidget* { return new ShelfTool(store, parent); };
    return module;
}

} // namespace Quorvel
