#pragma once
// The words the AI limit skills and the briefing share: the provider's short
// name, the session window of a snapshot and the percent shown for it.
#include "QuorvelKit/Agents/AILimits.h"

#include <QString>

#include <optional>

namespace Quorvel::AIWords {

// "Claude" or "Codex".
QString name(QuorvelKit::AIProvider provider);
// The five-hour window, else the first; none without windows.
const QuorvelKit::AILimitWindow* sessionWindow(const QuorvelKit::AILimitSnapshot& snapshot);
// 0 once the window has reset, else its used percent rounded half away
// from zero.
long long shownPercent(const QuorvelKit::AILimitWindow& window, QuorvelKit::Date now);
// "Claude 68%"; none without a session window.
std::optional<QString> sessionPercentText(const QuorvelKit::AILimitSnapshot& snapshot, QuorvelKit::Date now);

} // namespace Quorvel::AIWords
