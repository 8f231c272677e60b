#include "QuorvelKit/Base/KeyText.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

// What people paste into a key field: a key with the line break a copy
// brings along is fine; a key with something after a line break (a note,
// a second key) would become a header line of its own and is refused.
TEST(KeyText, APastedKeyIsTrimmedAndRefusedWhenALineBreakOrControlIsInside) {
    struct Row {
        const char* name;
        std::string text;
        std::optional<std::string> key;
    };
    const std::vector<Row> rows = {
        {"copied with its line end", "rk_live_abc\n", "rk_live_abc"},
        {"copied with CRLF and spaces", "  rk_live_abc \r\n", "rk_live_abc"},
        {"a key and a note", "rk_live_abc\nthe shop's read-only key", std::nullopt},
        {"two keys", "rk_live_abc\r\nrk_live_def", std::nullopt},
        {"a header smuggled in", "rk_live_abc\r\nX-Injected: 1", std::nullopt},
        {"a bare carriage return", "rk_live_abc\rdef", std::nullopt},
        {"a next-line control", "rk\u0085def", std::nullopt},
        {"a tab", "rk\tdef", std::nullopt},
        {"only line breaks", "\r\n\n", std::nullopt},
        {"not UTF-8", "rk\xfe", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(KeyText::key(row.text), row.key) << row.name;
}

TEST(KeyText, AHeaderValueHoldsNoByteThatCouldEndTheLine) {
    struct Row {
        std::string value;
        bool fits;
    };
    const std::vector<Row> rows = {
        {"Bearer rk_live_abc", true},
        {"R1 /+=", true},
        {"cl\u00e9", true}, // bytes beyond ASCII are the server's to judge
        {"", true},
        {"a\r\nX-Injected: 1", false},
        {"a\nb", false},
        {"a\rb", false},
        {std::string("a\0b", 3), false},
        {"a\tb", false},
        {"a\x1b[0m", false},
        {"a\x7f", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(KeyText::fitsHeader(row.value), row.fits) << row.value;
}
