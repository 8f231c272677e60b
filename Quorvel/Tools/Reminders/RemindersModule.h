/*
 * Declares the function that offers the Reminders tool as a module.
 */
#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class LiveStatus;
class PortedEventStore;

ToolModule remindersModule(PortedEventStore& store, LiveStatus& live);

} // namespace Quorvel
