/*
 * Packs the Reminders tool as a shell module; makeView keeps references, so the store and live
 * status must outlive the module.
 */
#include "Quorvel/Tools/Reminders/RemindersModule.h"
#include "Quorvel/Tools/Reminders/RemindersTool.h"

namespace Quorvel {

ToolModule remindersModule(PortedEventStore& store, LiveStatus& live) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::reminders;
    module.makeView = [&store, &live](QWidget* parent) -> QWidget* {
        return new RemindersTool(store, live, parent);
    };
    return module;
}

} // namespace Quorvel
