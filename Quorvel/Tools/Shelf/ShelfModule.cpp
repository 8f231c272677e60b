/*
 * Describes the shelf tool by its id and a view factory; the factory keeps references, so the
 * store and thumbnails must outlive it.
 */
#include "Quorvel/Tools/Shelf/ShelfModule.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Shelf/ShelfTool.h"

namespace Quorvel {

ToolModule shelfModule(ShelfStore& store, ShelfThumbnails& thumbnails) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::shelf;
    module.makeView = [&store, &thumbnails](QWidget* parent) -> QWidget* {
        return new ShelfTool(store, thumbnails, parent);
    };
    return module;
}

} // namespace Quorvel
