/*
 * Checks how a line is added to a quick note and how a note's words, characters and lines are
 * counted. Both are plain functions from text to result.
 */
#include "QuorvelKit/Notes/QuickNoteText.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

TEST(QuickNoteAppend, Table) {
    struct Case {
        const char* note;
        const char* line;
        std::optional<std::string> result;
    };
    // The new line loses blanks and line breaks at both ends but keeps its inner spacing. A line
    // feed is put before it if the note lacks one at its end. Nothing but blanks gives no result.
    const Case cases[] = {
        {"", "two words", "two words\n"},         {"first", "second", "first\nsecond\n"},
        {"first\n", "second", "first\nsecond\n"}, {"", "  a  b \n", "a  b\n"},
        {"", "one\ntwo", "one\ntwo\n"},           {"keep", " \t\n ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuickNoteText::appended(c.note, c.line), c.result) << c.line;
}

TEST(QuickNoteCounts, Table) {
    using C = QuickNoteText::Counts;
    struct Case {
        const char* text;
        C counts;
    };
    // The order is words, characters, lines. Lines are line feeds plus one, so "a b\n" has 2, but
    // empty text has 0.
    const Case cases[] = {
        {"", {0, 0, 0}},
        {"a", {1, 1, 1}},
        {"a b\n", {2, 4, 2}},
        {"word\n\n", {1, 6, 3}},
        {"a\r\nb", {2, 3, 1}}, // CR LF is one character and no line feed
        {"  lead   trail  ", {2, 16, 1}},
        {"e\u0301t\u00e9", {1, 3, 1}},                             // a combining accent is part of its letter
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", {1, 1, 1}}, // one family emoji
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuickNoteText::counts(c.text), c.counts) << c.text;
}
