/*
 * Describes the teleprompter as a tool module whose factory builds a new view on each call, over
 * the same store, which must outlive the factory.
 */
#include "Quorvel/Tools/Teleprompter/TeleprompterModule.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterTool.h"

namespace Quorvel {

ToolModule teleprompterModule(TeleprompterStore& store) {
    ToolModule module;
    module.id = ToolID::teleprompter;
    module.makeView = [&store](QWidget* parent) -> QWidget* {
        return new TeleprompterTool(store, Theme::accent(ToolID::teleprompter), parent);
    };
    return module;
}

} // namespace Quorvel
