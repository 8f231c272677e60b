/*
 * Describes the Calendar tool and its Home card to the shell as a ToolModule of functions that
 * build the views or refresh the store when called.
 */
#include "Quorvel/Tools/Calendar/CalendarModule.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Tools/Calendar/CalendarTool.h"
#include "Quorvel/Tools/Calendar/TodayCard.h"

namespace Quorvel {

ToolModule calendarModule(PortedEventStore& store) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::calendar;
    // These functions hold the store by reference, so it must outlive the module and its copies.
    module.makeView = [&store](QWidget* parent) -> QWidget* {
        return new CalendarTool(store, std::nullopt, parent);
    };
    ToolModule::HomeCard card;
    card.widget = QuorvelKit::HomeWidget::today;
    card.make = [&store](QWidget* parent) -> QWidget* { return new TodayCard(store, parent); };
    // Home refreshes what its cards show when it comes on screen.
    card.appear = [&store] {
        store.refreshAccess();
        store.reloadEvents();
        store.reloadReminders();
    };
    module.homeCard = std::move(card);
    return module;
}

} // namespace Quorvel
