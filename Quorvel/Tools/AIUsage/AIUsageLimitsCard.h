#pragma once
// The plan-limits card of the AI usage board: one row per shown window
// (a ring, its name and the time to its reset), the prompt to connect
// Claude Code's status line, or the snapshot's message.
#include "Quorvel/Tools/AIUsage/AIUsageCards.h"
#include "QuorvelKit/AIUsage/AIUsageLimits.h"

#include <functional>
#include <vector>

namespace Quorvel {

class AccentButton;

// One plan-limit window: ring, name and the time to its reset.
class AIUsageLimitRow : public Component {
public:
    AIUsageLimitRow(const QuorvelKit::AIUsageLimits::Row& row, QColor color, QWidget* parent = nullptr);
    void setRow(const QuorvelKit::AIUsageLimits::Row& row, QColor color);
    const QuorvelKit::AIUsageLimits::Row& row() const { return row_; }
    AIUsageMiniRing* ring() const { return ring_; }

protected:
    void paint(QPainter& painter) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QuorvelKit::AIUsageLimits::Row row_;
    AIUsageMiniRing* ring_;
};

// The plan limits of the shown agent, a connect prompt, or a message.
class AIUsageLimitsCard : public AIBoardCard {
public:
    AIUsageLimitsCard(const QuorvelKit::AILimitSnapshot& snapshot, QuorvelKit::Date now, QColor tint,
                      std::function<void()> connect, QWidget* parent = nullptr);
    void setValues(const QuorvelKit::AILimitSnapshot& snapshot, QuorvelKit::Date now, QColor tint);

    QuorvelKit::AIUsageLimits::Content content() const { return content_; }
    QString message() const { return message_; }
    AccentButton* connectButton() const { return button_; }
    std::vector<AIUsageLimitRow*> rows() const { return rows_; }

protected:
    void paintContent(QPainter& painter, const QRectF& content) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild(const QuorvelKit::AILimitSnapshot& snapshot, QuorvelKit::Date now);
    void layoutChildren();
    QRectF textRect() const;

    std::function<void()> connect_;
    QuorvelKit::AIUsageLimits::Content content_ = QuorvelKit::AIUsageLimits::Content::message;
    QString message_;
    AccentButton* button_ = nullptr;
    std::vector<AIUsageLimitRow*> rows_;
};

} // namespace Quorvel
