/*
 * Takes snapshots of the machine's load through a set of callbacks, Probes, which filesUnder()
 * binds to kernel files below a root and to the home volume. CPU, network and process figures are
 * differences between two readings, so sample() relies on the marks lastCPU_, lastNet_ and
 * lastProcesses_ and first sets them, with a pause, when a needed one is missing. Memory, disk,
 * battery and uptime are read afresh each time. An absent probe or unreadable text gives a zero or
 * an absent value instead of failing the snapshot. Nothing locks the marks, so calls to sample()
 * on one object must not overlap.
 */
#include "QuorvelKit/System/SystemSampler.h"
#include "QuorvelKit/Base/Figures.h"
#include "QuorvelKit/IO/FileRead.h"
#include "QuorvelKit/System/ProcText.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <limits>

namespace QuorvelKit {

std::string formatBytes(double value) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    double v = value;
    int i = 0;
    // Stopping at i == 4 keeps the index inside units, so anything larger stays in TB.
    while (v >= 1000 && i < 4) {
        v /= 1000;
        ++i;
    }
    // Aims at three significant digits, with whole bytes: 1234 becomes "1.23 KB", 12345 "12.3 KB"
    // and 123456 "123 KB".
    const int decimals = (i == 0 || v >= 100) ? 0 : (v >= 10 ? 1 : 2);
    return Figures::fixed(v, decimals) + ' ' + units[i];
}

namespace {

// Kernel text files are small; a cap keeps a strange mount from costing us.
constexpr std::size_t kProcCap = 256 * 1024;

std::optional<std::string> readText(const std::string& path) {
    auto r = readFile(path, kProcCap);
    if (!r.ok()) return std::nullopt;
    // bytes is a member, so without the explicit move it would be copied.
    return std::move(r.bytes);
}

} // namespace

SystemSampler::Probes SystemSampler::filesUnder(std::string root, std::string home,
                                                std::function<double()> now,
                                                std::function<void(double)> sleep) {
    namespace fs = std::filesystem;
    const fs::path base(root.empty() ? "/" : root);
    Probes p;
    // The names passed in must not start with a slash, or operator/ would drop base and read
    // outside root. The returned lambda owns its path, so it can outlive this call.
    auto file = [base](const char* relative) {
        const std::string path = (base / relative).string();
        return [path] { return readText(path); };
    };
    p.stat = file("proc/stat");
    p.meminfo = file("proc/meminfo");
    p.netDev = file("proc/net/dev");
    p.uptime = file("proc/uptime");
    p.powerSupplies = [dir = base / "sys/class/power_supply"] {
        std::vector<std::string> names;
        std::error_code ec;
        // The error_code forms make a missing directory end the loop with an empty list instead of
        // throwing.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        // Directory order is unspecified. Sorting makes battery(), which takes the first internal
        // one, choose the same battery each time, BAT0 before BAT1.
        std::sort(names.begin(), names.end());
        std::vector<std::string> texts;
        for (const auto& name : names)
            if (auto text = readText((dir / name / "uevent").string())) texts.push_back(std::move(*text));
        return texts;
    };
    // Looks at the home path as given, not below root.
    p.disk = [home = std::move(home)]() -> std::optional<Disk> {
        struct statvfs s {};
        if (::statvfs(home.c_str(), &s) != 0) return std::nullopt;
        // Block counts are in units of f_frsize; f_bsize stands in when that is 0. The product is
        // taken in 128 bits, where it cannot wrap, and then capped to fit the signed 64-bit
        // fields.
        const auto unit = static_cast<unsigned __int128>(s.f_frsize ? s.f_frsize : s.f_bsize);
        const auto cap = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max());
        // f_bavail leaves out the blocks reserved for privileged users, so free is what an
        // ordinary user can fill.
        return Disk{static_cast<std::int64_t>(std::min(unit * s.f_bavail, cap)),
                    static_cast<std::int64_t>(std::min(unit * s.f_blocks, cap))};
    };
    p.processIds = [dir = base / "proc"] {
        std::vector<int> ids;
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end && ids.size() < kMaxProcesses;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            int pid = 0;
            const auto [rest, failed] = std::from_chars(name.data(), name.data() + name.size(), pid);
            // Only names that are a positive number throughout are processes: "42" is kept, "sys"
            // and "4x" are not.
            if (failed == std::errc() && rest == name.data() + name.size() && pid > 0) ids.push_back(pid);
        }
        return ids;
    };
    p.processStat = [dir = base / "proc"](int pid) {
        return readText((dir / std::to_string(pid) / "stat").string());
    };
    p.processComm = [dir = base / "proc"](int pid) {
        return readText((dir / std::to_string(pid) / "comm").string());
    };
    // sysconf gives -1 on failure, and ticksPerSecond then keeps its default.
    if (const long hz = ::sysconf(_SC_CLK_TCK); hz > 0) p.ticksPerSecond = double(hz);
    p.now = std::move(now);
    p.sleep = std::move(sleep);
    return p;
}

SystemSampler::SystemSampler(Probes probes) : probes_(std::move(probes)) {}

// Fills only the fields that need no earlier reading; sample() builds on it.
SystemReading SystemSampler::empty() const {
    SystemReading r;
    if (const auto text = probes_.meminfo ? probes_.meminfo() : std::nullopt)
        if (const auto m = ProcText::memory(*text)) r.memoryTotal = m->total;
    if (const auto text = probes_.uptime ? probes_.uptime() : std::nullopt)
        r.uptime = ProcText::uptime(*text).value_or(0);
    return r;
}

SystemReading SystemSampler::sample(std::size_t busiest) {
    const bool processes = busiest > 0;
    // Without earlier marks there is no interval to measure, so this takes them, waits and lets
    // the readings below form the differences. CPU and network are marked again even when only the
    // process mark is missing, so all three cover the same pause.
    if (!lastCPU_ || !lastNet_ || (processes && !lastProcesses_)) {
        (void)cpuLoad();
        (void)networkRates();
        if (processes) (void)busiestProcesses(0);
        if (probes_.sleep) probes_.sleep(kPrimingPause);
    }
    SystemReading r = empty();
    r.cpu = cpuLoad();
    if (const auto text = probes_.meminfo ? probes_.meminfo() : std::nullopt)
        if (const auto m = ProcText::memory(*text)) r.memoryUsed = m->used;
    const Disk disk = diskSpace();
    r.diskFree = disk.free;
    r.diskTotal = disk.total;
    std::tie(r.netDown, r.netUp) = networkRates();
    r.battery = battery();
    if (processes) r.busiest = busiestProcesses(busiest);
    return r;
}

// Compares each process's ticks with the previous mark and returns the top count. A count of 0
// returns nothing but still sets the mark, which is how sample() primes it.
std::vector<ProcessShare> SystemSampler::busiestProcesses(std::size_t count) {
    if (!probes_.processIds || !probes_.processStat) return {};
    ProcessMark mark;
    mark.at = probes_.now ? probes_.now() : 0;
    // Kept for the next call, which uses it to tell new processes from ones this walk missed.
    if (const auto text = probes_.uptime ? probes_.uptime() : std::nullopt)
        mark.uptime = ProcText::uptime(*text);
    for (const int pid : probes_.processIds()) {
        if (mark.times.size() >= kMaxProcesses) break;
        if (const auto text = probes_.processStat(pid))
            if (const auto times = ProcText::processTimes(*text)) mark.times.emplace(pid, *times);
    }

    std::vector<ProcessShare> shares;
    const double hz = probes_.ticksPerSecond;
    const double elapsed = lastProcesses_ ? mark.at - lastProcesses_->at : 0;
    // With no earlier mark or no time passed there is nothing to divide by; the list stays empty,
    // yet the new mark is still stored.
    if (lastProcesses_ && elapsed > 0 && hz > 0 && std::isfinite(hz)) {
        // A process not seen last time counts from zero only when it was
        // born since then; one the last walk missed has ticks from before.
        const double bornSince =
            lastProcesses_->uptime ? *lastProcesses_->uptime * hz : std::numeric_limits<double>::infinity();
        for (const auto& [pid, now] : mark.times) {
            // A pid reused by another process has a different startedAt and is treated as not
            // seen. With a previous uptime of 1000 s at 100 ticks per second, the limit is tick
            // 100000: a start at 100200 counts from 0, one at 99000 is skipped. An unknown uptime
            // skips all unseen ones.
            std::uint64_t before = 0;
            const auto it = lastProcesses_->times.find(pid);
            if (it != lastProcesses_->times.end() && it->second.startedAt == now.startedAt) {
                // Ticks that went down would wrap in the unsigned subtraction below.
                if (now.ticks < it->second.ticks) continue;
                before = it->second.ticks;
            } else if (double(now.startedAt) < bornSince) {
                continue;
            }
            // 300 ticks in 2 s at 100 ticks per second give 300 * 100 / 200 = 150, one and a half
            // cores.
            shares.push_back({double(now.ticks - before) * 100 / (hz * elapsed), {}, pid});
        }
        std::sort(shares.begin(), shares.end(), [](const ProcessShare& a, const ProcessShare& b) {
            return a.percent != b.percent ? a.percent > b.percent : a.pid < b.pid;
        });
        // Names only for those shown; a process that ended since is passed over.
        std::vector<ProcessShare> named;
        for (ProcessShare& share : shares) {
            // Counts named entries, so a process that has ended gives its place to the next
            // busiest.
            if (named.size() >= count) break;
            const auto comm = probes_.processComm ? probes_.processComm(share.pid) : std::nullopt;
            if (!comm) continue;
            share.command = ProcText::processName(*comm);
            if (share.command.empty()) continue;
            named.push_back(std::move(share));
        }
        shares = std::move(named);
    }
    // Replaced only now, because the loop above still compares against the old mark.
    lastProcesses_ = std::move(mark);
    return shares;
}

double SystemSampler::cpuLoad() {
    const auto text = probes_.stat ? probes_.stat() : std::nullopt;
    // A failed read keeps the old mark, so the next good one covers the longer interval.
    if (!text) return 0;
    const auto totals = ProcText::cpuTotals(*text);
    if (!totals) return 0;
    if (!lastCPU_) {
        lastCPU_ = totals;
        return 0;
    }
    // The kernel's counters are 64-bit and only grow. One that went back
    // (a processor taken offline, a restored snapshot) would wrap into an
    // absurd load, so such an interval gives no load and restarts from here.
    const auto& previous = *lastCPU_;
    for (std::size_t i = 0; i < 4; ++i) {
        if ((*totals)[i] < previous[i]) {
            lastCPU_ = totals;
            return 0;
        }
    }
    const double user = double((*totals)[0] - previous[0]);
    const double system = double((*totals)[1] - previous[1]);
    const double idle = double((*totals)[2] - previous[2]);
    const double nice = double((*totals)[3] - previous[3]);
    // previous refers into lastCPU_, so this must come after the four differences.
    lastCPU_ = totals;
    const double busy = user + system + nice;
    const double total = busy + idle;
    // Differences of 30 user, 10 system, 0 nice and 60 idle give 40 / 100 = 0.4. Two readings
    // within the same tick have a total of 0 and give no load.
    return total > 0 ? busy / total : 0.0;
}

std::pair<double, double> SystemSampler::networkRates() {
    const auto text = probes_.netDev ? probes_.netDev() : std::nullopt;
    if (!text) return {0, 0};
    const auto totals = ProcText::netTotals(*text);
    if (!totals) return {0, 0};
    const double now = probes_.now ? probes_.now() : 0;
    if (!lastNet_) {
        lastNet_ = NetMark{totals->down, totals->up, now};
        return {0, 0};
    }
    const double elapsed = now - lastNet_->at;
    // The floor of 0.1 s avoids spikes and division by zero, also when the clock stood still or
    // went back: 5000 bytes in 0.02 s read as 50000 per second, not 250000.
    const double divisor = elapsed > 0.1 ? elapsed : 0.1;
    // A total that went down (an interface went away, a counter reset)
    // counts as no traffic in that direction for this interval.
    const double down = totals->down >= lastNet_->down ? double(totals->down - lastNet_->down) : 0.0;
    const double up = totals->up >= lastNet_->up ? double(totals->up - lastNet_->up) : 0.0;
    lastNet_ = NetMark{totals->down, totals->up, now};
    return {down / divisor, up / divisor};
}

std::optional<SystemReading::Battery> SystemSampler::battery() const {
    if (!probes_.powerSupplies) return std::nullopt;
    const auto texts = probes_.powerSupplies();
    // Set only by supplies other than batteries; a battery's own online flag is not looked at.
    bool onAC = false;
    std::optional<ProcText::PowerSupply> internal;
    for (const auto& text : texts) {
        const auto supply = ProcText::powerSupply(text);
        if (supply.type == "Battery") {
            // A mouse or headset reports its own battery with scope Device.
            if (!internal && supply.scope != "Device") internal = supply;
        } else if (supply.online.value_or(false)) {
            onAC = true;
        }
    }
    // A machine with only a mouse battery or a mains adapter reports no battery at all.
    if (!internal) return std::nullopt;
    SystemReading::Battery b;
    if (internal->capacity) {
        b.percent = *internal->capacity;
    } else {
        const auto now = internal->energyNow ? internal->energyNow : internal->chargeNow;
        // Energy and charge are in different units, so the full figure must come from the same
        // pair as the current one: 30000000 of 40000000 gives 75.
        const auto full = internal->energyNow ? internal->energyFull : internal->chargeFull;
        const std::int64_t current = now.value_or(0);
        const std::int64_t max = full.value_or(100);
        // Keeps out a zero or negative divisor and a product above the 64-bit range.
        if (max > 0 && current <= std::numeric_limits<std::int64_t>::max() / 100)
            b.percent = current * 100 / max;
        else
            b.percent = current;
    }
    // "Full" is not charging; onAC tells separately whether an adapter is supplying power.
    b.charging = internal->status == "Charging";
    b.onAC = onAC;
    return b;
}

SystemSampler::Disk SystemSampler::diskSpace() const {
    if (!probes_.disk) return {};
    // A failed query reads as the default Disk, like an absent probe.
    return probes_.disk().value_or(Disk{});
}

} // namespace QuorvelKit
