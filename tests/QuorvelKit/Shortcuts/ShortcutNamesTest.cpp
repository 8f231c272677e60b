/*
 * Checks the text handling behind a list of shortcuts: which names are accepted, how they are
 * ordered, searched, split into pinned and other, and decorated with a symbol, initial and hue. It
 * also covers turning raw tool output into text that can be shown. The functions are called with
 * plain values and keep nothing between the tests.
 */
#include "QuorvelKit/Shortcuts/ShortcutNames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace QuorvelKit;
namespace N = QuorvelKit::ShortcutNames;

TEST(ShortcutNames, WhichFileNamesCount) {
    // Besides control characters, a name is refused for bytes that are not UTF-8: a lone \xff, or
    // a three-byte character cut after two. U+2028 would break a line just as a line feed does.
    const std::vector<std::pair<std::string, bool>> cases{
        {"Morning Routine", true},
        {"Say \"hi\" & go", true},
        {"Café ☕", true},
        {"", false},
        {".hidden", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {"bell\x07", false},
        {"del\x7f", false},
        {"bad \xff byte", false},
        {"cut \xe2\x82", false},
        {"sep\u2028arator", false},
        {"c1 \u0085 control", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(N::acceptable(name), ok) << name;
}

TEST(ShortcutNames, CollatedOrder) {
    // Plain byte order would put "Banana" before "apple" and "Äpfel" last. Digits compare one by
    // one, not as numbers, so "10" precedes "2".
    EXPECT_EQ(N::sorted({"cherry", "Banana", "apple", "Äpfel", "10 things", "2 things"}),
              (std::vector<std::string>{"10 things", "2 things", "Äpfel", "apple", "Banana", "cherry"}));
}

TEST(ShortcutNames, SearchSectionsAndColumns) {
    const std::vector<std::string> names{"Morning Routine", "Backup Photos", "Focus Mode", "PHOTO dump"};
    EXPECT_EQ(N::filtered(names, "   "), names);
    EXPECT_EQ(N::filtered(names, " photo\t"), (std::vector<std::string>{"Backup Photos", "PHOTO dump"}));
    EXPECT_TRUE(N::filtered(names, "zebra").empty());

    const std::vector<std::string> ten{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    // Pinned names keep the order of the pins, not of the list, and a pin without a matching name
    // is dropped: 10 - 2 leaves 8 others.
    const auto s = N::sections(ten, {"h", "Gone", "c"});
    EXPECT_EQ(s.pinned, (std::vector<std::string>{"h", "c"}));
    EXPECT_EQ(s.others.size(), 8U);
    EXPECT_EQ(s.others.front(), "a");

    // Even a width of 0 gives two columns, so a view not yet laid out has a usable count.
    for (const auto& [width, n] :
         std::vector<std::pair<double, int>>{{530, 3}, {300, 2}, {900, 4}, {0, 2}, {348, 2}, {526, 3}})
        EXPECT_EQ(N::columns(width), n) << width;
}

TEST(ShortcutNames, SymbolsInitialsAndHues) {
    // "Display" contains the letters "play" and must still get no symbol.
    const std::vector<std::pair<std::string, std::optional<std::string_view>>> cases{
        {"Morning Playlist", "music.note"},
        {"Backup Photos", "photo.fill"},
        {"Translate clipboard", "character.bubble.fill"},
        {"qr code", "qrcode"},
        {"Screenshot to Desktop", "camera.viewfinder"},
        {"Dark Mode Toggle", "circle.lefthalf.filled"},
        {"Display", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, symbol] : cases)
        EXPECT_EQ(N::symbol(name), symbol) << name;
    EXPECT_EQ(N::initial("zebra"), "Z");
    EXPECT_EQ(N::initial("élan"), "É");
    EXPECT_EQ(N::initial(""), "?");
    EXPECT_EQ(N::hue("Morning Routine"), N::hue("Morning Routine"));
    EXPECT_GE(N::hue("x"), 0);
    EXPECT_LT(N::hue("x"), 360);
}

TEST(ShortcutNames, FailureTextAndDecoding) {
    EXPECT_EQ(N::failureText(1, ""), "The shortcuts tool exited with code 1.");
    EXPECT_EQ(N::failureText(1, "no such shortcut"), "no such shortcut");
    // An invalid byte becomes U+FFFD, and the text around it is kept.
    EXPECT_EQ(N::decoded("ok \xff!"), "ok \xEF\xBF\xBD!");
    EXPECT_EQ(N::decodedTrimmed("  oops\n\n"), "oops");
}
