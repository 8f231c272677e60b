#pragma once
// The AI Usage tool: a header with the agent switch, the local-files note
// (or the last bridge failure) and a refresh button, over the usage board
// of the shown agent. It also asks before connecting Claude Code's status
// line, and shows a spinner before the first limit read and an empty state
// when no agent is installed. It owns no data: everything comes from the
// shared AI usage store and the stored choice of agent.
#include "QuorvelKit/Agents/AILimits.h"
#include "QuorvelKit/Base/Calendar.h"
#include "Quorvel/Foundation/Clock.h"

#include <QWidget>
#include <optional>

namespace Quorvel {

class AIProviderSwitch;
class AIUsageBoardView;
class AIUsageStatusItem;
class AIUsageStore;
class AccentButton;
class EmptyState;
class IconButton;
class Spinner;
class UserDefaults;
class WidgetCard;

class AIUsageTool : public QWidget {
public:
    // The user-defaults key of the shown agent.
    static constexpr const char* kProviderKey = "aiUsage.provider";
    // How often the board's "now" moves on while the tool is on screen.
    static constexpr double kTimelineInterval = 30;

    AIUsageTool(AIUsageStore& store, UserDefaults& defaults, QWidget* parent = nullptr);
    ~AIUsageTool() override;

    enum class Mode { loading, confirming, empty, board };
    Mode mode() const { return mode_; }

    // The stored choice (claude when absent or unknown) and the agent shown.
    QuorvelKit::AIProvider picked() const;
    std::optional<QuorvelKit::AIProvider> shown() const { return shown_; }
    // The moment the board stands for: the timeline's latest tick.
    QuorvelKit::Date now() const { return now_; }

    AIProviderSwitch* providerSwitch() const { return switch_; }
    AIUsageBoardView* board() const { return board_; }
    AIUsageStatusItem* statusItem() const { return status_; }
    IconButton* refreshButton() const { return refresh_; }
    WidgetCard* confirmCard() const { return confirm_; }
    AccentButton* confirmButton() const { return confirmButton_; }
    QWidget* cancelButton() const { return cancelButton_; }
    EmptyState* emptyState() const { return empty_; }
    Spinner* spinner() const { return spinner_; }
    bool timelineRunning() const { return timeline_ != nullptr; }

    // The confirm card's explanation.
    static QString confirmText();

    static constexpr double kSpacing = 8;
    // The board of the agent shown before fades out under the new one.
    static constexpr double kBoardFade = 0.25;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void layoutChildren();
    void tick();
    void makeConfirmCard();
    void makeEmptyState();

    AIUsageStore& store_;
    UserDefaults& defaults_;
    Mode mode_ = Mode::loading;
    std::optional<QuorvelKit::AIProvider> shown_;
    QuorvelKit::Date now_;
    bool watching_ = false;
    WorkHandle timeline_;

    Spinner* spinner_ = nullptr;
    WidgetCard* confirm_ = nullptr;
    AccentButton* confirmButton_ = nullptr;
    QWidget* cancelButton_ = nullptr;
    EmptyState* empty_ = nullptr;
    AIProviderSwitch* switch_ = nullptr;
    AIUsageStatusItem* status_ = nullptr;
    IconButton* refresh_ = nullptr;
    AIUsageBoardView* board_ = nullptr;
};

// The header's note: "Local files only" behind a lock, or the failure of
// the last bridge connection behind a warning triangle in orange.
class AIUsageStatusItem : public QWidget {
public:
    explicit AIUsageStatusItem(QWidget* parent = nullptr);
    void setError(std::optional<QString> error);
    std::optional<QString> error() const { return error_; }
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QString> error_;
};

} // namespace Quorvel
