/*
 * Defines how limit windows are classified, named, stored as JSON and gathered into a snapshot. A
 * length in minutes picks a kind, and the kind in turn supplies a label, a stored word and a
 * default length. The full constructor normalises what it is given, whereas fromJson fills a
 * default-constructed window field by field and so bypasses that. The stored words are matched
 * exactly on reading, so changing one makes data already written with it unreadable.
 */
#include "QuorvelKit/Agents/AILimits.h"

#include <algorithm>
#include <cmath>

namespace QuorvelKit {

std::string_view rawValue(AIProvider provider) {
    return provider == AIProvider::claude ? "claude" : "codex";
}
std::string_view name(AIProvider provider) {
    return provider == AIProvider::claude ? "Claude Code" : "Codex";
}

std::optional<AIProvider> aiProvider(std::string_view raw) {
    if (raw == "claude") return AIProvider::claude;
    if (raw == "codex") return AIProvider::codex;
    return std::nullopt;
}

// The higher bound is tested first, and both bounds are inclusive: 80 is already a warning and 95
// already critical. A NaN fails both comparisons and reads as normal.
AILimitLevel limitLevel(double percent) {
    if (percent >= 95) return AILimitLevel::critical;
    if (percent >= 80) return AILimitLevel::warning;
    return AILimitLevel::normal;
}

std::string_view AILimitWindow::rawValue(Kind kind) {
    switch (kind) {
    case Kind::fiveHour:
        return "fiveHour";
    case Kind::day:
        return "day";
    case Kind::week:
        return "week";
    case Kind::month:
        return "month";
    case Kind::other:
        return "other";
    }
    return "other";
}

// Searches through rawValue itself, so the two directions cannot drift apart; a new kind must also
// be added to kAllKinds to be found here.
std::optional<AILimitWindow::Kind> AILimitWindow::kindFromRaw(std::string_view raw) {
    for (const Kind k : kAllKinds)
        if (rawValue(k) == raw) return k;
    return std::nullopt;
}

std::string_view AILimitWindow::name(Kind kind) {
    switch (kind) {
    case Kind::fiveHour:
        return "Session (5h)";
    case Kind::day:
        return "Daily";
    case Kind::week:
        return "Weekly";
    case Kind::month:
        return "Monthly";
    case Kind::other:
        return "Limit";
    }
    return "Limit";
}

// Seconds: 5 hours, 1 day, 7 days and 30 days. The kind other has no typical length, so it gets
// none.
std::optional<double> AILimitWindow::defaultLength(Kind kind) {
    switch (kind) {
    case Kind::fiveHour:
        return 18000;
    case Kind::day:
        return 86400;
    case Kind::week:
        return 604800;
    case Kind::month:
        return 2592000;
    case Kind::other:
        return std::nullopt;
    }
    return std::nullopt;
}

// Each range leaves room around the nominal length, so 299 or 300 minutes are both the five-hour
// window. The nominal day is 1440 minutes, the week 10080 and a 30-day month 43200. The gaps
// between ranges are deliberate results too: 720 minutes is other.
AILimitWindow::Kind AILimitWindow::kindOf(std::int64_t minutes) {
    if (minutes >= 240 && minutes <= 360) return Kind::fiveHour;
    if (minutes >= 1380 && minutes <= 1500) return Kind::day;
    if (minutes >= 10000 && minutes <= 10200) return Kind::week;
    if (minutes >= 40000 && minutes <= 45000) return Kind::month;
    return Kind::other;
}

// NaN is tested apart because clamp would pass it through. A length given by the caller is kept
// even when it differs from the default for the kind.
AILimitWindow::AILimitWindow(Kind kind, double usedPercent, std::optional<Date> resetsAt,
                             std::optional<double> length)
    : kind(kind), usedPercent(std::isnan(usedPercent) ? 0 : std::clamp(usedPercent, 0.0, 100.0)),
      resetsAt(resetsAt), length(length ? length : defaultLength(kind)) {}

nlohmann::json AILimitWindow::toJson() const {
    nlohmann::json j;
    j["kind"] = rawValue(kind);
    j["usedPercent"] = usedPercent;
    if (resetsAt) j["resetsAt"] = resetsAt->unixSeconds;
    if (length) j["length"] = *length;
    return j;
}

// The kind and the used percent are required; an unknown kind word fails the decode. A missing
// length stays missing, and a percent of 130 stays 130.
std::optional<AILimitWindow> AILimitWindow::fromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    const auto kindIt = j.find("kind");
    const auto usedIt = j.find("usedPercent");
    if (kindIt == j.end() || !kindIt->is_string() || usedIt == j.end() || !usedIt->is_number())
        return std::nullopt;
    const auto kind = kindFromRaw(kindIt->get<std::string>());
    if (!kind) return std::nullopt;
    AILimitWindow w;
    w.kind = *kind;
    w.usedPercent = usedIt->get<double>();
    // Absent and null both mean no reset time, but a value of another type rejects the whole
    // window. The length below follows the same rule.
    if (const auto r = j.find("resetsAt"); r != j.end() && !r->is_null()) {
        if (!r->is_number()) return std::nullopt;
        w.resetsAt = Date::fromUnix(r->get<double>());
    }
    if (const auto l = j.find("length"); l != j.end() && !l->is_null()) {
        if (!l->is_number()) return std::nullopt;
        w.length = l->get<double>();
    }
    return w;
}

std::string_view AILimitSnapshot::rawValue(Status status) {
    switch (status) {
    case Status::connected:
        return "connected";
    case Status::waiting:
        return "waiting";
    case Status::notInstalled:
        return "notInstalled";
    case Status::needsConnect:
        return "needsConnect";
    }
    return "waiting";
}

AILimitSnapshot::AILimitSnapshot(AIProvider provider, Status status, std::vector<AILimitWindow> windows,
                                 std::optional<std::string> plan, std::optional<Date> updatedAt,
                                 std::string source, std::optional<std::string> message)
    : provider(provider), status(status), windows(std::move(windows)), plan(std::move(plan)),
      updatedAt(updatedAt), source(std::move(source)), message(std::move(message)) {
    // The parameter of the same name has been moved from by now, so this-> is needed to sort the
    // member. The order is that of the Kind enumerators, and windows of equal kind keep the order
    // they came in.
    std::stable_sort(this->windows.begin(), this->windows.end(),
                     [](const AILimitWindow& a, const AILimitWindow& b) { return a.kind < b.kind; });
}

} // namespace QuorvelKit
