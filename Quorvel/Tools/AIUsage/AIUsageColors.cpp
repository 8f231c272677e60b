/*
 * Maps a provider or a limit level to a colour for drawing. The two-argument providerAccent() does
 * the choosing; the short form passes it Theme::current(), so its answer holds for one look and
 * has to be asked for again after the look changes.
 */
#include "Quorvel/Tools/AIUsage/AIUsageColors.h"

#include "Quorvel/Design/Tokens/Theme.h"

namespace Quorvel {

using QuorvelKit::AILimitLevel;
using QuorvelKit::AIProvider;
using QuorvelKit::ThemeStyle;

QColor providerAccent(AIProvider provider, ThemeStyle look) {
    const bool claude = provider == AIProvider::claude;
    switch (look) {
    case ThemeStyle::minimal:
        return QColor(Qt::white);
    case ThemeStyle::playful:
        return Theme::fromHex(claude ? 0xD97757 : 0x7A9DFF);
    case ThemeStyle::neon:
        return Theme::fromHex(claude ? 0xFF8A5C : 0x8FA8FF);
    }
    return QColor(Qt::white);
}

QColor providerAccent(AIProvider provider) {
    return providerAccent(provider, Theme::current());
}

QColor levelTint(AILimitLevel level, const QColor& normal) {
    switch (level) {
    case AILimitLevel::normal:
        return normal;
    case AILimitLevel::warning:
        return Theme::fromHex(0xFFD60A);
    case AILimitLevel::critical:
        return Theme::fromHex(0xFF453A);
    }
    // Reached when a value outside the enumerators gets past the switch.
    return normal;
}

} // namespace Quorvel
