#pragma once
// The alert centre: the one place that turns outside happenings (a coding
// agent's event relayed over D-Bus, new sales, refunds and disputes,
// plan-limit steps) into cards that drop out of the closed notch. For each
// it plays a sound when card sounds are on, then flashes a one-line text
// when the panel is open or queues a card when it is closed. One card shows
// at a time for the card time, longer while the pointer rests on it; then
// the next queued card comes. It also keeps the last agent events, the
// card settings, and the state of the agents' hooks.
#ifndef Q_MOC_RUN
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/SerialQueue.h"
#include "QuorvelKit/Agents/AgentHooks.h"
#include "Quorvel/Features/Alerts/NotchAlert.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#endif
#include "Quorvel/Shell/NotchCardSource.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Quorvel {

class UserDefaults;
class AgentEventRelay;

class AgentAlerts : public NotchCardSource {
    Q_OBJECT
public:
    using AgentEvent = QuorvelKit::AgentEvent;
    using AgentEventKind = QuorvelKit::AgentEventKind;
    using AgentKind = QuorvelKit::AgentKind;
    using LimitAlert = QuorvelKit::LimitAlert;
    using LimitAlertKind = QuorvelKit::LimitAlertKind;
    using SaleEvent = QuorvelKit::SaleEvent;
    using SalesIssue = QuorvelKit::SalesIssue;

    static constexpr std::size_t kHistoryLimit = 20;
    static constexpr double kHoldStep = 1.5;

    // What the centre does to the rest of the application; the application
    // wires the real notch, tests their own.
    struct Actions {
        std::function<bool()> panelOpen;
        std::function<void(const QString& text)> flash;
        std::function<void(const std::string& soundId)> play;
        // Shows a tool in the panel and opens the panel when it is closed.
        std::function<void(QuorvelKit::ToolID tool)> openTool;
        std::function<void(const AgentEvent& event)> focusAgent;
        std::function<void(std::optional<QuorvelKit::AIProvider> provider)> openAIUsage;
        // Whether the agent's terminal is running (the agent card's Open button).
        std::function<bool(const AgentEvent& event)> agentAppRunning;
        std::function<QuorvelKit::AgentHooks()> hooks;
        // Builds the view of the current card.
        std::function<QWidget*(AgentAlerts& alerts, const NotchAlert& alert, QWidget* parent)> makeCard;
    };

    // Sound theme ids of the happenings.
    static constexpr const char* kDoneSound = "complete";
    static constexpr const char* kAttentionSound = "dialog-warning";
    static constexpr const char* kSaleSound = "message-new-instant";
    static constexpr const char* kIssueSound = "dialog-error";
    static constexpr const char* kLimitSound = "dialog-information";

    AgentAlerts(UserDefaults& defaults, Actions actions, QObject* parent = nullptr);
    ~AgentAlerts() override;

    // Launch: listens for relayed events, re-reads the hooks and repairs
    // hooks that start another copy of the program. Once.
    void start();

    // Intakes.
    void receive(const AgentEvent& event);
    // The relayed JSON; payloads that do not decode are ignored.
    void receiveRelayed(const QString& json);
    void sale(const SaleEvent& sale);
    void issue(const SalesIssue& issue);
    void limit(const LimitAlert& alert);

    // The queue.
    void enqueue(NotchAlert alert);
    void showNext();
    void scheduleDismiss(double seconds);
    void dismissFired();
    void openCurrent();

    // Hooks.
    void setHooks(AgentKind agent, bool on);
    void refreshHookState();
    // The same read on a worker thread (the files may sit on a slow or
    // stalled file system); the flags publish on the main thread unless a
    // newer read or a change came first.
    void refreshHookStateInBackground();
    // Waits for a background read and publishes it (tests).
    void waitForHookRead();
    // The program the hooks start.
    QString hookExecutable() const;

    // Test cards.
    void test(AgentEventKind kind);
    // The terminal the test card names.
    static std::string testTerminal();
    void testIssue(SalesIssue::Kind kind);
    void testLimit(LimitAlertKind kind);

    const std::optional<NotchAlert>& current() const { return current_; }
    const std::deque<NotchAlert>& queue() const { return queue_; }
    const std::vector<AgentEvent>& history() const { return history_; }
    bool claudeOn() const { return claudeOn_; }
    bool codexOn() const { return codexOn_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    bool holding() const { return holding_; }
    void setHolding(bool holding);
    bool dismissPending() const { return dismissWork_ && dismissWork_->isPending(); }

    bool sound() const { return sound_; }
    void setSound(bool on);
    double seconds() const { return seconds_; }
    void setSeconds(double seconds);
    bool saleAlerts() const { return saleAlerts_; }
    void setSaleAlerts(bool on);
    bool issueAlerts() const { return issueAlerts_; }
    void setIssueAlerts(bool on);
    bool limitAlerts() const { return limitAlerts_; }
    void setLimitAlerts(bool on);
    const std::set<LimitAlertKind>& limitSteps() const { return limitSteps_; }
    void setLimitSteps(std::set<LimitAlertKind> steps);

    bool agentAppRunning(const AgentEvent& event) const;
    AgentEventRelay* relay() const { return relay_; }

    // NotchCardSource
    std::optional<Card> card(QuorvelKit::Size closed, QuorvelKit::Size panel) const override;
    QWidget* makeView(QWidget* parent) override;
    void panelOpened() override;

Q_SIGNALS:
    void currentChanged();
    void historyChanged();
    void hooksChanged();
    void holdingChanged();
    void settingsChanged();
    void limitAlertsChanged(bool on);

private:
    bool panelOpen() const;
    void flash(const QString& text);
    void play(const char* id);
    void setCurrent(std::optional<NotchAlert> alert);
    QuorvelKit::Date now() const;

    UserDefaults& defaults_;
    Actions actions_;
    AgentEventRelay* relay_ = nullptr;
    bool started_ = false;

    std::optional<NotchAlert> current_;
    std::deque<NotchAlert> queue_;
    std::vector<AgentEvent> history_;
    bool claudeOn_ = false;
    bool codexOn_ = false;
    std::optional<QString> lastError_;
    bool holding_ = false;
    bool sound_ = true;
    double seconds_ = 7.0;
    bool saleAlerts_ = true;
    bool issueAlerts_ = true;
    bool limitAlerts_ = true;
    std::set<LimitAlertKind> limitSteps_;
    WorkHandle dismissWork_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t hookReads_ = 0;
    std::unique_ptr<SerialQueue> hookQueue_;
};

} // namespace Quorvel
