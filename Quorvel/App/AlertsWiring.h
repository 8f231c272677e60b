#pragma once
// Puts the alert centre and the limit watch into the running application:
// the centre hangs its cards from the notch, reaches the panel, the live
// status, the sound theme, the terminal focus and the hooks; the watch
// feeds the closed notch's limit ear.
namespace Quorvel {

class AgentAlerts;
class AppStores;
class LimitWatch;

// Creates both (once) over the application's stores; before the notch shows.
void installAlerts(AppStores& stores);
// The launch step: relayed events, hook repair, then the limit watch.
void startAlerts();
LimitWatch* sharedLimitWatch();

} // namespace Quorvel
