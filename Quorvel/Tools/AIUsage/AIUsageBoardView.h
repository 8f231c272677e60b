#pragma once
// The usage board of one coding agent: streak, today's tokens and plan
// limits side by side, five small figures, and the consistency card. It
// reads no store: the tool hands it the agent's summary and snapshot and
// updates them in place at every refresh; a board for another agent is a
// new board, so its entrance plays again.
#include "QuorvelKit/Agents/AILimits.h"
#include "QuorvelKit/AIUsage/AIUsageSummary.h"
#include "QuorvelKit/Base/Calendar.h"

#include <QWidget>
#include <array>
#include <functional>

namespace Quorvel {

class AIUsageStreakCard;
class AIUsageTokensCard;
class AIUsageLimitsCard;
class AIUsageStat;
class AIUsageConsistencyCard;

class AIUsageBoardView : public QWidget {
public:
    struct Values {
        QuorvelKit::AILimitSnapshot snapshot;
        QuorvelKit::AIUsageSummary usage;
        bool loaded = false;
        QuorvelKit::Date now;
    };

    AIUsageBoardView(QuorvelKit::AIProvider provider, Values values, std::function<void()> connect,
                     QWidget* parent = nullptr);

    void setValues(Values values);

    QuorvelKit::AIProvider provider() const { return provider_; }
    AIUsageStreakCard* streakCard() const { return streak_; }
    AIUsageTokensCard* tokensCard() const { return tokens_; }
    AIUsageLimitsCard* limitsCard() const { return limits_; }
    const std::array<AIUsageStat*, 5>& stats() const { return stats_; }
    AIUsageConsistencyCard* consistencyCard() const { return consistency_; }

    static constexpr double kSpacing = 8;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QuorvelKit::AIProvider provider_;
    AIUsageStreakCard* streak_;
    AIUsageTokensCard* tokens_;
    AIUsageLimitsCard* limits_;
    std::array<AIUsageStat*, 5> stats_{};
    AIUsageConsistencyCard* consistency_;
};

} // namespace Quorvel
