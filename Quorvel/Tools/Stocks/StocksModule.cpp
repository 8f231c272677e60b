/*
 * Builds the Stocks module: a tool view and a home card over one store, held by reference, which
 * must outlive both. Appear and disappear must stay paired, since start() adds a viewer and stop()
 * takes one away.
 */
#include "Quorvel/Tools/Stocks/StocksModule.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/Stocks/StocksTool.h"

namespace Quorvel {

ToolModule stocksModule(StocksStore& store) {
    ToolModule module;
    module.id = ToolID::stocks;
    module.makeView = [&store](QWidget* parent) -> QWidget* {
        return new StocksTool(store, Theme::accent(ToolID::stocks), parent);
    };
    ToolModule::HomeCard card;
    card.widget = QuorvelKit::HomeWidget::stocks;
    card.make = [&store](QWidget* parent) -> QWidget* { return new StocksCard(store, parent); };
    card.appear = [&store] { store.start(); };
    card.disappear = [&store] { store.stop(); };
    module.homeCard = std::move(card);
    return module;
}

} // namespace Quorvel
