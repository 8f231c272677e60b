#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/NotchState.h"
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
} // namespace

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
    if (!table.panelOpen) table.panelOpen = [] { return NotchController::shared().state().open(); };
    if (!table.setPanelOpen) table.setPanelOpen = [](bool open) { NotchController::shared().setOpen(open); };
    if (!table.showTool)
        table.showTool = [](QuorvelKit::ToolID tool) { NotchController::shared().state().setTool(tool); };
    return table;
}

VoiceSkillStoresOverride::VoiceSkillStoresOverride(VoiceSkillStores stores)
    : previous_(std::move(overrideSlot())) {
    overrideSlot() = std::make_unique<VoiceSkillStores>(std::move(stores));
}

VoiceSkillStoresOverride::~VoiceSkillStoresOverride() { overrideSlot() = std::move(previous_); }

} // namespace Quorvel
