/*
 * Bundles the tool's view factory, bound to the store, with the Home card factory, bound to the
 * live status; both capture by reference, so store and live status must outlive the module.
 */
#include "Quorvel/Tools/Timers/TimersModule.h"
#include "Quorvel/Tools/Timers/TimerCard.h"
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "Quorvel/Tools/Timers/TimersTool.h"

namespace Quorvel {

ToolModule timersModule(TimersStore& store, LiveStatus& live) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::timers;
    module.makeView = [&store](QWidget* parent) -> QWidget* { return new TimersTool(store, parent); };
    ToolModule::HomeCard card;
    card.widget = QuorvelKit::HomeWidget::timer;
    card.make = [&live](QWidget* parent) -> QWidget* { return new TimerCard(live, parent); };
    module.homeCard = std::move(card);
    return module;
}

} // namespace Quorvel
