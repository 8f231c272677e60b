/*
 * Fills in the converter's module record; the view factory captures the defaults and the live
 * status by reference, so both must outlive the module.
 */
#include "Quorvel/Tools/Converter/ConverterModule.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Converter/ConverterTool.h"

namespace Quorvel {

ToolModule converterModule(UserDefaults& defaults, LiveStatus& live) {
    ToolModule module;
    module.id = ToolID::converter;
    module.makeView = [&defaults, &live](QWidget* parent) -> QWidget* {
        return new ConverterTool(defaults, live, Theme::accent(ToolID::converter), parent);
    };
    return module;
}

} // namespace Quorvel
