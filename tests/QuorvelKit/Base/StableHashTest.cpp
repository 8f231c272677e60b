#include "QuorvelKit/Base/StableHash.h"
#include <gtest/gtest.h>

using QuorvelKit::stableHash;

TEST(StableHash, KnownValues) {
    struct Case {
        const char* text;
        std::uint64_t hash;
    };
    // Reference values of 64-bit FNV-1a.
    const Case cases[] = {
        {"", 0xcbf29ce484222325ULL},
        {"a", 0xaf63dc4c8601ec8cULL},
        {"foobar", 0x85944171f73967e8ULL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stableHash(c.text), c.hash) << c.text;
}

TEST(StableHash, ComposedAndDecomposedFormsDiffer) {
    // "é" as one code point and as "e" + combining acute accent.
    EXPECT_NE(stableHash("\xC3\xA9"), stableHash("e\xCC\x81"));
}
