#pragma once
// What the proactive center asks of the rest of the application, one
// question per notice. Each answer is what is known right now; an answer of
// none or an empty list means "nothing to go on" and that notice stays quiet.
// The application answers from the tools' stores; tests answer with plain
// values.
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Voice/ProactiveMoment.h"
#include "QuorvelKit/Voice/ProactiveRules.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quorvel {

struct ProactiveSales {
    std::vector<QuorvelKit::ProactiveRules::Sale> recentPaid;
    double monthRevenue = 0; // this month, in major units of `currency`
    std::string currency = "USD";
};

struct ProactiveMeeting {
    QuorvelKit::ProactiveRules::Meeting meeting;
    std::optional<std::string> link; // a call link, offered as "Join"
};

struct ProactiveBattery {
    int percent = 0;
    bool charging = false;
};

struct ProactiveWeather {
    std::string currentSymbol;
    std::vector<QuorvelKit::ProactiveRules::ForecastHour> hours;
};

// The timers as the focus notice needs them: a pomodoro phase ends when the
// phase changes, a countdown when the end it ran to has passed.
struct ProactiveTimers {
    enum class Phase { focus, rest };
    Phase phase = Phase::focus;
    std::optional<QuorvelKit::Date> countdownEnd; // while a countdown runs
};

// One coding agent's report.
struct ProactiveAgentEvent {
    std::string agent; // "Claude Code", "Codex"
    enum class Kind { done, needsYou, error } kind = Kind::done;
    std::optional<std::string> project;
    QuorvelKit::Date date;
};

// A line of a morning or evening summary: "Revenue yesterday" / "$1,240".
struct ProactiveSummaryLine {
    std::string symbol;
    std::string title;
    std::string value;
    friend bool operator==(const ProactiveSummaryLine&, const ProactiveSummaryLine&) = default;
};

// What a check is going to ask, so that a source refreshes only what
// matters: the moments the user wants, and whether a call in progress
// matters (the user keeps notices quiet in calls and has them spoken).
struct ProactiveWants {
    std::set<QuorvelKit::ProactiveMoment> moments;
    bool callState = false;
    bool wants(QuorvelKit::ProactiveMoment moment) const { return moments.contains(moment); }
};

class ProactiveSources {
public:
    virtual ~ProactiveSources() = default;

    // Asked once per check before the questions below: a chance to start
    // refreshes whose results the next check reads.
    virtual void refresh(QuorvelKit::Date /*now*/, const ProactiveWants& /*wants*/) {}

    virtual std::vector<QuorvelKit::ProactiveRules::LimitWindow> limitWindows() { return {}; }
    virtual std::optional<ProactiveSales> sales() { return std::nullopt; }
    // Meetings starting within the next quarter of an hour or so.
    virtual std::vector<ProactiveMeeting> meetings(QuorvelKit::Date /*now*/) { return {}; }
    virtual std::optional<ProactiveBattery> battery() { return std::nullopt; }
    virtual std::optional<std::int64_t> diskFree() { return std::nullopt; }
    virtual std::optional<ProactiveWeather> weather() { return std::nullopt; }
    virtual std::vector<QuorvelKit::ProactiveRules::StockMove> stockMoves() { return {}; }
    // The process that used the most processor time since the previous
    // check, with its share of one core in per cent.
    virtual std::optional<QuorvelKit::ProactiveRules::BusyProcess> busiestProcess() { return std::nullopt; }
    // Seconds since the last keyboard or pointer input; none when the
    // desktop does not say.
    virtual std::optional<double> idleSeconds() { return std::nullopt; }
    // Whether the user seems to be in a call, as of the last refresh.
    virtual bool inCall() { return false; }
    virtual std::optional<ProactiveTimers> timers() { return std::nullopt; }

    virtual std::vector<ProactiveSummaryLine> morningSummary(QuorvelKit::Date /*now*/,
                                                             const QuorvelKit::Calendar& /*calendar*/) {
        return {};
    }
    virtual std::vector<ProactiveSummaryLine> eveningSummary(QuorvelKit::Date /*now*/,
                                                             const QuorvelKit::Calendar& /*calendar*/) {
        return {};
    }
    // An amount of this month's revenue as the user reads money.
    virtual std::string money(double amount, const std::string& currency);
};

} // namespace Quorvel
