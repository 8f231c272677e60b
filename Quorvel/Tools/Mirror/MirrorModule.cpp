/*
 * Fills in a ToolModule whose view factory holds `defaults` by reference, so that object must
 * outlive the module and each view made from it.
 */
#include "Quorvel/Tools/Mirror/MirrorModule.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Mirror/MirrorTool.h"

namespace Quorvel {

ToolModule mirrorModule(UserDefaults& defaults, std::function<std::unique_ptr<CameraBackend>()> makeCamera) {
    ToolModule module;
    module.id = ToolID::mirror;
    module.makeView = [&defaults, makeCamera](QWidget* parent) -> QWidget* {
        return new MirrorTool(makeCamera(), defaults, Theme::accent(ToolID::mirror), parent);
    };
    return module;
}

} // namespace Quorvel
