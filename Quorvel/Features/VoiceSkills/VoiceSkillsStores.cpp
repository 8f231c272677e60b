#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "Quorvel/Tools/Todos/TodoStore.h"

namespace Quorvel {

namespace {
// Main thread only, like every store it names.
std::unique_ptr<VoiceSkillStores>& overrideSlot() {
    static std::unique_ptr<VoiceSkillStores> slot;
    return slot;
}
VoiceSkillStores& installedPanel() {
    static VoiceSkillStores panel;
    return panel;
}
} // namespace

void VoiceSkillStores::installPanel(std::function<bool()> panelOpen, std::function<void(bool)> setPanelOpen,
                                    std::function<void(QuorvelKit::ToolID)> showTool) {
    installedPanel().panelOpen = std::move(panelOpen);
    installedPanel().setPanelOpen = std::move(setPanelOpen);
    installedPanel().showTool = std::move(showTool);
}

const VoiceSkillStores& VoiceSkillStores::current() {
    static VoiceSkillStores table;
    table = overrideSlot() ? *overrideSlot() : VoiceSkillStores{};
    if (!table.timers) table.timers = [] () -> TimersStore& { return TimersStore::shared(); };
    if (!table.todos) table.todos = [] () -> TodoStore& { return TodoStore::shared(); };
    if (!table.note) table.note = [] () -> QuickNoteFile& { return QuickNoteFile::shared(); };
    if (!table.clipboard) table.clipboard = [] () -> ClipboardStore& { return ClipboardStore::shared(); };
    if (!table.nowPlaying) table.nowPlaying = [] () -> NowPlayingService& { return NowPlayingService::shared(); };
    if (!table.shortcuts) table.shortcuts = [] () -> ShortcutsModel& { return ShortcutsModel::shared(); };
    if (!table.events) table.events = [] () -> PortedEventStore& { return PortedEventStore::shared(); };
    // The panel exists only once the application installed it.
    const VoiceSkillStores& panel = installedPanel();
    if (!table.panelOpen) table.panelOpen = panel.panelOpen ? panel.panelOpen : [] { return false; };
    if (!table.setPanelOpen) table.setPanelOpen = panel.setPanelOpen ? panel.setPanelOpen : [](bool) {};
    if (!table.showTool) table.showTool = panel.showTool ? panel.showTool : [](QuorvelKit::ToolID) {};
    return table;
}

VoiceSkillStoresOverride::VoiceSkillStoresOverride(VoiceSkillStores stores)
    : previous_(std::move(overrideSlot())) {
    overrideSlot() = std::make_unique<VoiceSkillStores>(std::move(stores));
}

VoiceSkillStoresOverride::~VoiceSkillStoresOverride() { overrideSlot() = std::move(previous_); }

} // namespace Quorvel
