/*
 * Checks how pasted shelf items are named and recognised as links, how long items are kept and how
 * their sizes read. The tests share no state, so their order does not matter. Dates come from
 * fixed calendar fields or Unix seconds and the current time is passed in, which keeps the results
 * independent of the machine's clock. The table tests print the failing input after a mismatch.
 */
#include "QuorvelKit/Shelf/ShelfPaste.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

TEST(ShelfPasteNames, StampsInTheCalendarsZone) {
    const Calendar utc("UTC");
    const Date d = *utc.date({2025, 12, 31, 23, 59, 59});
    EXPECT_EQ(ShelfPaste::fileName(ShelfPaste::Kind::image(), d, utc),
              "Pasted image 2025-12-31 at 23.59.59.png");
    // Berlin is one hour ahead of UTC in winter, so the same instant already falls in the next
    // day, month and year there.
    EXPECT_EQ(ShelfPaste::fileName(ShelfPaste::Kind::text(), d, Calendar("Europe/Berlin")),
              "Pasted text 2026-01-01 at 00.59.59.txt");
    const Date march = *utc.date({2026, 3, 5, 9, 7, 2});
    EXPECT_EQ(ShelfPaste::fileName(ShelfPaste::Kind::text(), march, utc),
              "Pasted text 2026-03-05 at 09.07.02.txt");
}

TEST(ShelfPasteNames, LinkNames) {
    const Calendar utc("UTC");
    auto name = [&](const char* text) {
        return ShelfPaste::fileName(ShelfPaste::Kind::link(*WebAddress::parse(text)), Date{}, utc);
    };
    EXPECT_EQ(name("https://example.com/a"), "example.com.webloc");
    // With no host to name the file after, the name falls back to "Link", even when a user or a
    // port is present.
    EXPECT_EQ(name("https:///path"), "Link.webloc");
    EXPECT_EQ(name("https://user@:80/"), "Link.webloc");
    // The host is cut to 80 characters before the extension is added, so the whole name may be
    // longer than 80.
    const std::string longHost(100, 'h');
    EXPECT_EQ(name(("https://" + longHost + "/").c_str()), std::string(80, 'h') + ".webloc");
}

TEST(ShelfPasteWebLink, Table) {
    struct Case {
        const char* text;
        bool link;
    };
    // Whitespace around the text is trimmed, but whitespace inside it, the no-break space
    // included, means it is not a single link. The scheme is compared without regard to case.
    const Case cases[] = {
        {" \n https://example.com/path \n", true},
        {"https://example.com/a\tb", false},
        {"https://example.com/a\u00a0b", false},
        {"https://a.com\nhttps://b.com", false},
        {"mailto:a@b.c", false},
        {"word", false},
        {"HTTP://EXAMPLE.COM", true},
        {"https://", true}, // a host part, even an empty one
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShelfPaste::webLink(c.text).has_value(), c.link) << c.text;
}

TEST(ShelfPasteWebloc, HoldsOneURLKey) {
    const auto url = *WebAddress::parse("https://example.com/?a=1&b=2");
    const std::string bytes = ShelfPaste::webloc(url);
    EXPECT_NE(bytes.find("<plist version=\"1.0\">"), std::string::npos);
    // The ampersand in the query has to survive being written into XML and read back.
    EXPECT_EQ(ShelfPaste::weblocURL(bytes), url.text);
    EXPECT_EQ(ShelfPaste::weblocURL("garbage"), std::nullopt);
}

TEST(ShelfPasteSafeName, Table) {
    struct Case {
        std::string name;
        std::string safe;
    };
    const std::string longStem(300, 'a');
    const std::string accented = std::string(254, 'b') + "\u00e9"; // 256 bytes, the é straddles the cut
    // The stem gives way so that the extension survives: 251 + 4 = 255 bytes. A cut never leaves
    // half a character, hence 254 for the accented name.
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {".hidden", "hidden"},
        {"...", "Untitled"},
        {"..", "Untitled"},
        {"a/b", "ab"},
        {"", "Untitled"},
        {longStem + ".txt", std::string(251, 'a') + ".txt"},
        {accented, std::string(254, 'b')},
    };
    for (const auto& c : cases) {
        const std::string s = ShelfPaste::safeName(c.name);
        EXPECT_EQ(s, c.safe) << c.name;
        EXPECT_LE(s.size(), 255u);
        EXPECT_EQ(s.find('/'), std::string::npos);
    }
}

TEST(ShelfRetentionTest, ExpiryAndStoredValues) {
    const Date now = Date::fromUnix(2'000'000'000);
    using R = ShelfRetention;
    // A week is 604800 seconds, and an item expires on reaching that age, not one second earlier.
    EXPECT_FALSE(ShelfRetentionRules::isExpired(R::week, now.adding(-604799), now));
    EXPECT_TRUE(ShelfRetentionRules::isExpired(R::week, now.adding(-604800), now));
    EXPECT_TRUE(ShelfRetentionRules::isExpired(R::day, now.adding(-86400), now));
    EXPECT_FALSE(ShelfRetentionRules::isExpired(R::day, now.adding(3600), now)); // from the future
    EXPECT_FALSE(ShelfRetentionRules::isExpired(R::forever, now.adding(-10 * 365 * 86400.0), now));
    // Stored values match by exact case; an unknown or absent one falls back to a week.
    EXPECT_EQ(ShelfRetentionRules::fromStored("Month"), R::week);
    EXPECT_EQ(ShelfRetentionRules::fromStored(std::nullopt), R::week);
    EXPECT_EQ(ShelfRetentionRules::fromStored("month"), R::month);
    const std::vector<double> ages{10, 90000, 700000};
    const auto expired = ShelfRetentionRules::expired(
        R::day, ages, [&](double age) { return now.adding(-age); }, now);
    EXPECT_EQ(expired, (std::vector<double>{90000, 700000}));
    EXPECT_EQ(ShelfRetentionRules::title(R::month), "30 days");
}

TEST(ShelfBytesTest, FileStyle) {
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    // Units step by 1000 and the choice follows rounding: 999'600 would round to 1000 KB, so it
    // reads 1 MB. Trailing zeros are dropped.
    const Case cases[] = {
        {0, "Zero KB"},         {1, "1 byte"},     {999, "999 bytes"},    {1000, "1 KB"},
        {12'345, "12 KB"},      {999'600, "1 MB"}, {1'500'000, "1.5 MB"}, {2'250'000'000, "2.25 GB"},
        {3'000'000'000, "3 GB"}};
    for (const auto& c : cases)
        EXPECT_EQ(ShelfBytes::format(c.bytes), c.text) << c.bytes;
}
