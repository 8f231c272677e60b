/*
 * Puts together the limit ear's label, so "codex" with "week" gives "Codex weekly limit".
 */
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"

namespace Quorvel {

QString ClosedEarFeeds::limitLabel(std::string_view provider, std::string_view windowKind) {
    // Every provider other than "codex" is labelled Claude Code.
    const QString name = provider == "codex" ? QStringLiteral("Codex") : QStringLiteral("Claude Code");
    // Stays for a window kind not listed below, giving "Claude Code plan limit".
    QString word = QStringLiteral("plan");
    if (windowKind == "fiveHour")
        word = QStringLiteral("5-hour");
    else if (windowKind == "day")
        word = QStringLiteral("daily");
    else if (windowKind == "week")
        word = QStringLiteral("weekly");
    else if (windowKind == "month")
        word = QStringLiteral("monthly");
    return name + QLatin1Char(' ') + word + QStringLiteral(" limit");
}

} // namespace Quorvel
