#pragma once
// Puts the assistant together: the application's voice center gets what it
// asks of the notch, the system-wide keys and the desktop. No hold to talk
// begins in this build, so a press of the hot key toggles the notch. Nothing
// here starts a request, grabs a key, opens the
// microphone or writes a setting.
//
// For end-to-end tests only: with QUORVEL_TEST_HOOK_DIR set, every Escape
// request of the assistant and every change of its phase and answer is
// written to "voice-probe.txt" in that folder (one "escape <0|1>",
// "phase <name>" or "answer <text>" a line). With QUORVEL_VOICE_PROBE also
// set, its text is handed to the assistant once the application has
// launched, with the skills attached (made over the application's stores
// and the notch), as if it had been heard.
#include <QString>

namespace Quorvel {
class AppStores;
class NotchController;
} // namespace Quorvel

namespace Quorvel::VoiceWiring {

inline constexpr const char* kProbeEnvironment = "QUORVEL_VOICE_PROBE";
inline constexpr const char* kProbeFileName = "voice-probe.txt";

// Installs the center's hooks over the application's stores and `notch`
// (main thread, once).
void install(AppStores& stores, NotchController& notch);
// Runs the probe's request when the environment asks for one.
void startProbe(AppStores& stores, NotchController& notch);

} // namespace Quorvel::VoiceWiring
