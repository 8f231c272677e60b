#pragma once
// Short event sounds from the desktop's sound theme (libcanberra with
// freedesktop event ids such as "complete"). Silent when the theme, the
// sound or an audio device is missing. Tests install a player that records.
//
// Sounds are handed to the sound server on a worker thread of their own
// (connecting, reading the sound file and waiting for the server to take
// the stream never hold up the interface), in the order they were asked for.
#include <QString>
#include <functional>

namespace Quorvel::ThemeSound {

using Player = std::function<void(const QString& eventId)>;

// A sound that must be heard: a timer's end. It plays whatever else is
// playing and whatever failed before, and two asked for at once both play.
void play(const QString& eventId);

// A sound of something that can come in bursts (the agent alerts: a
// thousand events in a few seconds): let go while another such sound
// plays, and for a while after the sound server refused one. The test
// player does not apply.
void playUnlessBusy(const QString& eventId);

// Replaces the player of play() for the process; an empty player restores
// libcanberra.
void install(Player player);

// Blocks until every sound asked for so far has been handed to the sound
// server or refused (tests).
void waitUntilHandedOver();

} // namespace Quorvel::ThemeSound
