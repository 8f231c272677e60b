/*
 * Decides which notices are due from figures the caller passes in, and words them. Most rules
 * follow one path: test the condition, build a key naming the occasion, ask ProactiveMemory::once
 * whether that key is free, then return an event. Because once records the key as it answers, it
 * has to be asked last, or a notice that is never shown would block a later one. The state lives
 * with the caller: the memory, the seen sales, the minute counter and the process streak. merge
 * finally picks the leading notice from those collected.
 */
#include "QuorvelKit/Voice/ProactiveRules.h"

#include "QuorvelKit/Base/AsciiText.h"
#include "QuorvelKit/Base/SaturatingMath.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <system_error>
#include <utility>

namespace QuorvelKit {

namespace {

// Fixed notation with the given decimals, independent of the C locale
// (Qt sets it, and printf would then write "0,5").
std::string fixed(double value, int decimals) {
    // A number too long for the buffer makes to_chars report an error, and the text is then "0"
    // rather than a cut-off figure.
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string number(std::int64_t n) {
    return std::to_string(n);
}

} // namespace

// The call is qualified because the member named priority hides the function of that name inside
// the class.
ProactiveEvent::ProactiveEvent(ProactiveMoment moment, std::string key, std::string text,
                               std::optional<std::string> detail, std::optional<int> ownPriority)
    : moment(moment), key(std::move(key)), text(std::move(text)), detail(std::move(detail)),
      priority(ownPriority.value_or(QuorvelKit::priority(moment))) {}

// ---- memory

bool ProactiveMemory::once(const std::string& key, Date now, double seconds) {
    // Expired keys go first, so that a key still found below is really held. Without this step a
    // key would block its notice for good, and the map would keep growing.
    std::erase_if(until, [&](const auto& entry) { return entry.second <= now; });
    // A refused call leaves the stored end as it was, so asking repeatedly does not prolong the
    // hold.
    if (until.contains(key)) return false;
    until[key] = now.adding(seconds);
    return true;
}

bool ProactiveMemory::has(const std::string& key, Date now) const {
    auto found = until.find(key);
    // This method is const and cannot drop expired entries, so it compares the time itself.
    return found != until.end() && found->second > now;
}

void ProactiveMemory::forget(const std::string& key) {
    until.erase(key);
}

nlohmann::json ProactiveMemory::toJson() const {
    nlohmann::json map = nlohmann::json::object();
    for (const auto& [key, date] : until)
        map[key] = date.referenceSeconds();
    // The inner braces hold a string and a value, which the library reads as one member of an
    // object: {"until": {key: seconds}}.
    return nlohmann::json{{"until", map}};
}

// A wrong outer shape gives none, but a single bad entry is only skipped, at the cost of that one
// notice possibly coming again.
std::optional<ProactiveMemory> ProactiveMemory::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    auto found = json.find("until");
    if (found == json.end() || !found->is_object()) return std::nullopt;
    ProactiveMemory memory;
    for (const auto& [key, value] : found->items()) {
        if (!value.is_number()) continue;
        double seconds = value.get<double>();
        // An infinite end would never expire and would silence its key forever.
        if (!std::isfinite(seconds)) continue;
        memory.until[key] = Date::fromReference(seconds);
    }
    return memory;
}

namespace ProactiveRules {

std::int64_t epochSeconds(Date date) {
    double s = date.unixSeconds;
    if (std::isnan(s)) return 0;
    // The literal rounds to 2^63 as a double, one more than the type can hold, so equality must
    // saturate too. Casting a value outside the range would be undefined.
    if (s >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (s <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(s));
}

bool isWet(std::string_view symbol) {
    std::string text = asciiLower(symbol);
    // Matches parts of a symbol name: "cloud.rain.fill" is wet because it contains "rain".
    for (std::string_view word : {"rain", "sleet", "snow", "shower", "thunder"})
        if (text.find(word) != std::string::npos) return true;
    return false;
}

// ---- AI limits

std::vector<ProactiveEvent> aiLimit(const std::vector<LimitWindow>& windows, Date now,
                                    ProactiveMemory& memory, const ClockText& clock) {
    std::vector<ProactiveEvent> events;
    for (const auto& window : windows) {
        // The negated test also skips a NaN figure.
        if (!(window.used >= 90)) continue;
        // A window whose reset moment has come belongs to limitReset, which takes exactly the
        // windows this line drops.
        if (window.resetsAt && !(*window.resetsAt > now)) continue;
        // The reset time makes each new window a new occasion; windows without one share the
        // number 0.
        std::string key = "aiLimit|" + window.provider + "|" + window.kind + "|" +
                          number(window.resetsAt ? epochSeconds(*window.resetsAt) : 0);
        // A window's reset time is in its key, so the key only needs to
        // outlive the window; without one, a day and an hour.
        double seconds = window.resetsAt ? window.resetsAt->secondsSince(now) + 3600 : 90000;
        if (!memory.once(key, now, seconds)) continue;
        std::string text = "Your " + window.provider + " " + window.kind + " limit is at " +
                           number(roundedHalfAway(window.used)) + "%.";
        std::optional<std::string> detail;
        if (window.resetsAt) detail = "Resets at " + (clock ? clock(*window.resetsAt) : std::string()) + ".";
        // The key may be moved from here, since once has already stored its own copy.
        events.emplace_back(ProactiveMoment::aiLimit, std::move(key), std::move(text), std::move(detail), 45);
    }
    return events;
}

std::vector<ProactiveEvent> limitReset(const std::vector<LimitWindow>& windows, Date now,
                                       ProactiveMemory& memory) {
    std::vector<ProactiveEvent> events;
    for (const auto& window : windows) {
        if (!window.resetsAt || *window.resetsAt > now) continue;
        // Announces a reset only within ten minutes of it, so a late check does not report an old
        // one, and only for windows that were at least half used.
        if (!(now.secondsSince(*window.resetsAt) < 600) || !(window.used >= 50)) continue;
        std::string key = "limitReset|" + window.provider + "|" + window.kind + "|" +
                          number(epochSeconds(*window.resetsAt));
        if (!memory.once(key, now, 86400)) continue;
        events.emplace_back(ProactiveMoment::limitReset, std::move(key),
                            "Your " + window.provider + " " + window.kind + " limit just reset.",
                            std::nullopt, 40);
    }
    return events;
}

// ---- sales

std::vector<ProactiveEvent> sales(const std::vector<Sale>& newPaid, std::set<std::string>& seen,
                                  bool firstRun, double monthBefore, double monthNow, const MoneyText& money,
                                  std::string_view monthKey, Date now, ProactiveMemory& memory) {
    // Points into newPaid, which stays unchanged for the whole call, so the pointers remain valid.
    std::vector<const Sale*> fresh;
    std::set<std::string> freshSeen; // a signature listed twice is one sale
    for (const auto& sale : newPaid)
        if (!seen.contains(sale.signature) && freshSeen.insert(sale.signature).second) fresh.push_back(&sale);
    // Must follow the loop above: with the signatures recorded first, no sale would count as
    // fresh.
    for (const auto& sale : newPaid)
        seen.insert(sale.signature);

    std::vector<ProactiveEvent> events;
    // The first run only fills the seen set, so sales that existed before are not announced as
    // new. It skips milestones as well.
    if (firstRun) return events;

    if (!fresh.empty()) {
        std::vector<std::string> signatures;
        for (const Sale* sale : fresh)
            signatures.push_back(sale->signature);
        // Sorted for the key alone, so the same sales arriving in another order give the same key.
        // The text below keeps the order in which they were listed.
        std::sort(signatures.begin(), signatures.end());
        std::string key = "sale|";
        for (std::size_t i = 0; i < signatures.size(); ++i)
            key += (i ? "," : "") + signatures[i];
        // The hold is three days; a repeat of the same set within it stays silent even if the
        // caller has lost its seen set.
        if (memory.once(key, now, 259200)) {
            if (fresh.size() == 1) {
                events.emplace_back(ProactiveMoment::newSale, std::move(key),
                                    "New sale: " + fresh[0]->text + ".", std::nullopt, 50);
            } else {
                std::string detail;
                for (std::size_t i = 0; i < fresh.size(); ++i)
                    detail += (i ? " \u00B7 " : "") + fresh[i]->text;
                events.emplace_back(ProactiveMoment::newSale, std::move(key),
                                    number(static_cast<std::int64_t>(fresh.size())) + " new sales.",
                                    std::move(detail), 50);
            }
        }
    }

    // Goes through the milestones from the back and stops at the first one crossed, so a jump over
    // several gives one notice.
    for (auto it = std::rbegin(kMilestones); it != std::rend(kMilestones); ++it) {
        auto m = static_cast<double>(*it);
        // Crossing means from below to at or above: for 1000, going from 990 to 1000 counts, while
        // starting at 1000 does not.
        if (!(monthBefore < m && m <= monthNow)) continue;
        std::string key = "milestone|" + std::string(monthKey) + "|" + number(*it);
        // Forty days outlast any month, and the month is in the key, so each milestone is
        // announced once a month. Its priority of 51 puts it just ahead of the sale notice at 50.
        if (memory.once(key, now, 3456000))
            events.emplace_back(ProactiveMoment::newSale, std::move(key),
                                "You just passed " + (money ? money(m) : number(*it)) + " this month.",
                                std::nullopt, 51);
        // Leaves the loop even when the memory refused, so a smaller milestone is not announced in
        // its place.
        break;
    }
    return events;
}

// ---- meetings

std::vector<ProactiveEvent> meetingSoon(const std::vector<Meeting>& meetings, Date now,
                                        ProactiveMemory& memory) {
    std::vector<ProactiveEvent> events;
    for (const auto& meeting : meetings) {
        if (meeting.allDay) continue;
        double lead = meeting.start.secondsSince(now);
        // Covers the last five and a half minutes before the start; a meeting that has begun gives
        // nothing.
        if (!(lead > 0 && lead <= 330)) continue;
        // The start is part of the key, so a meeting moved to another time is announced again.
        std::string key = "meeting|" + meeting.id + "|" + number(epochSeconds(meeting.start));
        if (!memory.once(key, now, 86400)) continue;
        // A lead of 290 s is 4.83 minutes and reads "5 minutes"; 20 s rounds to 0 and reads "1
        // minute".
        std::int64_t n = roundedHalfAway(lead / 60);
        std::string count = n < 2 ? "1 minute" : number(n) + " minutes";
        events.emplace_back(ProactiveMoment::meetingSoon, std::move(key),
                            meeting.title + " in " + count + ".", std::nullopt, 80);
    }
    return events;
}

// ---- machine

std::optional<ProactiveEvent> battery(int percent, bool charging, ProactiveMemory& memory, Date now) {
    // Each branch forgets the other's key: after a charge the next low
    // battery warns again at once, and after unplugging the next full
    // charge is announced again.
    if (charging) {
        memory.forget("battery|low");
        // The level is tested first, so charging at 99 % does not use up the key. The key then
        // holds for two days unless unplugging clears it.
        if (percent >= 100 && memory.once("battery|full", now, 172800))
            return ProactiveEvent(ProactiveMoment::battery, "battery|full", "Fully charged.", std::nullopt,
                                  20);
        return std::nullopt;
    }
    memory.forget("battery|full");
    // At 8 % the notice has priority 70; below 6 % it rises to 85, ahead of a meeting at 80.
    if (percent <= 10 && memory.once("battery|low", now, 172800))
        return ProactiveEvent(ProactiveMoment::battery, "battery|low", "Battery at " + number(percent) + "%.",
                              "Plug in soon.", percent < 6 ? 85 : 70);
    return std::nullopt;
}

std::optional<ProactiveEvent> diskLow(std::int64_t freeBytes, std::string_view dayKey, Date now,
                                      ProactiveMemory& memory) {
    if (freeBytes > 9'999'999'999) return std::nullopt;
    std::string key = "disk|" + std::string(dayKey);
    if (!memory.once(key, now, 86400)) return std::nullopt;
    double gigabytes = static_cast<double>(freeBytes) / 1e9;
    // Below one gigabyte a decimal is kept: 500,000,000 bytes read "0.5", while 7,400,000,000 read
    // "7".
    std::string amount = fixed(gigabytes, gigabytes < 1 ? 1 : 0);
    return ProactiveEvent(ProactiveMoment::diskLow, std::move(key),
                          "Only " + amount + " GB free on your disk.", std::nullopt, 25);
}

// ---- weather and stocks

std::optional<ProactiveEvent> rainSoon(Date now, std::string_view currentSymbol,
                                       std::vector<ForecastHour> hours, std::string_view dayKey,
                                       ProactiveMemory& memory) {
    // No warning is needed once it is wet, and the day's key stays free for a later shower.
    if (isWet(currentSymbol)) return std::nullopt;
    // Sorts the function's own copy, so the first match below is the earliest wet hour. The
    // pointer to it is valid until the return.
    std::stable_sort(hours.begin(), hours.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    const ForecastHour* found = nullptr;
    for (const auto& hour : hours) {
        double ahead = hour.time.secondsSince(now);
        if (ahead > 0 && ahead <= 3600 && isWet(hour.symbol)) {
            found = &hour;
            break;
        }
    }
    if (!found) return std::nullopt;
    std::string key = "rain|" + std::string(dayKey);
    if (!memory.once(key, now, 86400)) return std::nullopt;
    // Rounds to steps of five minutes: 1000 s is 3.33 steps, so 15 minutes. Anything that rounds
    // to 0 is raised to 5.
    std::int64_t minutes = roundedHalfAway(found->time.secondsSince(now) / 300) * 5;
    if (minutes < 6) minutes = 5;
    bool snow = asciiLower(found->symbol).find("snow") != std::string::npos;
    return ProactiveEvent(ProactiveMoment::rainSoon, std::move(key),
                          std::string(snow ? "Snow" : "Rain") + " in about " + number(minutes) + " minutes.",
                          std::nullopt, 30);
}

std::vector<ProactiveEvent> stockMoves(const std::vector<StockMove>& moves, std::string_view dayKey, Date now,
                                       ProactiveMemory& memory) {
    std::vector<ProactiveEvent> events;
    for (const auto& move : moves) {
        // Rises and falls count alike, and NaN is skipped. The text uses the absolute value
        // because "up" or "down" carries the sign: −5.3 reads "down 5.3%".
        if (!(std::fabs(move.change) >= 5)) continue;
        std::string key = "stock|" + move.symbol + "|" + std::string(dayKey);
        if (!memory.once(key, now, 86400)) continue;
        std::string text = move.symbol + " is " + (move.change > 0 ? "up" : "down") + " " +
                           fixed(std::fabs(move.change), 1) + "% today.";
        events.emplace_back(ProactiveMoment::stockMove, std::move(key), std::move(text), std::nullopt, 15);
    }
    return events;
}

// ---- the day

std::optional<ProactiveEvent> morningBrief(Date now, const Calendar& calendar, std::string_view dayKey,
                                           ProactiveMemory& memory) {
    DateComponents parts = calendar.components(now);
    // Both ends are included, so the brief may come from 5:00 to 11:59. Outside these hours the
    // key is left unused.
    if (parts.hour < 5 || parts.hour > 11) return std::nullopt;
    std::string key = "morning|" + std::string(dayKey);
    if (!memory.once(key, now, 86400)) return std::nullopt;
    std::string text =
        parts.weekday == 2 ? "Good morning. Here's your week ahead." : "Good morning. Here's your day.";
    return ProactiveEvent(ProactiveMoment::morningBrief, std::move(key), std::move(text), std::nullopt, 35);
}

std::optional<ProactiveEvent> welcomeBack(double away, const std::vector<std::string>& summary, Date now,
                                          ProactiveMemory& memory) {
    // Fifteen minutes; a shorter absence, or NaN, gives nothing.
    if (!(away >= 900)) return std::nullopt;
    // The key changes every minute: repeats are held back only within it.
    std::string key = "welcome|" + number(epochSeconds(now) / 60);
    if (!memory.once(key, now, 300)) return std::nullopt;
    std::string text = "Welcome back.";
    if (!summary.empty()) {
        text = "Welcome back. While you were away: ";
        // Commas go only between entries, so "two sales" and "one call" become "two sales, one
        // call" before the full stop.
        for (std::size_t i = 0; i < summary.size(); ++i)
            text += (i ? ", " : "") + summary[i];
        text += ".";
    }
    return ProactiveEvent(ProactiveMoment::welcomeBack, std::move(key), std::move(text), std::nullopt, 35);
}

std::optional<ProactiveEvent> eveningWrap(Date now, const Calendar& calendar, int hour,
                                          std::string_view dayKey, ProactiveMemory& memory) {
    int h = calendar.components(now).hour;
    // With an hour of 18 the notice can come from 18:00 to 22:59, on the first check in that span.
    if (h < hour || h >= 23) return std::nullopt;
    std::string key = "evening|" + std::string(dayKey);
    if (!memory.once(key, now, 86400)) return std::nullopt;
    return ProactiveEvent(ProactiveMoment::eveningWrap, std::move(key), "That's a wrap for today.",
                          std::nullopt, 35);
}

std::optional<ProactiveEvent> breakNudge(int& activeMinutes, double idleSeconds, Date now) {
    // Five idle minutes count as a break and restart the count; shorter pauses are still counted
    // as use.
    if (idleSeconds >= 300) {
        activeMinutes = 0;
        return std::nullopt;
    }
    // Adds one per call, so the figure is in minutes only when the caller asks once a minute.
    activeMinutes = activeMinutes < 0 ? 1 : activeMinutes + 1;
    if (activeMinutes < 90) return std::nullopt;
    // The restart spaces the notices by another 90 counts, which is why this rule needs no memory.
    activeMinutes = 0;
    return ProactiveEvent(ProactiveMoment::breakNudge, "break|" + number(epochSeconds(now)),
                          "You've been at it for 90 minutes. Time for a short break.", std::nullopt, 10);
}

std::optional<ProactiveEvent> runaway(const std::optional<BusyProcess>& top,
                                      std::map<std::string, int>& streak, std::string_view hourKey, Date now,
                                      ProactiveMemory& memory) {
    // One check without a process at 90 % or more ends the streak, so only unbroken load is
    // reported.
    if (!top || !(top->cpu >= 90)) {
        streak.clear();
        return std::nullopt;
    }
    auto found = streak.find(top->name);
    int previous = found == streak.end() ? 0 : found->second;
    // Stops at the largest int, since adding one more would overflow.
    int count = previous == std::numeric_limits<int>::max() ? previous : previous + 1;
    // Replaces the whole map after the old count was read, so only the current top process has a
    // streak and a change at the top starts again at 1.
    streak = {{top->name, count}};
    if (count < 5) return std::nullopt;
    // The hour is in the key and the streak goes on after a notice, so load that lasts into
    // another hour can be reported again.
    std::string key = "runaway|" + top->name + "|" + std::string(hourKey);
    if (!memory.once(key, now, 3600)) return std::nullopt;
    // The figure is capped at 1e15 before the cast so that it fits the integer; the fraction is
    // cut, so 97.8 reads "97%".
    return ProactiveEvent(
        ProactiveMoment::runawayProcess, std::move(key), top->name + " is using a lot of CPU.",
        number(static_cast<std::int64_t>(std::trunc(std::min(top->cpu, 1e15)))) + "% for five minutes.", 20);
}

// ---- when to speak, and which notice leads

bool inQuietHours(Date now, int start, int end, const Calendar& calendar) {
    if (start == end) return false;
    int h = calendar.components(now).hour;
    if (start < end) return start <= h && h < end;
    // The span crosses midnight: from 22 to 7, the hours 23 and 3 are quiet and 7 is not.
    return h >= start || h < end;
}

bool spokenRecently(std::optional<Date> last, Date now, double gap) {
    // With no earlier notice this is false. A last moment that lies after now gives a negative
    // difference and counts as recent.
    return last && now.secondsSince(*last) < gap;
}

std::optional<Merged> merge(const std::vector<ProactiveEvent>& events) {
    if (events.empty()) return std::nullopt;
    std::vector<ProactiveEvent> ordered = events;
    // Highest priority first, and the stable sort keeps equals in the order given: 50, 90, 35
    // leads with 90 and leaves 50, 35.
    std::stable_sort(ordered.begin(), ordered.end(), [](const ProactiveEvent& a, const ProactiveEvent& b) {
        return a.priority > b.priority;
    });
    // The leading event is copied, and the move below starts at the second element, so no
    // moved-from event is read.
    Merged merged{ordered.front(), {}};
    merged.rest.assign(std::make_move_iterator(ordered.begin() + 1), std::make_move_iterator(ordered.end()));
    return merged;
}

} // namespace ProactiveRules

} // namespace QuorvelKit
