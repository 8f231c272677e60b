// Runs the log scanner and the day records over the Claude Code and Codex
// logs under HOME_DIR, as if it were the user's home, in UTC, and prints one
// JSON object per provider: the per-day records and the scan's wall time,
// CPU time and the process's peak resident memory so far.
//
//   scan-logs HOME_DIR [--now UNIX_SECONDS] [--append SRC DEST] [--only claude|codex]
//
// --now: the moment of the scan (default: the clock; corpora from gen-logs
// carry theirs in truth.json). --append: after the full scans, append the
// bytes of SRC to the log file DEST and scan Claude Code again; the second
// object for it has "scan": "incremental".
#include "QuorvelKit/AIUsage/AIUsageScanner.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include <sys/resource.h>

using namespace QuorvelKit;

namespace {

double monotonic() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

double cpu() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

long peakRssBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

void report(const char* provider, const char* kind, AIUsageScanner& scanner, Date now,
            const Calendar& calendar) {
    const double wall0 = monotonic(), cpu0 = cpu();
    scanner.update(now);
    const double scanWall = monotonic() - wall0, scanCpu = cpu() - cpu0;
    const AIUsageDays days = scanner.days(calendar);
    const double wall = monotonic() - wall0, cpuTime = cpu() - cpu0;

    nlohmann::ordered_json out;
    out["provider"] = provider;
    out["scan"] = kind;
    out["files"] = scanner.lastUpdate().filesListed;
    out["filesRead"] = scanner.lastUpdate().filesOpened;
    out["bytesRead"] = scanner.lastUpdate().bytesRead;
    out["lines"] = scanner.lastUpdate().linesRead;
    out["records"] = scanner.recordCount();
    out["scanWallSeconds"] = scanWall;
    out["scanCpuSeconds"] = scanCpu;
    out["wallSeconds"] = wall; // scan and day records
    out["cpuSeconds"] = cpuTime;
    out["peakRssBytes"] = peakRssBytes();
    nlohmann::ordered_json byDay = nlohmann::ordered_json::object();
    for (const auto& [key, d] : days)
        byDay[key] = {
            {"tokens", d.tokens}, {"replies", d.replies}, {"prompts", d.prompts}, {"tools", d.tools}};
    out["days"] = std::move(byDay);
    std::cout << out.dump() << std::endl;
}

int usage() {
    std::cerr << "usage: scan-logs HOME_DIR [--now UNIX_SECONDS] [--append SRC DEST] [--only claude|codex]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string home, appendFrom, appendTo, only;
    double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--now" && i + 1 < argc) {
            const char* v = argv[++i];
            if (std::from_chars(v, v + std::strlen(v), now).ec != std::errc()) return usage();
        } else if (arg == "--append" && i + 2 < argc) {
            appendFrom = argv[++i];
            appendTo = argv[++i];
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (home.empty() && !arg.starts_with("--")) {
            home = std::string(arg);
        } else {
            return usage();
        }
    }
    if (home.empty()) return usage();
    const Calendar utc("UTC");
    const Date at = Date::fromUnix(now);
    // CODEX_HOME is ignored: HOME_DIR stands for the whole home.
    AIUsageScanner claude(AIUsageScanner::Source::claude, home);
    AIUsageScanner codex(AIUsageScanner::Source::codex, home);
    if (only != "codex") report("claude", "full", claude, at, utc);
    if (only != "claude") report("codex", "full", codex, at, utc);
    if (!appendFrom.empty()) {
        std::ifstream in(appendFrom, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::ofstream(appendTo, std::ios::binary | std::ios::app) << bytes.str();
        report("claude", "incremental", claude, at, utc);
    }
    return 0;
}
