/*
 * Checks the two steps from an input stream to a usable key. VoiceKeyLine::read takes one line of
 * limited length and leaves the rest of the stream alone; VoiceKeyLine::key trims such a line and
 * rejects unsuitable text. An empty line is a valid result of the first step and is turned away by
 * the second.
 */
#include "QuorvelKit/Voice/VoiceKeyLine.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QuorvelKit;

TEST(VoiceKeyLine, ReadsOneBoundedLine) {
    struct Row {
        std::string input;
        std::optional<std::string> line;
        std::string rest; // what is left unread
    };
    // Exactly kMaxBytes is still accepted; the line ending does not count towards it.
    const std::string longest(VoiceKeyLine::kMaxBytes, 'k');
    const std::vector<Row> rows = {
        {"key\nnext", "key", "next"},
        {"key\r\n", "key", ""},
        {"key", "key", ""},
        {"", "", ""},
        {"\n", "", ""},
        {longest + "\n", longest, ""},
        {longest + "x\n", std::nullopt, "\n"}, // stops at the first byte too many
    };
    for (const Row& row : rows) {
        std::istringstream in(row.input);
        EXPECT_EQ(VoiceKeyLine::read(in), row.line) << row.input.size();
        // The extra parentheses keep this from being parsed as a function declaration.
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, row.rest);
    }
}

TEST(VoiceKeyLine, AKeyIsTrimmedAndHoldsNoControlCharacters) {
    struct Row {
        const char* name;
        std::string line;
        std::optional<std::string> key;
    };
    // White space is trimmed at the ends, but inside only the plain space survives; a tab there is
    // refused. The NUL row passes a length because the text would otherwise end at the zero byte.
    // U+0085 takes two bytes in UTF-8, so the control check has to look at decoded characters.
    const std::vector<Row> rows = {
        {"plain", "sk_123", "sk_123"},
        {"white space around", " \t sk_123 \t", "sk_123"},
        {"no-break spaces around", "\u00a0sk\u3000", "sk"},
        {"letters beyond ASCII", "cl\u00e9_\u4e2d", "cl\u00e9_\u4e2d"},
        {"space inside", "sk 123", "sk 123"},
        {"blank", "  \t ", std::nullopt},
        {"empty", "", std::nullopt},
        {"carriage return inside", "sk\rX-Injected: 1", std::nullopt},
        {"line feed inside", "sk\nx", std::nullopt},
        {"tab inside", "sk\tx", std::nullopt},
        {"NUL", std::string("sk\0x", 4), std::nullopt},
        {"escape sequence", "sk\x1b[2J", std::nullopt},
        {"DEL", "sk\x7f", std::nullopt},
        {"C1 control", "sk\u0085x", std::nullopt},
        {"invalid UTF-8", "sk\xff", std::nullopt},
        {"truncated UTF-8", "sk\xc3", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VoiceKeyLine::key(row.line), row.key) << row.name;
}
