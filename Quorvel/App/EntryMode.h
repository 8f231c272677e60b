#pragma once
// What the executable does, decided from its command line before anything
// else starts. A flag counts at any position, the program name included;
// every other word is ignored.
//   --agent-event       relay one coding-agent event (the words after the
//                       first "--agent-event"), exit 0
//   --import-voice-key  store one line of standard input as the
//                       text-to-speech key, print "Saved." or "Not saved.",
//                       exit 0
//   anything else       run the notch application
//
// Nothing here touches Qt: the small `quorvel` launcher decides with it and
// relays agent events without loading the application's libraries.
#include <string>
#include <vector>

namespace Quorvel {

enum class EntryMode { agentEvent, importVoiceKey, application };

EntryMode entryMode(const std::vector<std::string>& words);

// The words after the first "--agent-event" (none when it is absent).
std::vector<std::string> agentEventWords(const std::vector<std::string>& words);

} // namespace Quorvel
