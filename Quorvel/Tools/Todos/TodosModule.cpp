/*
 * Builds the module record whose two factories create the tool and its Home card on request; both
 * capture the store by reference, so it must outlive the module and the widgets made from it.
 */
#include "Quorvel/Tools/Todos/TodosModule.h"
#include "Quorvel/Tools/Todos/TodoStore.h"
#include "Quorvel/Tools/Todos/TodosCard.h"
#include "Quorvel/Tools/Todos/TodosTool.h"

namespace Quorvel {

ToolModule todosModule(TodoStore& store) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::todos;
    module.makeView = [&store](QWidget* parent) -> QWidget* { return new TodosTool(store, parent); };
    ToolModule::HomeCard card;
    card.widget = QuorvelKit::HomeWidget::todos;
    card.make = [&store](QWidget* parent) -> QWidget* { return new TodosCard(store, parent); };
    module.homeCard = std::move(card);
    return module;
}

} // namespace Quorvel
