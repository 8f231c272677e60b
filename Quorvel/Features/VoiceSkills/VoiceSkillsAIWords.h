#pragma once
// The limit words the AI limit skills and the briefing share.
#include "QuorvelKit/Agents/AILimits.h"

#include <QString>

#include <optional>

namespace Quorvel::AIWords {

// The provider's name and the shown percent of its session window (the
// first five-hour window, else the first): "Claude 68%". None without
// windows.
std::optional<QString> sessionPercentText(const QuorvelKit::AILimitSnapshot& snapshot, QuorvelKit::Date now);

} // namespace Quorvel::AIWords
