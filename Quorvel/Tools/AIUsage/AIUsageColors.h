#pragma once
// The colours of the AI usage views and the closed notch's limit ear: a
// coding agent's accent under a look, and the colour of a limit level.
#include "QuorvelKit/Agents/AILimits.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QColor>

namespace Quorvel {

// White under minimal; the agent's own colour under playful and neon.
QColor providerAccent(QuorvelKit::AIProvider provider, QuorvelKit::ThemeStyle look);
// Under the look in force.
QColor providerAccent(QuorvelKit::AIProvider provider);

// `normal` for a normal level, yellow for warning, red for critical.
QColor levelTint(QuorvelKit::AILimitLevel level, const QColor& normal);

} // namespace Quorvel
