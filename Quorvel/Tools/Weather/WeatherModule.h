/*
 * Declares the function that builds the weather module around a store.
 */
#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class WeatherStore;

ToolModule weatherModule(WeatherStore& store);

} // namespace Quorvel
