// Compiled gettext catalogs: the translations of a text under any context,
// and catalogs from outside that point anywhere but into their own bytes.
#include "QuorvelKit/Base/MessageCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using QuorvelKit::MessageCatalog;

namespace {

// A catalog as msgfmt writes one: header, the two tables, then the
// strings, each followed by a NUL. Originals sorted, as msgfmt sorts them.
std::string catalogBytes(const std::vector<std::pair<std::string, std::string>>& texts, bool bigEndian = false) {
    std::string out;
    // Writes one 32-bit word byte by byte, so the host's own byte order plays no part: 28 becomes
    // 1C 00 00 00 in little-endian and 00 00 00 1C in big-endian.
    const auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out += char((v >> shift) & 0xFF);
        }
    };
    const auto n = std::uint32_t(texts.size());
    // The header is seven words, 28 bytes, and each table takes 8 bytes per text. With seven texts
    // the originals' table starts at 28, the translations' at 84 and the strings at 140.
    const std::uint32_t originals = 28, translations = originals + 8 * n;
    put(0x950412de);
    put(0);
    put(n);
    put(originals);
    put(translations);
    // The hash table is optional in this format: its size is 0, and its offset just names the
    // place where the strings begin.
    put(0);
    put(translations + 8 * n);
    std::uint32_t at = translations + 8 * n;
    std::string strings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> table[2];
    // Strings are gathered apart because the tables that point at them come first in the file.
    // Offsets count from the start of the file, and the recorded length leaves out the closing
    // NUL.
    for (int t = 0; t < 2; ++t)
        for (const auto& text : texts) {
            const std::string& s = t == 0 ? text.first : text.second;
            table[t].push_back({std::uint32_t(s.size()), at});
            strings += s;
            strings += '\0';
            at += std::uint32_t(s.size() + 1);
        }
    for (int t = 0; t < 2; ++t)
        for (const auto& [length, offset] : table[t]) {
            put(length);
            put(offset);
        }
    return out + strings;
}

// \x04 parts a context from its text, and a NUL parts the singular from the plural. catalogBytes
// writes entries in the order given, so a new one must go in at its sorted place.
const std::vector<std::pair<std::string, std::string>> kGerman = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"City in Antigua and Barbuda\x04Saint John's", "Saint John's"},
    {"City in Newfoundland and Labrador, Canada\x04Saint John's", "St. John's (Neufundland)"},
    {"Cologne", "K\u00F6ln"},
    {"Munich", "M\u00FCnchen"},
    {"Nowhere", ""},
    {std::string("one city") + '\0' + "many cities", std::string("eine Stadt") + '\0' + "viele St\u00E4dte"},
};

} // namespace

TEST(MessageCatalog, TranslationsUnderEveryContextInEitherByteOrder) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // The bytes are a temporary that ends with this statement, so the views compared below
        // must point into storage the catalog keeps.
        const auto catalog = MessageCatalog::parse(catalogBytes(kGerman, bigEndian));
        ASSERT_TRUE(catalog);
        using Views = std::vector<std::string_view>;
        EXPECT_EQ(catalog->translations("Munich"), (Views{"M\u00FCnchen"}));
        EXPECT_EQ(catalog->translations("Saint John's"), (Views{"Saint John's", "St. John's (Neufundland)"}));
        EXPECT_EQ(catalog->translations("one city"), (Views{"eine Stadt"}));
        // Untranslated, unknown, the header and a context alone find nothing.
        for (const char* none : {"Nowhere", "Paris", "", "City in Antigua and Barbuda", "Munic"})
            EXPECT_TRUE(catalog->translations(none).empty()) << none;
        // Seven entries, less the header and the untranslated "Nowhere", leave five.
        EXPECT_EQ(catalog->size(), 5u);
    }
}

TEST(MessageCatalog, CatalogsThatPointOutsideThemselvesAreRefused) {
    const std::string good = catalogBytes(kGerman);
    ASSERT_TRUE(MessageCatalog::parse(good));
    // Overwrites one little-endian word in a copy: 0 is the magic number, 4 the revision, 8 the
    // number of texts and 16 the offset of the translations' table.
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    // The last of seven entries in the translations' table, at 28 + 56 + 48 = 132: its length
    // comes first, its offset four bytes on.
    const std::uint32_t lastTranslation = 28 + 8 * 7 + 8 * 6;
    // The major revision sits in the upper 16 bits. A length of 0xFFFFFFF0 added to a string's
    // offset wraps round in 32 bits to a small number, so a bounds check on such a sum would let
    // it through.
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"a header cut short", good.substr(0, 20)},
        {"another magic number", patched(0, 0x12345678)},
        {"a later major revision", patched(4, 2u << 16)},
        {"more texts than the tables hold", patched(8, 0x10000000)},
        {"a table past the end", patched(16, std::uint32_t(good.size()) - 8)},
        {"a string past the end", patched(lastTranslation + 4, std::uint32_t(good.size()))},
        {"a string longer than the data", patched(lastTranslation, 0xFFFFFFF0)},
        {"the strings cut off", good.substr(0, good.size() - 12)},
        {"larger than any catalog", good + std::string(MessageCatalog::kMaxBytes, '\0')},
    };
    for (const auto& b : bad)
        EXPECT_FALSE(MessageCatalog::parse(b.bytes)) << b.what;
    // A later minor revision reads as before.
    EXPECT_TRUE(MessageCatalog::parse(patched(4, 1)));
}
