#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class PortedEventStore;

// The Calendar tool and Home's Today card.
ToolModule calendarModule(PortedEventStore& store);

} // namespace Quorvel
