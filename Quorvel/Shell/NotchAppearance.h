#pragma once
// What the notch's one black body is at a moment, derived from the notch
// state, the settings and the cards: its content, size and outline radii.
// The notch shows one thing at a time, in this order of precedence: the open
// panel, the voice assistant, an alert card, the closed notch's ears, the
// bare notch.
#include "Quorvel/Shell/NotchCardSource.h"
#include "QuorvelKit/Base/Geometry.h"
#include "QuorvelKit/Catalogue/SettingsChoices.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <optional>

namespace Quorvel {

struct NotchAppearance {
    enum class Content { panel, voice, alert, ears, bare };

    struct Input {
        bool open = false;
        QuorvelKit::Size closed;
        QuorvelKit::Size panel;
        bool hardware = false;
        bool hovering = false;
        QuorvelKit::OpenMode openMode = QuorvelKit::OpenMode::hover;
        QuorvelKit::ClosedStyle closedStyle = QuorvelKit::ClosedStyle::agentRevenue;
        bool hasLive = false;
        std::optional<NotchCardSource::Card> voice; // the assistant is not idle
        std::optional<NotchCardSource::Card> alert; // the alert centre shows a card
    };

    Content content = Content::bare;
    QuorvelKit::Size size;
    double topRadius = 6;
    double bottomRadius = 12;
    bool voiceShowing = false;
    bool showsEars = false;
    bool cardShaped = false;

    static NotchAppearance of(const Input& input);

    // Whether the closed notch shows its side ears for this style; the
    // controller's hover zone widens with them.
    static bool earsShown(QuorvelKit::ClosedStyle style, bool hasLive);
    // Each ear is 78 points wide.
    static constexpr double kEarsWidth = 156;

    bool operator==(const NotchAppearance&) const = default;
};

} // namespace Quorvel
