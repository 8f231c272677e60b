/*
 * Checks saving and loading of the voice key against an in-memory keyring. Each test makes its own
 * FakeKeyring, so nothing carries over between them. They go through saveVoiceKey and
 * loadVoiceKey, then look at the fake's items and its add and update counters to see what was
 * written.
 */
#include "Quorvel/Features/Voice/VoiceKey.h"

#include "tests/support/FakeKeyring.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelTest::FakeKeyring;

TEST(VoiceKey, SaveTrimsUpdatesTheOneItemAndKeepsItsLabel) {
    FakeKeyring keyring;
    EXPECT_FALSE(loadVoiceKey(keyring));
    ASSERT_TRUE(saveVoiceKey(QStringLiteral("  sk_first \n"), keyring));
    EXPECT_EQ(keyring.adds, 1);
    ASSERT_EQ(keyring.items.size(), 1u);
    const auto& [id, item] = *keyring.items.begin();
    EXPECT_EQ(id.first, QStringLiteral("app.quorvel.voice"));
    EXPECT_EQ(id.second, QStringLiteral("elevenlabs"));
    EXPECT_EQ(item.label, QStringLiteral("Quorvel ElevenLabs key"));
    EXPECT_EQ(item.secret, "sk_first");
    EXPECT_EQ(loadVoiceKey(keyring), QStringLiteral("sk_first"));

    ASSERT_TRUE(saveVoiceKey(QStringLiteral("sk_second"), keyring));
    // Still one add and now one update: the second save changed the existing item instead of
    // adding a duplicate.
    EXPECT_EQ(keyring.adds, 1);
    EXPECT_EQ(keyring.updates, 1);
    EXPECT_EQ(keyring.items.size(), 1u);
    EXPECT_EQ(loadVoiceKey(keyring), QStringLiteral("sk_second"));
}

// A key goes into a request header: one with a line break or another
// control character inside is refused, and the stored key stays.
TEST(VoiceKey, AKeyHoldingAControlCharacterIsNotSaved) {
    FakeKeyring keyring;
    ASSERT_TRUE(saveVoiceKey(QStringLiteral("sk_kept"), keyring));
    for (const char* key : {"sk_new\nsecond line", "sk_new\r\nX-Injected: 1", "sk\tnew", "sk\x1bnew"}) {
        EXPECT_FALSE(saveVoiceKey(QString::fromUtf8(key), keyring)) << key;
        EXPECT_EQ(loadVoiceKey(keyring), QStringLiteral("sk_kept"));
    }
    // Not one of the four refused keys got as far as an update, so the check comes before the
    // write.
    EXPECT_EQ(keyring.updates, 0);
}

TEST(VoiceKey, LoadReadsEmptyAsNothingAndReplacesInvalidBytes) {
    FakeKeyring keyring;
    // Put straight into the map, because saveVoiceKey would trim the spaces that the second half
    // of this test needs.
    keyring.items[{QStringLiteral("app.quorvel.voice"), QStringLiteral("elevenlabs")}] = {QString(),
                                                                                          QByteArray()};
    EXPECT_FALSE(loadVoiceKey(keyring));
    // 0xFF never occurs in valid UTF-8, so it decodes to U+FFFD.
    keyring.items.begin()->second.secret = QByteArray(" k\xff ");
    EXPECT_EQ(loadVoiceKey(keyring), QStringLiteral(" k\uFFFD ")); // as stored, not trimmed
}

TEST(VoiceKey, AnUnavailableKeyringSavesNothingAndReadsNothing) {
    FakeKeyring keyring;
    keyring.available = false;
    EXPECT_FALSE(saveVoiceKey(QStringLiteral("k"), keyring));
    EXPECT_FALSE(loadVoiceKey(keyring));
}
