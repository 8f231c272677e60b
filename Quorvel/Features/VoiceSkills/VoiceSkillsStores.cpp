#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

namespace Quorvel {

namespace {

// Main thread only, like every store it names.
VoiceSkillStores& table() {
    static VoiceSkillStores stores;
    return stores;
}

template <class F> void take(F& into, F& from) {
    if (from) into = std::move(from);
}

// The entries `over` filled, put over `under`.
void layer(VoiceSkillStores& under, VoiceSkillStores over) {
    take(under.timers, over.timers);
    take(under.todos, over.todos);
    take(under.note, over.note);
    take(under.clipboard, over.clipboard);
    take(under.nowPlaying, over.nowPlaying);
    take(under.shortcuts, over.shortcuts);
    take(under.events, over.events);
    take(under.panelOpen, over.panelOpen);
    take(under.setPanelOpen, over.setPanelOpen);
    take(under.showTool, over.showTool);
    take(under.sales, over.sales);
    take(under.aiUsage, over.aiUsage);
    take(under.alerts, over.alerts);
    take(under.weather, over.weather);
    take(under.stocks, over.stocks);
    take(under.stocksBaseUrl, over.stocksBaseUrl);
    take(under.systemProbes, over.systemProbes);
    take(under.powerSupplies, over.powerSupplies);
}

void fillPanel(VoiceSkillStores& stores) {
    if (!stores.panelOpen) stores.panelOpen = [] { return false; };
    if (!stores.setPanelOpen) stores.setPanelOpen = [](bool) {};
    if (!stores.showTool) stores.showTool = [](QuorvelKit::ToolID) {};
    if (!stores.alerts) stores.alerts = [] { return static_cast<AgentAlerts*>(nullptr); };
}

} // namespace

void VoiceSkillStores::install(VoiceSkillStores stores) {
    fillPanel(stores);
    table() = std::move(stores);
}

const VoiceSkillStores& VoiceSkillStores::current() {
    VoiceSkillStores& stores = table();
    fillPanel(stores);
    return stores;
}

VoiceSkillStoresOverride::VoiceSkillStoresOverride(VoiceSkillStores stores) : previous_(table()) {
    layer(table(), std::move(stores));
}

VoiceSkillStoresOverride::~VoiceSkillStoresOverride() {
    table() = std::move(previous_);
}

} // namespace Quorvel
