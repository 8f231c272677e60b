/*
 * Builds the Shortcuts tool's module record; its view factory holds the model by reference, so the
 * model must outlive the module and the views it makes.
 */
#include "Quorvel/Tools/Shortcuts/ShortcutsModule.h"

#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsTool.h"

namespace Quorvel {

ToolModule shortcutsModule(ShortcutsModel& model) {
    ToolModule module;
    module.id = ToolID::shortcuts;
    module.makeView = [&model](QWidget* parent) -> QWidget* {
        return new ShortcutsTool(model, Theme::accent(ToolID::shortcuts), parent);
    };
    return module;
}

} // namespace Quorvel
