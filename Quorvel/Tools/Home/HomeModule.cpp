#include "Quorvel/Tools/Home/HomeModule.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Tools/Home/HomeTool.h"

namespace Quorvel {

ToolModule homeModule(AppSettings& settings, NotchController& notch, const ToolRegistry& tools) {
    ToolModule module;
    module.id = QuorvelKit::ToolID::home;
    module.makeView = [&settings, &notch, &tools](QWidget* parent) -> QWidget* {
        // A card shows its tool in the panel, opening the panel when closed.
        auto show = [&notch](QuorvelKit::ToolID tool) {
            notch.state().setTool(tool);
            if (!notch.state().open()) notch.setOpen(true);
        };
        return new HomeTool(settings, tools, show, parent);
    };
    return module;
}

} // namespace Quorvel
