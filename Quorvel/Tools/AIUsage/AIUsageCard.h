#pragma once
// The Home dashboard's AI usage card: Claude Code's five-hour limit as a big
// figure, its reset time, and the weekly limit as a thin bar. It reads the
// shared AI usage store and redraws when the store publishes snapshots; it
// changes nothing.
#include "QuorvelKit/Agents/AILimits.h"

#include <QLabel>
#include <QWidget>

#include <optional>

namespace Quorvel {

class AIUsageStore;
class BigNumber;
class ProgressBar;

class AIUsageCard : public QWidget {
public:
    explicit AIUsageCard(AIUsageStore& store, QWidget* parent = nullptr);

    // What the card shows for a snapshot at `now` (pure, for the card and tests).
    struct Texts {
        QString figure;  // "42%", or "—" without a five-hour window
        QString caption; // "Session · resets in 2h", "Session", "No Claude Code limits yet"
        std::optional<double> weekFraction; // 0...1, none without a weekly window
        QString weekText;                   // "12%"
        friend bool operator==(const Texts&, const Texts&) = default;
    };
    static Texts texts(const QuorvelKit::AILimitSnapshot& snapshot, QuorvelKit::Date now);

    const Texts& shown() const { return shown_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Takes the store's Claude Code snapshot as it is now. (Not `update`:
    // that name is QWidget's repaint request.)
    void showSnapshot();
    void elideCaption();

    AIUsageStore& store_;
    Texts shown_;
    BigNumber* figure_ = nullptr;
    QLabel* caption_ = nullptr;
    QWidget* weekRow_ = nullptr;
    ProgressBar* weekBar_ = nullptr;
    QLabel* weekValue_ = nullptr;
};

} // namespace Quorvel
