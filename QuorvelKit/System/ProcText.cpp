/*
 * Turns the text of kernel files into figures and short strings, without opening files or keeping
 * anything between calls. The line-based readers split their text with eachLine() and fields(),
 * convert digits with unsignedValue() or signedValue(), and leave out what does not parse. The
 * pieces they cut are views into the caller's text, so they hold only while that text lives; the
 * returned values own their data. CPU, network and process counters are summed through add(), so
 * an overflow gives no result rather than a wrapped one.
 */
#include "QuorvelKit/System/ProcText.h"
#include "QuorvelKit/Base/Figures.h"
#include "QuorvelKit/Base/Utf8Text.h"

#include <charconv>
#include <cstdlib>

namespace QuorvelKit::ProcText {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Calls fn(line) for each line, without the line feed.
template <class Fn> void eachLine(std::string_view text, Fn fn) {
    // A last line without a line feed is still passed on, while a feed at the very end adds no
    // empty line: "a\n\nb\n" gives "a", "" and "b".
    while (!text.empty()) {
        const auto end = text.find('\n');
        fn(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// Whitespace-separated fields.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Blanks at the end of the line leave i equal to start, so no empty field is stored and
        // callers can index by column.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::optional<std::uint64_t> unsignedValue(std::string_view s) {
    std::uint64_t v = 0;
    if (s.empty()) return std::nullopt;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be the number: "12kB" stops early at p and is refused, and a value
    // beyond 64 bits sets ec. A minus sign is refused too.
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Like unsignedValue(), but a leading minus is accepted.
std::optional<std::int64_t> signedValue(std::string_view s) {
    std::int64_t v = 0;
    if (s.empty()) return std::nullopt;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// a + b, or nothing when the sum leaves 64 bits (a counter this large is
// garbage, not a reading).
std::optional<std::uint64_t> add(std::uint64_t a, std::uint64_t b) {
    // Compared before adding, because an unsigned sum would wrap silently.
    if (b > UINT64_MAX - a) return std::nullopt;
    return a + b;
}

} // namespace

std::optional<std::array<std::uint64_t, 4>> cpuTotals(std::string_view stat) {
    std::optional<std::array<std::uint64_t, 4>> result;
    eachLine(stat, [&](std::string_view line) {
        // eachLine() cannot be stopped early, so the lines after the first good one are passed
        // over here.
        if (result) return;
        const auto f = fields(line);
        // The whole field must match, which keeps out the per-processor lines "cpu0", "cpu1" and
        // so on.
        if (f.empty() || f[0] != "cpu") return;
        // user nice system idle [iowait irq softirq steal guest guest_nice]
        if (f.size() < 5) return;
        std::uint64_t v[8] = {};
        // Columns absent on an older kernel stay 0. The two guest columns are not read, since the
        // kernel already counts them in user and nice.
        for (std::size_t i = 1; i < f.size() && i <= 8; ++i) {
            const auto n = unsignedValue(f[i]);
            if (!n) return;
            v[i - 1] = *n;
        }
        auto system = add(v[2], v[5]);
        if (system) system = add(*system, v[6]);
        if (system) system = add(*system, v[7]);
        const auto idle = add(v[3], v[4]);
        if (!system || !idle) return;
        // "cpu 10 2 5 80 3 1 1 0" gives system 5+1+1+0 = 7 and idle 80+3 = 83, so the result is
        // {10, 7, 83, 2}.
        result = std::array<std::uint64_t, 4>{v[0], *system, *idle, v[1]};
    });
    return result;
}

std::optional<Memory> memory(std::string_view meminfo) {
    std::optional<std::uint64_t> total, available, free, buffers, cached;
    eachLine(meminfo, [&](std::string_view line) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return;
        const auto key = line.substr(0, colon);
        const auto f = fields(line.substr(colon + 1));
        if (f.empty()) return;
        auto value = unsignedValue(f[0]);
        if (!value) return;
        // Figures are in kibibytes ("kB"); a field without a unit is a count.
        if (f.size() < 2 || f[1] != "kB") return;
        // Checked first so that the change to bytes cannot wrap.
        if (*value > UINT64_MAX / 1024) return;
        const std::uint64_t bytes = *value * 1024;
        if (key == "MemTotal")
            total = bytes;
        else if (key == "MemAvailable")
            available = bytes;
        else if (key == "MemFree")
            free = bytes;
        else if (key == "Buffers")
            buffers = bytes;
        else if (key == "Cached")
            cached = bytes;
    });
    if (!total) return std::nullopt;
    std::uint64_t avail = 0;
    if (available)
        avail = *available;
    else if (free)
        avail = *free + buffers.value_or(0) + cached.value_or(0);
    else
        return std::nullopt;
    // Available memory at or above the total reads as 0 used, where the unsigned difference would
    // wrap. With 8000 kB in total and 3000 kB available, used is 5000 * 1024 = 5120000 bytes.
    return Memory{*total, avail >= *total ? 0 : *total - avail};
}

std::optional<NetTotals> netTotals(std::string_view netDev) {
    NetTotals totals;
    // A return inside the lambda ends only one line, so the flag carries the overflow out and the
    // whole result is refused.
    bool overflow = false;
    eachLine(netDev, [&](std::string_view line) {
        // Split at the colon, not at blanks, because the first counter may follow it directly, as
        // in "eth0:123".
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return; // the two header lines
        const auto name = trimmed(line.substr(0, colon));
        if (name.empty() || name.find('|') != std::string_view::npos) return;
        const auto f = fields(line.substr(colon + 1));
        // rx: bytes packets errs drop fifo frame compressed multicast; tx: bytes ...
        if (f.size() < 9) return;
        // Eight receive columns come first, so sent bytes are the ninth field, f[8].
        const auto rx = unsignedValue(f[0]);
        const auto tx = unsignedValue(f[8]);
        if (!rx || !tx) return;
        if (name == "lo") return;
        const auto down = add(totals.down, *rx);
        const auto up = add(totals.up, *tx);
        if (!down || !up) {
            overflow = true;
            return;
        }
        totals.down = *down;
        totals.up = *up;
        ++totals.interfaces;
    });
    if (overflow) return std::nullopt;
    // A machine with only loopback still reads, as zero traffic.
    return totals;
}

std::optional<double> uptime(std::string_view text) {
    const auto f = fields(trimmed(text.substr(0, text.find('\n'))));
    if (f.empty()) return std::nullopt;
    // The kernel writes a point whatever the process locale says.
    const auto v = Figures::parse(f[0]);
    // Written as !(v >= 0) so that NaN is refused along with negatives. The upper bound of 1e12
    // seconds is about 31,700 years.
    if (!v || !(*v >= 0) || *v > 1e12) return std::nullopt;
    return v;
}

PowerSupply powerSupply(std::string_view uevent) {
    PowerSupply p;
    eachLine(uevent, [&](std::string_view line) {
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) return;
        const auto key = line.substr(0, eq);
        // Only the first '=' splits the line, so a value may contain more of them.
        const auto value = trimmed(line.substr(eq + 1));
        if (key == "POWER_SUPPLY_TYPE")
            p.type = value;
        else if (key == "POWER_SUPPLY_SCOPE")
            p.scope = value;
        else if (key == "POWER_SUPPLY_STATUS")
            p.status = value;
        else if (key == "POWER_SUPPLY_CAPACITY")
            p.capacity = signedValue(value);
        else if (key == "POWER_SUPPLY_ENERGY_NOW")
            p.energyNow = signedValue(value);
        else if (key == "POWER_SUPPLY_ENERGY_FULL")
            p.energyFull = signedValue(value);
        else if (key == "POWER_SUPPLY_CHARGE_NOW")
            p.chargeNow = signedValue(value);
        else if (key == "POWER_SUPPLY_CHARGE_FULL")
            p.chargeFull = signedValue(value);
        else if (key == "POWER_SUPPLY_ONLINE") {
            // Other values leave online unset, which stays distinct from false.
            if (value == "1")
                p.online = true;
            else if (value == "0")
                p.online = false;
        }
    });
    return p;
}

std::optional<ProcessTimes> processTimes(std::string_view stat) {
    // The first '(' ends the pid and the last ')' ends the name, so "7 (a) b) S 1" has the name
    // "a) b".
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    if (!unsignedValue(trimmed(stat.substr(0, open)))) return std::nullopt; // the pid
    // After the name: state(3) ppid pgrp session tty tpgid flags minflt
    // cminflt majflt cmajflt utime(14) stime(15) cutime cstime priority nice
    // threads itrealvalue starttime(22) ...
    const auto f = fields(trimmed(stat.substr(close + 1, stat.find('\n', close) - close - 1)));
    // f[0] is field 3, so field n is f[n - 3]: utime 14 is f[11], stime 15 is f[12] and starttime
    // 22 is f[19], which needs 20 fields.
    if (f.size() < 20) return std::nullopt;
    const auto user = unsignedValue(f[11]);
    const auto system = unsignedValue(f[12]);
    const auto started = unsignedValue(f[19]);
    if (!user || !system || !started) return std::nullopt;
    const auto ticks = add(*user, *system);
    if (!ticks) return std::nullopt;
    return ProcessTimes{*ticks, *started};
}

std::string processName(std::string_view comm) {
    constexpr std::size_t kMaxName = 64;
    // Only one line feed is dropped; another one in the kept bytes becomes '?' below.
    if (!comm.empty() && comm.back() == '\n') comm.remove_suffix(1);
    std::string bytes(comm.substr(0, kMaxName));
    // The cast matters where char is signed: bytes of multi-byte characters would be negative,
    // pass as below 0x20 and be turned into '?'.
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    // A name cut at the cap may end inside a character: the replacement
    // stands for it.
    return Utf8Text::lossy(bytes);
}

} // namespace QuorvelKit::ProcText
