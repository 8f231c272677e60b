#include "QuorvelKit/Base/ByteSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using namespace QuorvelKit;

namespace {

// Hays over a small alphabet, so that partial matches (first, middle and last
// byte right, the rest wrong) are frequent, with lengths around the vector
// widths of the fast paths.
std::vector<std::string> hays(std::string_view needle) {
    std::mt19937 random(7);
    const std::string alphabet = "\"_:ab";
    std::vector<std::string> out;
    for (std::size_t length = 0; length < 140; ++length) {
        for (int copy = 0; copy < 3; ++copy) {
            std::string hay(length, 'a');
            for (char& c : hay)
                c = alphabet[random() % alphabet.size()];
            // Plant the needle at a random place in most hays.
            if (copy > 0 && length >= needle.size()) {
                const std::size_t at = random() % (length - needle.size() + 1);
                hay.replace(at, needle.size(), needle);
            }
            out.push_back(std::move(hay));
        }
    }
    return out;
}

} // namespace

TEST(ByteSearch, FindAndFindLastAgreeWithPlainSearch) {
    for (const std::string needle :
         {"\"", "_:", "\"_:", "a\"_:b", "\"type\":\"", "\"_:ab\"_:ab\"_:ab\"_:ab\"_:ab\"_:ab"}) {
        const Needle n(needle);
        for (const std::string& hay : hays(needle)) {
            for (std::size_t from :
                 {std::size_t{0}, std::size_t{1}, std::size_t{33}, hay.size(), hay.size() + 1}) {
                const std::size_t expected = from > hay.size() ? std::string::npos : hay.find(needle, from);
                EXPECT_EQ(n.find(hay, from), expected) << needle << " in " << hay << " from " << from;
            }
            EXPECT_EQ(n.findLast(hay), hay.rfind(needle)) << needle << " in " << hay;
            EXPECT_EQ(n.in(hay), hay.find(needle) != std::string::npos);
            EXPECT_EQ(n.inFromEnd(hay), n.in(hay));
        }
    }
}

TEST(ByteSearch, PairsAreEveryAdjacentOccurrenceInOrder) {
    for (const std::string& hay : hays("\":")) {
        std::vector<std::uint32_t> expected;
        for (std::size_t i = 0; i + 1 < hay.size(); ++i)
            if (hay[i] == '"' && hay[i + 1] == ':') expected.push_back(static_cast<std::uint32_t>(i));
        std::vector<std::uint32_t> found{99}; // appended to, not replaced
        findPairs(hay, '"', ':', found);
        expected.insert(expected.begin(), 99);
        EXPECT_EQ(found, expected) << hay;
    }
}
