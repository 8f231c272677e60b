#pragma once
// When a plan limit deserves a card, which limit the closed notch shows, and
// the words of those cards. The tracker is a plain value its caller owns.
#include "QuorvelKit/Agents/AILimits.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace QuorvelKit {

enum class LimitAlertKind : std::uint8_t { warning, critical, reached, reset };

struct LimitAlertKinds {
    static constexpr std::array<LimitAlertKind, 4> kAllCases{
        LimitAlertKind::warning, LimitAlertKind::critical, LimitAlertKind::reached, LimitAlertKind::reset};
    static std::string_view rawValue(LimitAlertKind kind);
    static std::optional<LimitAlertKind> fromRaw(std::string_view raw);
    static std::string_view title(LimitAlertKind kind); // "80%", "95%", "Reached", "Reset"
};

struct LimitAlert {
    AIProvider provider = AIProvider::claude;
    AILimitWindow::Kind window = AILimitWindow::Kind::other;
    LimitAlertKind kind = LimitAlertKind::warning;
    double usedPercent = 0;       // a reset card carries the ended window's peak
    std::optional<Date> resetsAt; // a reset card carries the ended window's reset time
    Date date;                    // when the rule ran
    friend bool operator==(const LimitAlert&, const LimitAlert&) = default;
};

class LimitAlertTracker {
public:
    static constexpr double kSameWindow = 900;        // seconds between reset times of one window
    static constexpr double kDropMeansNewWindow = 30; // points, when reset times are missing

    struct Key {
        AIProvider provider;
        AILimitWindow::Kind kind;
        std::int64_t minutes; // the window's length in whole minutes, 0 without one
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    struct Track {
        std::optional<Date> resetsAt;
        int step = 0; // 0...3: below 80, 80, 95, 100
        double peak = 0;
        bool over = false; // past its reset time and no newer window seen yet
        friend bool operator==(const Track&, const Track&) = default;
    };

    // Applies the rule to each window in order; at most one alert per window.
    std::vector<LimitAlert> update(AIProvider provider, const std::vector<AILimitWindow>& windows, Date now,
                                   const std::set<LimitAlertKind>& enabled);
    void forget() { tracks_.clear(); }
    const std::map<Key, Track>& tracks() const { return tracks_; }

private:
    std::map<Key, Track> tracks_;
};

struct LimitGlance {
    AIProvider provider = AIProvider::claude;
    AILimitWindow::Kind window = AILimitWindow::Kind::other;
    int percent = 0;
    AILimitLevel level = AILimitLevel::normal;
    friend bool operator==(const LimitGlance&, const LimitGlance&) = default;

    // The connected provider whose chosen window (five-hour, else weekly,
    // else the first) is the most used; the earlier provider on a tie.
    static std::optional<LimitGlance> pick(const std::map<AIProvider, AILimitSnapshot>& snapshots, Date now);
};

struct LimitAlertText {
    static std::string_view window(AILimitWindow::Kind kind); // "5-hour", "daily", ...
    static std::string title(const LimitAlert& alert);
    static std::string headline(const LimitAlert& alert);
};

} // namespace QuorvelKit
