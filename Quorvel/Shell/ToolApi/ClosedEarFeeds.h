#pragma once
// What the tools behind the closed notch's ears publish: each tool fills in
// the feeds it owns through its ToolModule, and the ears read them.
#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>

namespace Quorvel {

// What the stores behind the ears publish. Until a store exists its feed is
// empty and its ear shows the placeholder.
class ClosedEarFeeds : public QObject {
    Q_OBJECT
public:
    // The nearest plan limit as the limit ear draws it.
    struct Limit {
        QString brand;   // "claude" or "codex"
        QColor colour;   // the level's colour
        int percent = 0; // used, may pass 100
        QString label;   // "Claude Code 5-hour limit"
        bool operator==(const Limit&) const = default;
    };

    // The revenue figure chosen in the Revenue settings ("$1.2k"); no value
    // before a provider is connected and fetched.
    std::function<std::optional<QString>()> revenueFigure;
    std::function<std::optional<Limit>()> limitGlance;
    // Before the limit ear opens AI Usage: makes the tool show the provider
    // of the limit the ear shows (or its default without one).
    std::function<void()> chooseLimitProvider;

    std::optional<QString> currentRevenue() const { return revenueFigure ? revenueFigure() : std::nullopt; }
    std::optional<Limit> currentLimit() const { return limitGlance ? limitGlance() : std::nullopt; }

    // "Claude Code 5-hour limit" from a provider ("claude", "codex") and a
    // window kind ("fiveHour", "day", "week", "month", anything else).
    static QString limitLabel(std::string_view provider, std::string_view windowKind);

Q_SIGNALS:
    void revenueChanged();
    void limitChanged();
};

} // namespace Quorvel
