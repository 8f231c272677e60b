/*
 * Wires the weather tool and its home card into a ToolModule, with callbacks that hold one
 * WeatherStore by reference, so the store must outlive the module.
 */
#include "Quorvel/Tools/Weather/WeatherModule.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "Quorvel/Tools/Weather/WeatherTool.h"

namespace Quorvel {

ToolModule weatherModule(WeatherStore& store) {
    ToolModule module;
    module.id = ToolID::weather;
    module.makeView = [&store](QWidget* parent) -> QWidget* {
        return new WeatherTool(store, Theme::accent(ToolID::weather), parent);
    };
    ToolModule::HomeCard card;
    card.widget = QuorvelKit::HomeWidget::weather;
    card.make = [&store](QWidget* parent) -> QWidget* { return new WeatherCard(store, parent); };
    // Unforced, so a card shown again soon after a fetch keeps the recent forecast instead of
    // loading another.
    card.appear = [&store] { store.refresh(false); };
    card.disappear = [] {};
    card.trailing = [&store]() -> std::optional<QString> {
        if (!store.place()) return std::nullopt;
        return QString::fromStdString(store.place()->name);
    };
    module.homeCard = std::move(card);
    return module;
}

} // namespace Quorvel
