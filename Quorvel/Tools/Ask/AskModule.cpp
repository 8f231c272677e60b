/*
 * Pairs the Ask tool's id with a factory that builds its view.
 */
#include "Quorvel/Tools/Ask/AskModule.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Ask/AskTool.h"

namespace Quorvel {

// Both arguments must outlive the module, whose factory captures them by reference.
ToolModule askModule(LanguageModel& model, LiveStatus& status) {
    ToolModule module;
    module.id = ToolID::ask;
    module.makeView = [&model, &status](QWidget* parent) -> QWidget* {
        return new AskTool(model, status, Theme::accent(ToolID::ask), parent);
    };
    return module;
}

} // namespace Quorvel
