#include "QuorvelKit/Base/UnicodeText.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

// The first characters as a reader counts them: CR LF is one, a mark joins
// the letter before it, a family emoji is one; plain ASCII is cut by bytes
// and anything else by the full rules, with the same answer either way.
TEST(UnicodeTextPrefix, CountsUserPerceivedCharacters) {
    struct Case {
        const char* text;
        std::size_t count;
        const char* prefix;
    };
    const Case cases[] = {
        {"hello", 0, ""},
        {"hello", 3, "hel"},
        {"hello", 5, "hello"},
        {"hello", 9, "hello"},
        {"", 2, ""},
        {"a\r\nb", 2, "a\r\n"},
        {"a\r\nb", 3, "a\r\nb"},
        {"a\rb", 2, "a\r"},
        {"a\r", 2, "a\r"},
        // A combining acute after the last letter counted belongs to it.
        {"cafe\xCC\x81 noir", 4, "cafe\xCC\x81"},
        {"cafe\xCC\x81 noir", 3, "caf"},
        {"cafe\xCC\x81 noir", 5, "cafe\xCC\x81 "},
        // Ä, then a family (man ZWJ woman ZWJ girl) as one character.
        {"\xC3\x84x", 1, "\xC3\x84"},
        {"ab\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7!", 3,
         "ab\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
        {"ab\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7!", 2, "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnicodeText::prefixCharacters(c.text, c.count), c.prefix)
            << "\"" << c.text << "\", " << c.count;
}
