#pragma once

namespace Quorvel {

class AppStores;
class NotchController;

// Puts every tool this build has into the registry of `stores`, one line per
// tool, in the order their launch steps run, each over the stores of
// `stores` and its settings.
void installTools(AppStores& stores, NotchController& notch);

} // namespace Quorvel
