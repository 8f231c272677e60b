/*
 * Gives unset panel and alert entries a callable default, keeps set ones, and leaves an empty
 * flash empty.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

namespace Quorvel {

void VoiceSkillStores::fillAbsent() {
    if (!panelOpen) panelOpen = [] { return false; };
    if (!setPanelOpen) setPanelOpen = [](bool) {};
    if (!showTool) showTool = [](QuorvelKit::ToolID) {};
    if (!alerts) alerts = [] { return static_cast<AgentAlerts*>(nullptr); };
}

} // namespace Quorvel
