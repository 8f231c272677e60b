#pragma once
#include "Quorvel/Shell/ToolApi/ToolModule.h"

namespace Quorvel {

class AppSettings;
class NotchController;

// Home: the dashboard of cards. A tapped card shows its tool in the panel.
ToolModule homeModule(AppSettings& settings, NotchController& notch, const ToolRegistry& tools);

} // namespace Quorvel
