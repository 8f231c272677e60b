#pragma once
// The Home dashboard's rules: which cards it shows and how they share the
// room, how the picker adds and removes cards, and where a card leads.
#include "QuorvelKit/Base/Geometry.h"
#include "QuorvelKit/Catalogue/SettingsChoices.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct HomeGrid {
    static constexpr int kMaxWidgets = 6;
    static constexpr int kColumns = 3;
    static constexpr double kSpacing = 10; // between cards in both directions

    // The height of every card for `count` cards in `available` points of
    // height: one to three cards take it all, four to six share it in two
    // rows, longer stored lists in ceil(count ÷ 3) rows.
    static double cardHeight(std::size_t count, double available);
    // Each card's frame in a grid of `size`, in list order (y down).
    static std::vector<Rect> frames(std::size_t count, Size size);

    // The picker: a chosen widget is removed everywhere it occurs; an
    // unchosen one goes last, unless six are chosen already.
    static std::vector<HomeWidget> toggled(std::vector<HomeWidget> chosen, HomeWidget widget);
    static bool isChosen(std::span<const HomeWidget> chosen, HomeWidget widget);

    // "Today" for the today card, else its tool's title.
    static std::string_view title(HomeWidget widget);
    // The text right of a card's title: "today" for revenue, "Claude" for
    // AI usage, the place's name for weather (none without a place).
    static std::optional<std::string> trailing(HomeWidget widget, std::optional<std::string> weatherPlace);
    // The tool a tap opens; a retired tool gives way to Home.
    static ToolID opens(HomeWidget widget, std::span<const ToolID> retired = kRetiredTools);
    // The picker caption: "2 of 6 cards. They appear in the order you pick them."
    static std::string caption(std::size_t chosenCount);
};

} // namespace QuorvelKit
