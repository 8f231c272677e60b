/*
 * Builds the module record that offers the AI usage tool and its Home card, with closures that
 * create the widgets on demand and pair watch(false) with unwatch(false) as the card appears and
 * disappears.
 */
#include "Quorvel/Tools/AIUsage/AIUsageModule.h"
#include "Quorvel/Tools/AIUsage/AIUsageCard.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/AIUsage/AIUsageTool.h"

namespace Quorvel {

ToolModule aiUsageModule(AIUsageStore& store, UserDefaults& defaults) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::aiUsage;
    // Captures by reference, so store and defaults must outlive the module.
    module.makeView = [&store, &defaults](QWidget* parent) -> QWidget* {
        return new AIUsageTool(store, defaults, parent);
    };
    ToolModule::HomeCard card;
    card.widget = QuorvelKit::HomeWidget::aiUsage;
    card.make = [&store](QWidget* parent) -> QWidget* { return new AIUsageCard(store, parent); };
    card.appear = [&store] { store.watch(false); };
    card.disappear = [&store] { store.unwatch(false); };
    module.homeCard = std::move(card);
    return module;
}

} // namespace Quorvel
