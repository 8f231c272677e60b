/*
 * Declares the function that wraps a stocks store as a tool module.
 */
#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class StocksStore;

ToolModule stocksModule(StocksStore& store);

} // namespace Quorvel
