#pragma once
// The one store of AI usage: the coding agents' logs become day records kept
// in "ai-usage-history.json" (outliving the agents' own clean-up), one usage
// summary per agent, one plan-limit snapshot per agent, and the Claude Code
// status-line bridge connection.
//
// Work that touches files runs on two named serial queues (the log scan on
// "app.quorvel.aiusage.scan", the limit reads on "app.quorvel.aiusage.limits")
// and publishes on the main thread. A 30-second refresh runs only while a
// view watches; the full AI Usage tool also scans the logs, at most once per
// 45 seconds.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/SerialQueue.h"
#include "QuorvelKit/Agents/AILimits.h"
#include "QuorvelKit/AIUsage/AIUsageSummary.h"
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Agents/ClaudeBridge.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

class AIUsageStore : public QObject {
    Q_OBJECT
public:
    using AIProvider = QuorvelKit::AIProvider;
    using Snapshot = QuorvelKit::AILimitSnapshot;
    using Summary = QuorvelKit::AIUsageSummary;
    using Installation = QuorvelKit::ClaudeBridge::Installation;

    // Where the store looks; the application takes the real places, tests
    // pass folders of their own.
    struct Places {
        std::string home;                     // the user's home folder
        std::string support;                  // the support folder ($XDG_DATA_HOME/Quorvel)
        std::optional<std::string> codexHome; // CODEX_HOME, none when unset or empty
        // A calendar as the user's settings stand, for any thread.
        std::function<QuorvelKit::Calendar()> calendar;
        static Places system();
    };

    struct RolloutStamp {
        std::string path;
        double modified = 0;
        std::uint64_t size = 0;
        friend bool operator==(const RolloutStamp&, const RolloutStamp&) = default;
    };

    explicit AIUsageStore(Places places, QObject* parent = nullptr);
    ~AIUsageStore() override;

    // Published state (main thread).
    const std::map<AIProvider, Snapshot>& snapshots() const { return snapshots_; }
    Installation installation() const { return installation_; }
    bool loaded() const { return loaded_; }
    const std::optional<QString>& bridgeError() const { return bridgeError_; }
    bool confirmingBridge() const { return confirmingBridge_; }
    void setConfirmingBridge(bool confirming);
    const std::map<AIProvider, Summary>& usage() const { return usage_; }
    bool usageLoaded() const { return usageLoaded_; }

    void watch(bool detail);
    void unwatch(bool detail);
    void refresh();
    void scanUsage(bool force);
    Summary summary(AIProvider provider) const;
    Snapshot snapshot(AIProvider provider) const;
    void connectClaude();
    // The limit watch's poll: cheap, and nothing while a view watches.
    void pollLimits(QuorvelKit::Date now);

    std::string historyPath() const { return places_.support + "/ai-usage-history.json"; }
    std::string bridgeDirectory() const { return places_.support + "/claude"; }

    // For tests and diagnostics.
    int visible() const { return visible_; }
    int detailVisible() const { return detailVisible_; }
    bool hasTimer() const { return timer_ != nullptr; }
    bool scanning() const { return scanning_; }
    bool reading() const { return reading_; }
    void waitForBackgroundWork();

Q_SIGNALS:
    void snapshotsChanged();
    void installationChanged();
    void loadedChanged();
    void bridgeErrorChanged();
    void confirmingBridgeChanged();
    void usageChanged();
    void usageLoadedChanged();

private:
    struct ScanState;
    struct LimitResult;
    struct CodexReads;
    void readLimits();
    void publishSnapshots(std::map<AIProvider, Snapshot> snapshots);

    Places places_;
    std::map<AIProvider, Snapshot> snapshots_;
    Installation installation_ = Installation::none;
    bool loaded_ = false;
    std::optional<QString> bridgeError_;
    bool confirmingBridge_ = false;
    std::map<AIProvider, Summary> usage_;
    bool usageLoaded_ = false;

    WorkHandle timer_;
    int visible_ = 0;
    int detailVisible_ = 0;
    bool reading_ = false;
    bool scanning_ = false;
    std::optional<double> lastScan_; // monotonic seconds
    std::optional<std::vector<std::optional<double>>> claudeStamps_;
    std::optional<RolloutStamp> codexStamp_;
    std::optional<double> codexCheckedAt_;

    std::shared_ptr<ScanState> scan_; // touched on the scan queue only
    std::unique_ptr<SerialQueue> scanQueue_;
    std::shared_ptr<CodexReads> codexReads_; // the full limit read's memory; touched on the limit queue only
    std::unique_ptr<SerialQueue> limitQueue_;
};

} // namespace Quorvel
