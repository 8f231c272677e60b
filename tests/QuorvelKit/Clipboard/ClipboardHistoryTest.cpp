/*
 * Exercises the clipboard history from copy to disk: sorting a text into link or plain text,
 * putting it into the list, searching, titling a row, and writing and reading the saved file.
 * Inserting returns both the new list and the entries it pushed out, and the tests check the order
 * of each. Entries are built from a small number that fixes both id and date, so lists can be
 * compared by id alone. Search is tested directly and through an index, which must give the same
 * answer.
 */
#include "QuorvelKit/Clipboard/ClipboardHistory.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

namespace {

// Pads the number to the 12 digits of the last group, so the result has the usual 36 characters
// and fits the buffer with its terminator.
std::string uuid(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "00000000-0000-0000-0000-%012d", n);
    return buf;
}

// A higher number also means a later date, by one second per step, so entries made with different
// numbers never compare equal by accident.
ClipEntry entry(int n, std::string text, ClipKind kind = ClipKind::text,
                std::optional<std::string> app = {}) {
    return ClipEntry::make(uuid(n), kind, std::move(text), Date::fromUnix(1'700'000'000 + n), std::move(app));
}

std::vector<std::string> ids(const std::vector<ClipEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.id);
    return out;
}

} // namespace

TEST(ClipboardHistoryClassify, Table) {
    struct Case {
        const char* text;
        ClipKind kind;
    };
    const Case cases[] = {
        {"  https://example.com/a/b?c=1  ", ClipKind::link},
        {"https://example.com/a b", ClipKind::text},
        {"HTTPS://EXAMPLE.COM/PATH", ClipKind::link},
        {"http://example.com", ClipKind::link},
        {"mailto:someone@example.com", ClipKind::link},
        {"https://", ClipKind::text},
        {"example.com", ClipKind::text},
        {"https://example.com\nsecond line", ClipKind::text},
        {"https://example.com\r\n", ClipKind::link}, // trailing line break is trimmed
        {"", ClipKind::text},
        {"   \n\t ", ClipKind::text},
        {"ftp://example.com/file", ClipKind::text},
        {"file:///etc/hosts", ClipKind::text},
        {"tel:+123456", ClipKind::text},
        {"https://exa mple.com", ClipKind::text},
        {"https://example.com/\u00e9t\u00e9", ClipKind::link},
        {"https://example.com/<x>", ClipKind::text}, // not a URL the parser accepts
        {"https://example.com\u2028x", ClipKind::text},
        {"https://[::1]:8080/x", ClipKind::link},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipboardHistory::classify(c.text), c.kind) << c.text;
}

TEST(ClipboardHistoryInserting, DuplicatesMoveToTheTopAndAreDropped) {
    // Two entries already hold "a", so one insertion has to remove both, not just the nearest.
    const std::vector<ClipEntry> list{entry(1, "a"), entry(2, "b"), entry(3, "a")};
    auto fresh = entry(9, "a");
    const auto r = ClipboardHistory::inserting(fresh, list, 200);
    // The new entry goes on top with its own id, replacing the old ones instead of reviving them.
    // The dropped entries are reported in list order.
    EXPECT_EQ(ids(r.list), (std::vector<std::string>{uuid(9), uuid(2)}));
    EXPECT_EQ(ids(r.dropped), (std::vector<std::string>{uuid(1), uuid(3)}));

    // The same signature as the first entry: same length, new one first.
    const auto again = ClipboardHistory::inserting(entry(8, "b"), {entry(2, "b"), entry(4, "c")}, 200);
    EXPECT_EQ(ids(again.list), (std::vector<std::string>{uuid(8), uuid(4)}));
    EXPECT_EQ(ids(again.dropped), (std::vector<std::string>{uuid(2)}));
}

TEST(ClipboardHistoryInserting, CapsCutTheOldest) {
    std::vector<ClipEntry> full;
    // The front is the newest place, so t0 is the newest and t199 the oldest.
    for (int i = 0; i < 200; ++i)
        full.push_back(entry(i, "t" + std::to_string(i)));
    const auto r = ClipboardHistory::inserting(entry(500, "new"), full, 200);
    ASSERT_EQ(r.list.size(), 200u);
    EXPECT_EQ(r.list.front().id, uuid(500));
    // 200 + 1 entries exceed the limit by one, so the last, 199, falls out and 198 becomes the
    // end.
    EXPECT_EQ(r.list.back().id, uuid(198));
    EXPECT_EQ(ids(r.dropped), (std::vector<std::string>{uuid(199)}));

    // Limit 0: duplicates first, then the new entry, then everything else.
    const auto zero =
        ClipboardHistory::inserting(entry(7, "b"), {entry(1, "a"), entry(2, "b"), entry(3, "c")}, 0);
    // With no room at all, even the entry just inserted is reported as dropped.
    EXPECT_TRUE(zero.list.empty());
    EXPECT_EQ(ids(zero.dropped), (std::vector<std::string>{uuid(2), uuid(7), uuid(1), uuid(3)}));
}

TEST(ClipboardHistoryInserting, TextWithAndWithoutTrailingBreakAreTwoEntries) {
    auto r = ClipboardHistory::inserting(entry(1, "hello world"), {}, 200);
    // The first result is fed back in. The final line break makes the texts differ, so neither
    // replaces the other, although both classify alike.
    r = ClipboardHistory::inserting(entry(2, "hello world\n"), r.list, 200);
    EXPECT_EQ(r.list.size(), 2u);
    EXPECT_EQ(ClipboardHistory::classify(r.list[0].text), ClipboardHistory::classify(r.list[1].text));
}

TEST(ClipboardHistoryFilter, QueryKindAndAppTable) {
    const std::vector<ClipEntry> list{
        entry(1, "Caf\u00e9 au lait", ClipKind::text, "Editor"),
        entry(2, "https://example.com", ClipKind::link, "Browser"),
        entry(3, "Image 10\u00d710", ClipKind::image),
        entry(4, "/home/u/notes.txt", ClipKind::file, "Files"),
        entry(5, "nothing here", ClipKind::text),
    };
    struct Case {
        const char* query;
        std::optional<ClipKind> kind;
        std::vector<int> expected;
    };
    // A query of spaces matches like no query, leaving just the kind to filter. Kind and query
    // must both hold: "here" is found in entry 5, but that is text, so asking for links yields
    // nothing.
    const Case cases[] = {
        {"", std::nullopt, {1, 2, 3, 4, 5}}, {"   ", ClipKind::text, {1, 5}},
        {"CAFE", std::nullopt, {1}},                                         // case and accents ignored
        {"caf\u00c9", std::nullopt, {1}},    {"browser", std::nullopt, {2}}, // matched by the app name
        {"image", ClipKind::image, {3}},     {"image", ClipKind::text, {}},
        {"  notes  ", std::nullopt, {4}},    {"here", ClipKind::link, {}},
        {"zzz", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> want;
        for (int n : c.expected)
            want.push_back(uuid(n));
        EXPECT_EQ(ids(ClipboardHistory::filter(list, c.query, c.kind)), want) << c.query;
    }
}

TEST(ClipboardHistoryFilter, IndexFollowsTheListAndAgreesWithThePlainFilter) {
    std::vector<ClipEntry> list{entry(1, "\u00c9cole"), entry(2, "school")};
    ClipSearchIndex index;
    index.update(list);
    // Case and accents are folded in the index as well, so "ecole" finds the entry with the
    // accented capital.
    EXPECT_EQ(ids(index.filter(list, "ecole", std::nullopt)), (std::vector<std::string>{uuid(1)}));
    // An entry the index has not seen is still found.
    list.insert(list.begin(), entry(3, "ECOLE again"));
    // The new entry is in the list but not yet in the index, and it must not vanish from the
    // results until the next update.
    EXPECT_EQ(ids(index.filter(list, "ecole", std::nullopt)), (std::vector<std::string>{uuid(3), uuid(1)}));
    index.update(list);
    EXPECT_EQ(ids(index.filter(list, "ecole", std::nullopt)),
              ids(ClipboardHistory::filter(list, "ecole", std::nullopt)));
}

TEST(ClipboardHistorySkip, ConcealedTransientAndPasswordHint) {
    // A single marker type among ordinary ones is enough to skip the copy.
    const std::vector<std::string> concealed{"text/plain", "org.nspasteboard.ConcealedType"};
    const std::vector<std::string> transient{"org.nspasteboard.TransientType"};
    const std::vector<std::string> plain{"text/plain", "text/uri-list"};
    const std::vector<std::string> upper{"ORG.NSPASTEBOARD.CONCEALEDTYPE"};
    EXPECT_TRUE(ClipboardHistory::shouldSkip(concealed));
    EXPECT_TRUE(ClipboardHistory::shouldSkip(transient));
    EXPECT_FALSE(ClipboardHistory::shouldSkip(plain));
    // Type names are compared with exact letter case.
    EXPECT_FALSE(ClipboardHistory::shouldSkip(upper));
    EXPECT_FALSE(ClipboardHistory::shouldSkip({}));
    // The second argument is the password hint: "secret" skips a copy whose types are otherwise
    // ordinary, and "public" doesn't.
    EXPECT_TRUE(ClipboardHistory::shouldSkip(plain, "secret"));
    EXPECT_FALSE(ClipboardHistory::shouldSkip(plain, "public"));
}

TEST(ClipboardHistoryPersistable, ImagesAreNeverWritten) {
    const std::vector<ClipEntry> list{entry(1, "a"), entry(2, "Image 1\u00d71", ClipKind::image),
                                      entry(3, "/x", ClipKind::file)};
    // A file entry stays, since its text is a path.
    EXPECT_EQ(ids(ClipboardHistory::persistable(list)), (std::vector<std::string>{uuid(1), uuid(3)}));
}

TEST(ClipEntryTest, FilePathsAndRowTitles) {
    EXPECT_TRUE(entry(1, "a\nb", ClipKind::text).filePaths().empty());
    // Blank lines yield no path.
    EXPECT_EQ(entry(1, "/a\n\n/b", ClipKind::file).filePaths(), (std::vector<std::string>{"/a", "/b"}));
    // Only a lone line feed separates paths here, so a carriage return and line feed pair stays
    // inside one path.
    EXPECT_EQ(entry(1, "/a\r\n/b", ClipKind::file).filePaths(), (std::vector<std::string>{"/a\r\n/b"}));
    // The title takes the last part of the first path and counts the rest: three paths give "+ 2
    // more".
    EXPECT_EQ(ClipboardHistory::rowTitle(entry(1, "/x/a.txt\n/x/b.txt\n/x/c", ClipKind::file)),
              "a.txt + 2 more");
    // A trailing slash is ignored, so a folder still has a name.
    EXPECT_EQ(ClipboardHistory::rowTitle(entry(1, "/x/dir/", ClipKind::file)), "dir");
    // A file entry without any path falls back to a fixed word.
    EXPECT_EQ(ClipboardHistory::rowTitle(entry(1, "\n", ClipKind::file)), "File");
    EXPECT_EQ(ClipboardHistory::rowTitle(entry(1, "  one\ntwo  \n")), "one two");
    // The signature puts the kind before the text, so the same text copied as a file and as plain
    // text stays two entries.
    EXPECT_EQ(entry(1, "x", ClipKind::file).signature, "file:x");
}

// A row shows two lines at most: the title of a long copy is a bounded
// prefix, cut on a character and marked, whatever the copy holds.
TEST(ClipEntryTest, ARowTitleIsABoundedPrefixOfALongCopy) {
    const std::size_t n = ClipboardHistory::kRowTitleCharacters;
    struct Case {
        const char* name;
        std::string text;
        std::string title;
    };
    const std::string twoByte = "\u00e9";                                    // é
    // Three emoji of 4 bytes and two joiners of 3 bytes make 18 bytes but count as one character.
    // A cut by bytes or code points would split the family.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // one character, 18 bytes
    auto repeat = [](const std::string& piece, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    // At exactly the limit no ellipsis is added. The leading break and spaces of the 128 KB copy
    // are trimmed before counting. The row of line breaks repeats three characters, so it holds
    // only while the limit is a multiple of 3 and below 600; changing the limit may mean changing
    // this row.
    const Case cases[] = {
        {"exactly the limit", std::string(n, 'a'), std::string(n, 'a')},
        {"a 128 KB copy", "\n  " + std::string(128 * 1024, 'a'), std::string(n, 'a') + "\u2026"},
        {"lines become spaces within the cut", repeat("ab\n", 200), repeat("ab ", n / 3) + "\u2026"},
        {"two-byte characters", repeat(twoByte, 5000), repeat(twoByte, n) + "\u2026"},
        {"clusters stay whole", repeat(family, n + 1), repeat(family, n) + "\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipboardHistory::rowTitle(entry(1, c.text)), c.title);
    }
}

TEST(ClipEntryTest, JsonRoundTripAndStrictDecoding) {
    auto withApp = entry(1, "hello", ClipKind::text, "Editor");
    auto without = entry(2, "https://a.b", ClipKind::link);
    const std::string bytes = ClipHistoryFile::encode({withApp, without});
    // The search starts at the second entry's id, so the key of the first entry isn't met.
    EXPECT_EQ(bytes.find("\"app\"", bytes.find(uuid(2))), std::string::npos); // no app key
    const auto back = ClipHistoryFile::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (std::vector<ClipEntry>{withApp, without}));

    const std::string id = "\"id\":\"" + uuid(1) + "\"";
    struct Case {
        std::string json;
        bool decodes;
    };
    // An unknown key and a null app are accepted. A missing signature, an unknown kind, a wrong
    // value type or a malformed id makes the decoding return nothing, while an empty array is a
    // valid, empty history.
    const Case cases[] = {
        {"[{" + id +
             ",\"kind\":\"text\",\"text\":\"a\",\"date\":1.5,\"app\":null,\"signature\":\"s\",\"x\":1}]",
         true},
        {"[{" + id + ",\"kind\":\"text\",\"text\":\"a\",\"date\":1.5}]", false}, // no signature
        {"[{" + id + ",\"kind\":\"video\",\"text\":\"a\",\"date\":1,\"signature\":\"s\"}]",
         false}, // unknown kind
        {"[{" + id + ",\"kind\":\"text\",\"text\":\"a\",\"date\":\"1\",\"signature\":\"s\"}]",
         false}, // date as text
        {"[{\"id\":\"nope\",\"kind\":\"text\",\"text\":\"a\",\"date\":1,\"signature\":\"s\"}]", false},
        {"[{" + id + ",\"kind\":\"text\",\"text\":\"a\",\"date\":1,\"app\":3,\"signature\":\"s\"}]", false},
        {"{}", false},
        {"[]", true},
        {"not json", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipHistoryFile::decode(c.json).has_value(), c.decodes) << c.json;
    // A lower-case id is read and kept in canonical upper case.
    const auto lower = ClipHistoryFile::decode(
        R"([{"id":"abcdefab-0000-0000-0000-000000000001","kind":"text","text":"a","date":0,"signature":"s"}])");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->front().id, "ABCDEFAB-0000-0000-0000-000000000001");
    // The stored number counts from the reference date, not from the Unix epoch.
    EXPECT_EQ(lower->front().date, Date::fromReference(0));
}

#include "QuorvelKit/Clipboard/ClipRelativeTime.h"

// Both times are passed in, so the wording doesn't depend on the clock. A day and one minute back
// gives the word "yesterday" instead of a count of days or hours.
TEST(ClipRelativeTimeTest, NamedWords) {
    const Date now = Date::fromUnix(2'000'000'000);
    EXPECT_EQ(ClipRelativeTime::text(now, now), "now");
    EXPECT_EQ(ClipRelativeTime::text(now.adding(-120), now), "2 minutes ago");
    EXPECT_EQ(ClipRelativeTime::text(now.adding(-86400 - 60), now), "yesterday");
    EXPECT_EQ(ClipRelativeTime::text(now.adding(-3 * 3600), now), "3 hours ago");
}
