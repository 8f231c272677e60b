/*
 * Computes the Home cards' layout and applies the picker's rules to a list of chosen widgets.
 * frames() takes its row height from cardHeight(), so both agree on the number of rows. The caller
 * owns the list; toggled() returns a changed copy.
 */
#include "QuorvelKit/Home/HomeGrid.h"

#include <algorithm>
#include <cmath>

namespace QuorvelKit {

double HomeGrid::cardHeight(std::size_t count, double available) {
    const auto rows = std::size_t(std::ceil(double(count) / kColumns));
    // At least one row is assumed, so zero cards do not divide by zero. Four cards in a height of
    // 210 make two rows: (210 - 10) / 2 = 100 each.
    const double n = rows >= 2 ? double(rows) : 1.0;
    return (available - kSpacing * (n - 1)) / n;
}

std::vector<Rect> HomeGrid::frames(std::size_t count, Size size) {
    std::vector<Rect> frames;
    frames.reserve(count);
    const double width = (size.width - kSpacing * (kColumns - 1)) / kColumns;
    const double height = cardHeight(count, size.height);
    for (std::size_t i = 0; i < count; ++i) {
        // Fills row by row. In a 320 by 210 grid of six cards, each is 100 by 100, and card 4
        // falls in row 1, column 1, at (110, 110).
        const auto row = double(i / kColumns), column = double(i % kColumns);
        frames.push_back({column * (width + kSpacing), row * (height + kSpacing), width, height});
    }
    return frames;
}

bool HomeGrid::isChosen(std::span<const HomeWidget> chosen, HomeWidget widget) {
    return std::find(chosen.begin(), chosen.end(), widget) != chosen.end();
}

std::vector<HomeWidget> HomeGrid::toggled(std::vector<HomeWidget> chosen, HomeWidget widget) {
    if (isChosen(chosen, widget)) {
        std::erase(chosen, widget);
    } else if (chosen.size() < std::size_t(kMaxWidgets)) {
        // When the list is full, neither branch runs and it comes back unchanged.
        chosen.push_back(widget);
    }
    return chosen;
}

std::string_view HomeGrid::title(HomeWidget widget) {
    return widget == HomeWidget::today ? "Today" : QuorvelKit::title(tool(widget));
}

std::optional<std::string> HomeGrid::trailing(HomeWidget widget, std::optional<std::string> weatherPlace) {
    switch (widget) {
    case HomeWidget::revenue:
        return "today";
    case HomeWidget::aiUsage:
        return "Claude";
    case HomeWidget::weather:
        return weatherPlace;
    default:
        return std::nullopt;
    }
}

ToolID HomeGrid::opens(HomeWidget widget, std::span<const ToolID> retired) {
    const ToolID t = tool(widget);
    return std::find(retired.begin(), retired.end(), t) != retired.end() ? ToolID::home : t;
}

std::string HomeGrid::caption(std::size_t chosenCount) {
    return std::to_string(chosenCount) + " of " + std::to_string(kMaxWidgets) +
           " cards. They appear in the order you pick them.";
}

} // namespace QuorvelKit
