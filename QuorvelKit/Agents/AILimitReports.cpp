/*
 * Turns raw JSON text from two coding agents into limit windows; a parse gives no result when the
 * text holds no usable window. For Claude, one JSON object is one report, and merge folds several
 * reports into one, choosing each kind of window separately. For Codex, a block of log text is cut
 * into lines, each line is parsed alone, and the best report is kept whole. Field lookups hand out
 * pointers into the parsed JSON, so the parsed value has to stay alive until the windows are
 * built.
 */
#include "QuorvelKit/Agents/AILimitReports.h"

#include "QuorvelKit/Base/ByteSearch.h"
#include "QuorvelKit/Base/InternetDate.h"
#include "QuorvelKit/Base/JsonReader.h"

#include <cmath>

namespace QuorvelKit {

namespace {

using Json = nlohmann::json;

const Json* member(const Json& object, std::string_view key) {
    return JsonReader::value(object, key);
}

// Only a finite JSON number counts. A number written as a string reads as missing, so the window
// builders need just one test per field.
std::optional<double> number(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// The used percentage makes the window: without it there is none, while a missing reset time only
// leaves resetsAt empty. No length is passed, so the constructor fills in the default for the
// kind.
std::optional<AILimitWindow> claudeWindow(const Json& limits, std::string_view key,
                                          AILimitWindow::Kind kind) {
    const Json* w = JsonReader::object(limits, key);
    if (!w) return std::nullopt;
    const auto used = number(*w, "used_percentage");
    if (!used) return std::nullopt;
    std::optional<Date> resetsAt;
    if (const auto r = number(*w, "resets_at")) resetsAt = Date::fromUnix(*r);
    return AILimitWindow(kind, *used, resetsAt);
}

// A window of a Codex report; none when it is absent or its length is out
// of range (the window is dropped rather than given a guessed length).
std::optional<AILimitWindow> codexWindow(const Json& limits, std::string_view key,
                                         AILimitWindow::Kind fallback, Date observedAt) {
    const Json* w = JsonReader::object(limits, key);
    if (!w) return std::nullopt;
    const auto used = number(*w, "used_percent");
    if (!used) return std::nullopt;
    std::optional<std::int64_t> minutes;
    // A window_minutes that is not a number counts as absent and leads to the fallback kind below;
    // a number that yields no integer drops the window.
    if (const Json* m = member(*w, "window_minutes"); m && m->is_number()) {
        minutes = JsonReader::integerValue(*m, JsonReader::kNumbersOnly);
        if (!minutes || *minutes > 1'000'000'000 || *minutes < -1'000'000'000) return std::nullopt;
    }
    std::optional<Date> resetsAt;
    // An absolute reset time wins over a relative one. The relative one counts from observedAt: a
    // line dated at unix time 1000 with 500 seconds left gives a reset at 1500, however late the
    // line is read.
    if (const auto r = number(*w, "resets_at"))
        resetsAt = Date::fromUnix(*r);
    else if (const auto in = number(*w, "resets_in_seconds"))
        resetsAt = observedAt.adding(*in);
    if (minutes) {
        // The reported length decides the kind, not the key it came under: 10080 minutes under
        // "primary" gives a week window of 604800 seconds.
        return AILimitWindow(AILimitWindow::kindOf(*minutes), *used, resetsAt,
                             static_cast<double>(*minutes) * 60);
    }
    return AILimitWindow(fallback, *used, resetsAt);
}

const Needle& codexNeedle() {
    static const Needle n("\"token_count\"");
    return n;
}

} // namespace

std::vector<AILimitWindow> ClaudeLimitReport::windows() const {
    std::vector<AILimitWindow> out;
    if (fiveHour) out.push_back(*fiveHour);
    if (week) out.push_back(*week);
    return out;
}

std::optional<ClaudeLimitReport> ClaudeLimitReport::parse(std::string_view bytes, Date receivedAt) {
    const auto json = JsonReader::parseObject(bytes);
    if (!json) return std::nullopt;
    const Json* limits = JsonReader::object(*json, "rate_limits");
    if (!limits) return std::nullopt;
    ClaudeLimitReport report;
    report.fiveHour = claudeWindow(*limits, "five_hour", AILimitWindow::Kind::fiveHour);
    report.week = claudeWindow(*limits, "seven_day", AILimitWindow::Kind::week);
    report.receivedAt = receivedAt;
    // Either window alone makes a report, so a parsed report holds at least one.
    if (!report.fiveHour && !report.week) return std::nullopt;
    return report;
}

std::optional<ClaudeLimitReport> ClaudeLimitReport::merge(const std::vector<ClaudeLimitReport>& reports) {
    if (reports.empty()) return std::nullopt;
    auto choose = [](std::optional<AILimitWindow>& current, const std::optional<AILimitWindow>& next) {
        if (!next) return;
        if (!current) {
            current = next;
            return;
        }
        constexpr double kDistantPast = -1e300; // an absent reset time
        const double a = current->resetsAt ? current->resetsAt->unixSeconds : kDistantPast;
        const double b = next->resetsAt ? next->resetsAt->unixSeconds : kDistantPast;
        // Reset times up to 60 seconds apart count as the same window, where the higher use wins:
        // 55 percent resetting at 1030 replaces 40 percent resetting at 1000. Further apart, the
        // later reset wins even with lower use, and a window with a reset time beats one without.
        // Two windows without one compare equal here and go by use.
        const bool apart = std::fabs(b - a) > 60;
        if (apart ? b > a : next->usedPercent > current->usedPercent) current = next;
    };
    ClaudeLimitReport out;
    out.receivedAt = reports.front().receivedAt;
    for (const auto& r : reports) {
        if (r.receivedAt > out.receivedAt) out.receivedAt = r.receivedAt;
        choose(out.fiveHour, r.fiveHour);
        choose(out.week, r.week);
    }
    return out;
}

std::string_view CodexLimitReport::needle() {
    return codexNeedle().bytes();
}

std::optional<CodexLimitReport> CodexLimitReport::parse(std::string_view line, Date now) {
    // A cheap search of the raw bytes spares most work on other lines. The type checks below are
    // still needed, since the same text can occur elsewhere in a line.
    if (!codexNeedle().in(line)) return std::nullopt;
    const auto json = JsonReader::parseObject(line);
    if (!json || JsonReader::text(*json, "type") != "event_msg") return std::nullopt;
    const Json* payload = JsonReader::object(*json, "payload");
    if (!payload || JsonReader::text(*payload, "type") != "token_count") return std::nullopt;
    const Json* limits = JsonReader::object(*payload, "rate_limits");
    if (!limits) return std::nullopt;
    // Only a string other than "codex" rejects the line; a missing or non-string limit_id is
    // accepted.
    if (const Json* id = member(*limits, "limit_id");
        id && id->is_string() && id->get<std::string>() != "codex")
        return std::nullopt;

    CodexLimitReport report;
    report.observedAt = now;
    report.dated = false;
    if (const auto ts = JsonReader::text(*json, "timestamp")) {
        if (const auto d =
                InternetDate::parse(*ts, InternetDate::Fraction::optional, InternetDate::Offset::withColon)) {
            report.observedAt = *d;
            report.dated = true;
        }
    }
    // This has to follow the timestamp, because a relative reset is counted from observedAt.
    if (auto w = codexWindow(*limits, "primary", AILimitWindow::Kind::fiveHour, report.observedAt))
        report.windows.push_back(*w);
    if (auto w = codexWindow(*limits, "secondary", AILimitWindow::Kind::week, report.observedAt))
        report.windows.push_back(*w);
    if (report.windows.empty()) return std::nullopt;
    report.plan = JsonReader::text(*limits, "plan_type");
    return report;
}

std::optional<CodexLimitReport> CodexLimitReport::latest(std::string_view block, Date now) {
    std::optional<CodexLimitReport> chosen;
    std::size_t i = 0;
    while (i < block.size()) {
        std::size_t end = block.find('\n', i);
        // The last line needs no line feed: the end of the block closes it, and stepping past that
        // ends the loop.
        if (end == std::string_view::npos) end = block.size();
        const std::string_view line = block.substr(i, end - i);
        i = end + 1;
        auto report = parse(line, now); // tests the needle before decoding anything
        if (!report) continue;
        // After lines dated 10:05 and 10:07, an undated line changes nothing, even when now is
        // later than both.
        const bool replaces = !chosen || (report->dated && !chosen->dated) ||
                              (report->dated == chosen->dated && report->observedAt >= chosen->observedAt);
        if (replaces) chosen = std::move(report);
    }
    return chosen;
}

} // namespace QuorvelKit
