#pragma once
// Short event sounds from the desktop's sound theme (libcanberra with
// freedesktop event ids such as "complete"). Silent when the theme, the
// sound or an audio device is missing. Tests install a player that records.
#include <QString>
#include <functional>

namespace Quorvel::ThemeSound {

using Player = std::function<void(const QString& eventId)>;

void play(const QString& eventId);
// The process's one libcanberra output, one sound at a time, for every
// other player of event sounds (the agent alerts): neither the test
// player nor the end-to-end record applies.
void playThroughSharedOutput(const QString& eventId);
// Replaces the player for the process; an empty player restores libcanberra.
void install(Player player);

} // namespace Quorvel::ThemeSound
