/*
 * Describes the tool to the shell as functions to be called later: building the view, building the
 * Home card and starting the history. The three lambdas hold the store by reference, so it must
 * outlive the module and the widgets made from it.
 */
#include "Quorvel/Tools/Clipboard/ClipboardModule.h"
#include "Quorvel/Tools/Clipboard/ClipboardCard.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Clipboard/ClipboardTool.h"

namespace Quorvel {

ToolModule clipboardModule(ClipboardStore& store) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::clipboard;
    module.makeView = [&store](QWidget* parent) -> QWidget* { return new ClipboardTool(store, parent); };
    ToolModule::HomeCard card;
    card.widget = QuorvelKit::HomeWidget::clipboard;
    card.make = [&store](QWidget* parent) -> QWidget* { return new ClipboardCard(store, parent); };
    module.homeCard = std::move(card);
    module.launch = [&store] { store.start(); };
    return module;
}

} // namespace Quorvel
