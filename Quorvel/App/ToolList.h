#pragma once

namespace Quorvel {

class AppSettings;
class AppStores;
class NotchController;
class ToolRegistry;

// Puts every tool this build has into `registry`, one line per tool, in the
// order their launch steps run, each over the stores of `stores`.
void installTools(ToolRegistry& registry, AppStores& stores, AppSettings& settings, NotchController& notch);

} // namespace Quorvel
