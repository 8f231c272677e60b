// The words for a model the server does not list: the few names it lists
// instead, joined as a sentence, each as short plain text.
#include "QuorvelKit/Ask/AskAction.h"

#include <gtest/gtest.h>

using QuorvelKit::AskTexts;

TEST(AskTexts, AModelNotListedNamesAFewOfTheListedOnes) {
    const std::string start = "Ask is set to use \u201Cmistral\u201D, ";
    const std::string end = ". Choose one of them in Settings \u2192 Tools.";
    struct Case {
        std::vector<std::string> listed;
        std::string names;
    } cases[] = {
        {{"a"}, "a"},
        {{"a", "b"}, "a and b"},
        {{"a", "b", "c", "d"}, "a, b, c and d"},
        {{"a", "b", "c", "d", "e"}, "a, b, c, d and 1 more"},
        // Outside text: control characters are spaces, runs of space one,
        // a long name cut, a name of nothing but space left out.
        {{"a\tb\n\nc", " ", std::string(100, 'x')}, "a b c and " + std::string(40, 'x') + "\u2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AskTexts::notListedMessage("mistral", c.listed),
                  start + "but the model server lists only " + c.names + end);
    EXPECT_EQ(AskTexts::notListedMessage("mistral", {}),
              start + "which the model server doesn't list. Choose another in Settings \u2192 Tools.");
    EXPECT_EQ(AskTexts::notListedMessage(std::string(100, 'm'), {"a"}).substr(0, 90),
              ("Ask is set to use \u201C" + std::string(60, 'm') + "\u2026\u201D, but").substr(0, 90));
}
