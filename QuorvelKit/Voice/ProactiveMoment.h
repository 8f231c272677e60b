#pragma once
// The kinds of notice the assistant may raise by itself. The raw value is
// the case name and is what settings store ("voice.moments"); the order of
// the cases is the order of every list built from them.
#include "QuorvelKit/Base/RawValue.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace QuorvelKit {

enum class ProactiveMoment : std::uint8_t {
    morningBrief,
    agentDone,
    aiLimit,
    meetingSoon,
    welcomeBack,
    newSale,
    focusDone,
    limitReset,
    rainSoon,
    battery,
    diskLow,
    eveningWrap,
    runawayProcess,
    stockMove,
    breakNudge,
};

inline constexpr std::array<ProactiveMoment, 15> kProactiveMoments{
    ProactiveMoment::morningBrief, ProactiveMoment::agentDone,   ProactiveMoment::aiLimit,
    ProactiveMoment::meetingSoon,  ProactiveMoment::welcomeBack, ProactiveMoment::newSale,
    ProactiveMoment::focusDone,    ProactiveMoment::limitReset,  ProactiveMoment::rainSoon,
    ProactiveMoment::battery,      ProactiveMoment::diskLow,     ProactiveMoment::eveningWrap,
    ProactiveMoment::runawayProcess, ProactiveMoment::stockMove, ProactiveMoment::breakNudge,
};

constexpr std::string_view raw(ProactiveMoment moment) {
    switch (moment) {
    case ProactiveMoment::morningBrief: return "morningBrief";
    case ProactiveMoment::agentDone: return "agentDone";
    case ProactiveMoment::aiLimit: return "aiLimit";
    case ProactiveMoment::meetingSoon: return "meetingSoon";
    case ProactiveMoment::welcomeBack: return "welcomeBack";
    case ProactiveMoment::newSale: return "newSale";
    case ProactiveMoment::focusDone: return "focusDone";
    case ProactiveMoment::limitReset: return "limitReset";
    case ProactiveMoment::rainSoon: return "rainSoon";
    case ProactiveMoment::battery: return "battery";
    case ProactiveMoment::diskLow: return "diskLow";
    case ProactiveMoment::eveningWrap: return "eveningWrap";
    case ProactiveMoment::runawayProcess: return "runawayProcess";
    case ProactiveMoment::stockMove: return "stockMove";
    case ProactiveMoment::breakNudge: return "breakNudge";
    }
    return {};
}

template <> constexpr std::span<const ProactiveMoment> allCases<ProactiveMoment>() { return kProactiveMoments; }

// The identifier lists and transitions use: the raw value.
constexpr std::string_view id(ProactiveMoment moment) { return raw(moment); }

// Switched on for a new user: everything up to the disk warning; the four
// chattier notices wait until the user asks for them.
constexpr bool onByDefault(ProactiveMoment moment) {
    switch (moment) {
    case ProactiveMoment::eveningWrap:
    case ProactiveMoment::runawayProcess:
    case ProactiveMoment::stockMove:
    case ProactiveMoment::breakNudge:
        return false;
    default:
        return true;
    }
}

} // namespace QuorvelKit
