#pragma once
// The assistant's own notices: when each one is due, how it is worded and
// how repeats are held back. Pure functions over facts the caller gathers;
// nothing here reads a clock, a store, a setting or a file. The caller owns
// the memory and the other in-place state and passes them in every time.
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Voice/ProactiveMoment.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

// One notice that is due. `key` is the dedupe key it was remembered under
// and also names the event.
struct ProactiveEvent {
    ProactiveMoment moment{};
    std::string key;
    std::string text;
    std::optional<std::string> detail;
    int priority = 0;

    ProactiveEvent() = default;
    // Without a priority the moment's default applies.
    ProactiveEvent(ProactiveMoment moment, std::string key, std::string text,
                   std::optional<std::string> detail = std::nullopt,
                   std::optional<int> ownPriority = std::nullopt);

    friend bool operator==(const ProactiveEvent&, const ProactiveEvent&) = default;
};

// Dedupe key -> the instant up to which a notice under that key counts as
// already given.
struct ProactiveMemory {
    std::map<std::string, Date> until;

    // True when the notice may be raised now; the key is then remembered for
    // `seconds`. Every call first drops the keys that have run out (an
    // instant equal to `now` has run out), so the map never grows with stale
    // keys.
    bool once(const std::string& key, Date now, double seconds);
    // Whether the key is remembered beyond `now`; drops nothing.
    bool has(const std::string& key, Date now) const;
    void forget(const std::string& key);

    // {"until": {key: seconds since 2001-01-01}}, the form every stored date
    // of the application takes.
    nlohmann::json toJson() const;
    // Empty without an "until" object; entries whose instant is not a finite
    // number are skipped.
    static std::optional<ProactiveMemory> fromJson(const nlohmann::json& json);

    friend bool operator==(const ProactiveMemory&, const ProactiveMemory&) = default;
};

namespace ProactiveRules {

// One plan-limit window of an AI provider as the limit rules see it.
struct LimitWindow {
    std::string provider;
    std::string kind;
    double used = 0; // percent, 0...100
    std::optional<Date> resetsAt;
    friend bool operator==(const LimitWindow&, const LimitWindow&) = default;
};

struct Meeting {
    std::string id;
    std::string title;
    Date start;
    bool allDay = false;
    friend bool operator==(const Meeting&, const Meeting&) = default;
};

struct Sale {
    std::string signature; // a stable identity of the sale
    std::string text;      // the words that describe it
};

struct ForecastHour {
    Date time;
    std::string symbol; // weather symbol code
};

struct StockMove {
    std::string symbol;
    double change = 0; // today's change in percent, signed
};

struct BusyProcess {
    std::string name;
    double cpu = 0; // percent
};

struct Merged {
    ProactiveEvent lead;
    std::vector<ProactiveEvent> rest;
    friend bool operator==(const Merged&, const Merged&) = default;
};

// Amounts of this month's revenue worth a word, ascending.
inline constexpr std::int64_t kMilestones[] = {100,   250,   500,    1000,   2500,   5000,   10000,
                                               25000, 50000, 100000, 250000, 500000, 1000000};

using ClockText = std::function<std::string(Date)>;
using MoneyText = std::function<std::string(double)>;

std::vector<ProactiveEvent> aiLimit(const std::vector<LimitWindow>& windows, Date now,
                                    ProactiveMemory& memory, const ClockText& clock);
std::vector<ProactiveEvent> limitReset(const std::vector<LimitWindow>& windows, Date now,
                                       ProactiveMemory& memory);
// `seen` gains every signature passed, the first run included; the sale
// notice comes before the milestone notice.
std::vector<ProactiveEvent> sales(const std::vector<Sale>& newPaid, std::set<std::string>& seen,
                                  bool firstRun, double monthBefore, double monthNow, const MoneyText& money,
                                  std::string_view monthKey, Date now, ProactiveMemory& memory);
std::vector<ProactiveEvent> meetingSoon(const std::vector<Meeting>& meetings, Date now,
                                        ProactiveMemory& memory);
std::optional<ProactiveEvent> battery(int percent, bool charging, ProactiveMemory& memory, Date now);
std::optional<ProactiveEvent> diskLow(std::int64_t freeBytes, std::string_view dayKey, Date now,
                                      ProactiveMemory& memory);
std::optional<ProactiveEvent> rainSoon(Date now, std::string_view currentSymbol,
                                       std::vector<ForecastHour> hours, std::string_view dayKey,
                                       ProactiveMemory& memory);
std::vector<ProactiveEvent> stockMoves(const std::vector<StockMove>& moves, std::string_view dayKey, Date now,
                                       ProactiveMemory& memory);
std::optional<ProactiveEvent> morningBrief(Date now, const Calendar& calendar, std::string_view dayKey,
                                           ProactiveMemory& memory);
std::optional<ProactiveEvent> welcomeBack(double away, const std::vector<std::string>& summary, Date now,
                                          ProactiveMemory& memory);
std::optional<ProactiveEvent> eveningWrap(Date now, const Calendar& calendar, int hour,
                                          std::string_view dayKey, ProactiveMemory& memory);
// Each call counts one active minute.
std::optional<ProactiveEvent> breakNudge(int& activeMinutes, double idleSeconds, Date now);
std::optional<ProactiveEvent> runaway(const std::optional<BusyProcess>& top,
                                      std::map<std::string, int>& streak, std::string_view hourKey, Date now,
                                      ProactiveMemory& memory);

bool inQuietHours(Date now, int start, int end, const Calendar& calendar);
bool spokenRecently(std::optional<Date> last, Date now, double gap);
// Highest priority first, equal priorities in input order.
std::optional<Merged> merge(const std::vector<ProactiveEvent>& events);

// Whether a weather symbol code means rain, sleet, snow, showers or thunder.
bool isWet(std::string_view symbol);
// Whole seconds since 1970, truncated toward zero, saturating.
std::int64_t epochSeconds(Date date);

} // namespace ProactiveRules

} // namespace QuorvelKit
