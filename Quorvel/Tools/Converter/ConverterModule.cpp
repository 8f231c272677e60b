#include "Quorvel/Tools/Converter/ConverterModule.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Converter/ConverterTool.h"

namespace Quorvel {

ToolModule converterModule(UserDefaults& defaults) {
    ToolModule module;
    module.id = ToolID::converter;
    module.makeView = [&defaults](QWidget* parent) -> QWidget* {
        return new ConverterTool(defaults, Theme::accent(ToolID::converter), parent);
    };
    return module;
}

} // namespace Quorvel
