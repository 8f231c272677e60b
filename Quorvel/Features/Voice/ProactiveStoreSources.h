#pragma once
// The proactive center's facts, read from the tools' stores. Every store is
// optional: one left out answers "nothing to go on". Reads are of what the
// stores have published; refresh() asks the slower ones (the system sample,
// the calendar's next quarter hour, the idle monitor, the sound server's
// recordings, an aged forecast or quote) for a fresh answer that the next
// check reads, so a check never waits. The busiest process is sampled only
// while its notice is wanted, and the sound server asked only while a call
// keeps notices quiet: nothing else walks the process list or opens a
// sound connection.
#include "Quorvel/Features/Voice/ProactiveSources.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

class AIUsageStore;
class AgentAlerts;
class CallActivity;
class PortedEventStore;
class ProactiveCenter;
class SalesModel;
class StocksStore;
class SystemMonitor;
class TimersStore;
class UserIdle;
class WeatherStore;

class ProactiveStoreSources : public ProactiveSources {
public:
    struct Stores {
        AIUsageStore* aiUsage = nullptr;
        SalesModel* sales = nullptr;
        PortedEventStore* events = nullptr;
        SystemMonitor* system = nullptr;
        WeatherStore* weather = nullptr;
        StocksStore* stocks = nullptr;
        TimersStore* timers = nullptr;
        UserIdle* idle = nullptr;
        CallActivity* calls = nullptr;
    };
    // How many of the busiest processes a sample lists: the first with a
    // name the notice can say is what it needs.
    static constexpr std::size_t kBusiestSampled = 5;

    ProactiveStoreSources(Stores stores, std::function<QuorvelKit::Calendar()> calendar);
    ~ProactiveStoreSources() override;

    void refresh(QuorvelKit::Date now, const ProactiveWants& wants) override;
    std::vector<QuorvelKit::ProactiveRules::LimitWindow> limitWindows() override;
    std::optional<ProactiveSales> sales() override;
    std::vector<ProactiveMeeting> meetings(QuorvelKit::Date now) override;
    std::optional<ProactiveBattery> battery() override;
    std::optional<std::int64_t> diskFree() override;
    std::optional<ProactiveWeather> weather() override;
    std::vector<QuorvelKit::ProactiveRules::StockMove> stockMoves() override;
    std::optional<ProactiveTimers> timers() override;
    std::optional<double> idleSeconds() override;
    std::optional<QuorvelKit::ProactiveRules::BusyProcess> busiestProcess() override;
    bool inCall() override;
    std::vector<ProactiveSummaryLine> morningSummary(QuorvelKit::Date now,
                                                     const QuorvelKit::Calendar& calendar) override;
    std::vector<ProactiveSummaryLine> eveningSummary(QuorvelKit::Date now,
                                                     const QuorvelKit::Calendar& calendar) override;

    // Hands each new agent report of the alert centre to the center; the
    // connection ends with either object.
    static QMetaObject::Connection connectAgents(AgentAlerts& alerts, ProactiveCenter& center);

    // The words of a plan-limit window in a notice: "session", "weekly".
    static std::string windowWord(int kind);

private:
    Stores stores_;
    std::function<QuorvelKit::Calendar()> calendar_;
    // The calendar's answer for the coming quarter hour, filled in by the
    // last refresh.
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace Quorvel
