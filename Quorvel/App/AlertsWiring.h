#pragma once
// Puts the alert centre and the limit watch into the running application:
// the centre hangs its cards from the notch, reaches the panel, the live
// status, the sound theme, the terminal focus and the hooks; the watch
// feeds the closed notch's limit ear.
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"

#include <optional>

namespace Quorvel {

class AppStores;
class LimitWatch;
class NotchController;

// What the closed notch's limit ear shows for the watch's glance: the
// provider, its level's tint, the share used and the window's label; none
// while the watch has no glance.
std::optional<ClosedEarFeeds::Limit> limitEar(const LimitWatch& watch);

// Creates both once over the application's stores and hands them to
// `stores` (AppStores::alerts, AppStores::limitWatch); before the notch
// shows. Later calls do nothing.
void installAlerts(AppStores& stores, NotchController& notch);
// The launch step: relayed events, hook repair, then the limit watch.
void startAlerts(AppStores& stores);

} // namespace Quorvel
