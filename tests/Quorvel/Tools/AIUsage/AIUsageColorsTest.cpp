/*
 * Checks the colour lookups of the AI usage views: a provider's accent for a given look, the same
 * accent when no look is passed, and the tint a limit level puts in place of the normal colour.
 */
#include "Quorvel/Tools/AIUsage/AIUsageColors.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::AILimitLevel;
using QuorvelKit::AIProvider;
using QuorvelKit::ThemeStyle;

TEST(AIUsageColors, ProviderAccentsByLook) {
    struct Case {
        AIProvider provider;
        ThemeStyle look;
        QColor expected;
    };
    const Case cases[] = {
        {AIProvider::claude, ThemeStyle::minimal, Qt::white},
        {AIProvider::codex, ThemeStyle::minimal, Qt::white},
        {AIProvider::claude, ThemeStyle::playful, QColor(0xD9, 0x77, 0x57)},
        {AIProvider::codex, ThemeStyle::playful, QColor(0x7A, 0x9D, 0xFF)},
        {AIProvider::claude, ThemeStyle::neon, QColor(0xFF, 0x8A, 0x5C)},
        {AIProvider::codex, ThemeStyle::neon, QColor(0x8F, 0xA8, 0xFF)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(providerAccent(c.provider, c.look), c.expected)
            << QuorvelKit::rawValue(c.provider) << " " << QuorvelKit::raw(c.look);
    // The look is shared static state, so it is saved here and put back below; in between, the
    // call without a look has to follow playful. EXPECT_EQ does not leave the test on a mismatch,
    // so the restore is still reached.
    const ThemeStyle saved = Theme::current();
    Theme::setCurrent(ThemeStyle::playful);
    EXPECT_EQ(providerAccent(AIProvider::codex), QColor(0x7A, 0x9D, 0xFF));
    Theme::setCurrent(saved);
}

TEST(AIUsageColors, LevelTintKeepsTheNormalColour) {
    const QColor normal(12, 34, 56, 200);
    EXPECT_EQ(levelTint(AILimitLevel::normal, normal), normal);
    EXPECT_EQ(levelTint(AILimitLevel::warning, normal), QColor(0xFF, 0xD6, 0x0A));
    EXPECT_EQ(levelTint(AILimitLevel::critical, normal), QColor(0xFF, 0x45, 0x3A));
}
