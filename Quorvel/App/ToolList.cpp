#include "Quorvel/App/ToolList.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Tools/AIUsage/AIUsageModule.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/Home/HomeModule.h"
#include "Quorvel/Tools/Timers/TimersModule.h"
#include "Quorvel/Tools/Calendar/CalendarModule.h"
#include "Quorvel/Tools/Reminders/RemindersModule.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "Quorvel/Shell/LiveStatus.h"

namespace Quorvel {

void installTools(ToolRegistry& registry) {
    registry.add(homeModule(AppSettings::shared(), NotchController::shared(), registry));
    registry.add(aiUsageModule(AIUsageStore::shared(), UserDefaults::standard()));
    registry.add(timersModule(TimersStore::shared(), LiveStatus::shared()));
    registry.add(calendarModule(PortedEventStore::shared()));
    registry.add(remindersModule(PortedEventStore::shared(), LiveStatus::shared()));
}

} // namespace Quorvel
