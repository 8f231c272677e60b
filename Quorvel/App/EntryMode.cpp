/*
 * Looks for the two flags among the words by exact match and picks the application when neither is
 * there.
 */
#include "Quorvel/App/EntryMode.h"

#include "QuorvelKit/Agents/AgentHooks.h"

#include <algorithm>

namespace Quorvel {

namespace {
const std::string agentEventFlag{QuorvelKit::kAgentEventFlag};
const std::string importVoiceKeyFlag = "--import-voice-key";
} // namespace

EntryMode entryMode(const std::vector<std::string>& words) {
    // Checked first, so agentEvent wins when both flags are present, in either order.
    if (std::find(words.begin(), words.end(), agentEventFlag) != words.end()) return EntryMode::agentEvent;
    if (std::find(words.begin(), words.end(), importVoiceKeyFlag) != words.end())
        return EntryMode::importVoiceKey;
    return EntryMode::application;
}

std::vector<std::string> agentEventWords(const std::vector<std::string>& words) {
    auto flag = std::find(words.begin(), words.end(), agentEventFlag);
    if (flag == words.end()) return {};
    // A flag in last place gives an empty list.
    return {flag + 1, words.end()};
}

} // namespace Quorvel
