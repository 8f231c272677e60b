#pragma once
// The closed choices of the notch's own settings that are stored by raw
// value: how the notch opens, which screen carries it, and the Home
// dashboard's cards. (The panel size lives with the notch geometry, the
// looks and the closed-notch styles with the tool catalogue.)
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "QuorvelKit/Base/RawValue.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

namespace QuorvelKit {

enum class OpenMode : std::uint8_t { hover, click };

inline constexpr std::array<OpenMode, 2> kOpenModes{OpenMode::hover, OpenMode::click};

constexpr std::string_view raw(OpenMode mode) {
    return mode == OpenMode::click ? "click" : "hover";
}

template <> constexpr std::span<const OpenMode> allCases<OpenMode>() {
    return kOpenModes;
}

enum class DisplayChoice : std::uint8_t { automatic, main, mouse };

inline constexpr std::array<DisplayChoice, 3> kDisplayChoices{DisplayChoice::automatic, DisplayChoice::main,
                                                              DisplayChoice::mouse};

constexpr std::string_view raw(DisplayChoice choice) {
    switch (choice) {
    case DisplayChoice::automatic:
        return "automatic";
    case DisplayChoice::main:
        return "main";
    case DisplayChoice::mouse:
        return "mouse";
    }
    return "automatic";
}

template <> constexpr std::span<const DisplayChoice> allCases<DisplayChoice>() {
    return kDisplayChoices;
}

// A card of the Home dashboard; its raw value is its id.
enum class HomeWidget : std::uint8_t {
    revenue,
    system,
    aiUsage,
    nowPlaying,
    today,
    weather,
    timer,
    stocks,
    todos,
    clipboard
};

inline constexpr std::array<HomeWidget, 10> kHomeWidgets{
    HomeWidget::revenue, HomeWidget::system,    HomeWidget::aiUsage, HomeWidget::nowPlaying,
    HomeWidget::today,   HomeWidget::weather,   HomeWidget::timer,   HomeWidget::stocks,
    HomeWidget::todos,   HomeWidget::clipboard,
};

// The Home dashboard of a new user, in order.
inline constexpr std::array<HomeWidget, 6> kDefaultHomeWidgets{HomeWidget::revenue, HomeWidget::aiUsage,
                                                               HomeWidget::system,  HomeWidget::nowPlaying,
                                                               HomeWidget::today,   HomeWidget::weather};

constexpr std::string_view raw(HomeWidget widget) {
    switch (widget) {
    case HomeWidget::revenue:
        return "revenue";
    case HomeWidget::system:
        return "system";
    case HomeWidget::aiUsage:
        return "aiUsage";
    case HomeWidget::nowPlaying:
        return "nowPlaying";
    case HomeWidget::today:
        return "today";
    case HomeWidget::weather:
        return "weather";
    case HomeWidget::timer:
        return "timer";
    case HomeWidget::stocks:
        return "stocks";
    case HomeWidget::todos:
        return "todos";
    case HomeWidget::clipboard:
        return "clipboard";
    }
    return "revenue";
}

template <> constexpr std::span<const HomeWidget> allCases<HomeWidget>() {
    return kHomeWidgets;
}

// The tool a card belongs to and opens.
constexpr ToolID tool(HomeWidget widget) {
    switch (widget) {
    case HomeWidget::revenue:
        return ToolID::sales;
    case HomeWidget::system:
        return ToolID::system;
    case HomeWidget::aiUsage:
        return ToolID::aiUsage;
    case HomeWidget::nowPlaying:
        return ToolID::nowPlaying;
    case HomeWidget::today:
        return ToolID::calendar;
    case HomeWidget::weather:
        return ToolID::weather;
    case HomeWidget::timer:
        return ToolID::timers;
    case HomeWidget::stocks:
        return ToolID::stocks;
    case HomeWidget::todos:
        return ToolID::todos;
    case HomeWidget::clipboard:
        return ToolID::clipboard;
    }
    return ToolID::home;
}

} // namespace QuorvelKit
