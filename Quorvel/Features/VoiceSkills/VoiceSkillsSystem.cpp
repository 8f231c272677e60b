/*
 * Takes one load sample off the main thread and words it as an overview or as an answer about CPU,
 * memory or disk. A battery question skips the sampler and reads the power supply folder directly.
 * Each sample goes through one function that rounds and formats it, so the spoken text, the card
 * and the warning thresholds work from the same figures. The sample is handed back on the main
 * thread, where the waiting coroutine resumes.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Foundation/SerialQueue.h"
#include "Quorvel/Platform/BatteryInfo.h"

#include "QuorvelKit/IO/FileRead.h"
#include "QuorvelKit/System/SystemSampler.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// How the computer is doing: one fresh sample of its load taken on a worker
// thread, the busiest process of that sample, and the battery.

namespace Quorvel {

using QuorvelKit::SystemReading;
using QuorvelKit::ToolID;
using QuorvelKit::VoiceSystemQuery;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

// Compared with the rounded percentage and inclusive: a load of 84.6% rounds to 85 and counts as
// busy.
constexpr long long kBusyCPU = 85;
constexpr long long kTightMemory = 90;
// Ten decimal gigabytes, unlike the memory texts, which count in units of 2^30 bytes. Exactly this
// much free space is not yet low.
constexpr std::int64_t kLowDisk = 10'000'000'000;
// In per cent of one core: below a tenth of a core, no process is named as working hard.
constexpr double kNamedProcess = 10;
// The comparison is strict, so the warning starts at 20%.
constexpr int kLowBattery = 21;
// The sample lists a few of the busiest processes; the first one that
// reads names the busiest.
constexpr std::size_t kBusiest = 3;

// top stays empty when the question did not ask for processes, and also when the sample yielded
// none.
struct Sample {
    SystemReading reading;
    std::optional<Math::TopProcess> top;
};

// llround has no usable result for NaN or infinity, so such a reading becomes 0.
long long rounded(double value) {
    return std::isfinite(value) ? std::llround(value) : 0;
}

// Memory in gigabytes of 2^30 bytes: "16 GB", "15.5 GB", "8.00 GB".
QString memoryText(std::uint64_t bytes) {
    const double x = double(bytes) / 1073741824.0;
    if (x >= 10) {
        // One decimal is enough from 10 up, and a zero decimal is dropped: 15.96 is first written
        // as "16.0 GB", then loses its last five characters and becomes "16 GB".
        QString text = QString::number(x, 'f', 1) + QStringLiteral(" GB");
        if (text.endsWith(QStringLiteral(".0 GB"))) text = text.chopped(5) + QStringLiteral(" GB");
        return text;
    }
    return QString::number(x, 'f', 2) + QStringLiteral(" GB");
}

QString percentText(long long percent) {
    return QString::number(percent) + QLatin1Char('%');
}

// System answers stay a little longer than most.
VoiceAnswer systemAnswer(QString text, std::optional<QString> detail, VoiceCardContent card, VoiceTone tone,
                         double seconds = 8) {
    return VoiceSkills::toolAnswer(ToolID::system, std::move(text), std::move(detail), std::move(card), tone,
                                   seconds);
}

SerialQueue& samplingQueue() {
    // Created at the first question and never deleted, so no destructor runs at exit while a job
    // may still be on the queue.
    static auto* queue = new SerialQueue("voice.system");
    return *queue;
}

// A new sampler for each question, so the figure describes this moment
// and the System tool's own sampler is left alone. The worker blocks for
// the sampler's pause; the main thread never does.
QCoro::Task<Sample> sampleSystem(QuorvelKit::SystemSampler::Probes probes, bool top) {
    // The slot has no lock, so it must be touched on the main thread only. That is why the worker
    // posts the reading back instead of calling deliver itself.
    CallbackResult<SystemReading> pending;
    auto deliver = pending.deliver();
    samplingQueue().async([probes = std::move(probes), top, deliver]() mutable {
        QuorvelKit::SystemSampler sampler(std::move(probes));
        // Asking for zero processes leaves them out for questions that do not name one.
        SystemReading reading = sampler.sample(top ? kBusiest : 0);
        postToMain([deliver, reading = std::move(reading)]() mutable { deliver(std::move(reading)); });
    });
    Sample sample;
    sample.reading = co_await pending;
    if (top) sample.top = Math::topProcess(sample.reading.busiest);
    co_return sample;
}

struct Figures {
    long long cpu = 0;
    long long memory = 0;
    QString used, total, freeText, diskTotal;
    bool lowDisk = false;
    std::optional<QString> topText;
};

// The one place where raw readings become rounded numbers and texts, shared by the overview and
// the CPU, memory and disk answers.
Figures figuresOf(const Sample& s) {
    const SystemReading& r = s.reading;
    Figures f;
    f.cpu = rounded(r.cpu * 100);
    // A total of zero means there is no reading to divide by, and 0% is given. With 12 of 16 GB in
    // use the result is 75.
    f.memory = r.memoryTotal == 0 ? 0 : rounded(double(r.memoryUsed) / double(r.memoryTotal) * 100);
    f.used = memoryText(r.memoryUsed);
    f.total = memoryText(r.memoryTotal);
    f.freeText = qs(QuorvelKit::formatBytes(double(r.diskFree)));
    f.diskTotal = qs(QuorvelKit::formatBytes(double(r.diskTotal)));
    // A disk total of zero marks a failed or absent reading, which must not be announced as a full
    // disk.
    f.lowDisk = r.diskTotal > 0 && r.diskFree < kLowDisk;
    if (s.top) f.topText = qs(s.top->name) + QLatin1Char(' ') + percentText(rounded(s.top->percent));
    return f;
}

VoiceAnswer overview(const Sample& s) {
    const Figures f = figuresOf(s);
    QString text;
    // Only one problem is spoken, in the order disk, CPU, memory. With 5 GB free and the CPU at
    // 90%, the sentence is about the disk and the CPU shows up in its row.
    if (f.lowDisk)
        text = QStringLiteral("Disk is almost full: ") + f.freeText + QStringLiteral(" free.");
    else if (f.cpu >= kBusyCPU)
        text =
            QStringLiteral("Your computer is busy: CPU at ") + QString::number(f.cpu) + QStringLiteral("%.");
    else if (f.memory >= kTightMemory)
        text = QStringLiteral("Memory is tight: ") + QString::number(f.memory) + QStringLiteral("% in use.");
    else
        text = QStringLiteral("Your computer is fine: CPU ") + QString::number(f.cpu) +
               QStringLiteral("%, memory ") + QString::number(f.memory) + QStringLiteral("%.");
    // Repeats the three conditions of the sentence above; a new threshold there has to be added
    // here too, or the tone will not match.
    const bool warn = f.lowDisk || f.cpu >= kBusyCPU || f.memory >= kTightMemory;

    std::vector<VoiceRow> rows;
    rows.emplace_back(QStringLiteral("cpu"), QStringLiteral("CPU"),
                      f.topText ? std::optional<QString>(QStringLiteral("Top: ") + *f.topText) : std::nullopt,
                      percentText(f.cpu), ToolID::system);
    rows.emplace_back(QStringLiteral("memorychip"), QStringLiteral("Memory"),
                      f.used + QStringLiteral(" of ") + f.total, percentText(f.memory), ToolID::system);
    rows.emplace_back(QStringLiteral("internaldrive"), QStringLiteral("Disk"),
                      QStringLiteral("of ") + f.diskTotal, f.freeText + QStringLiteral(" free"),
                      ToolID::system);
    // The row is left out on a computer without a battery. Charging is tested before external
    // power, since a charging battery is normally on power as well and the first match wins.
    if (const auto& b = s.reading.battery)
        rows.emplace_back(QStringLiteral("battery.75percent"), QStringLiteral("Battery"),
                          b->charging ? QStringLiteral("Charging")
                          : b->onAC   ? QStringLiteral("On power")
                                      : QStringLiteral("On battery"),
                          percentText(b->percent), ToolID::system);
    return systemAnswer(text, std::nullopt, VoiceCardContent::rows(std::move(rows)),
                        warn ? VoiceTone::warning : VoiceTone::neutral);
}

VoiceAnswer cpuAnswer(const Sample& s) {
    const Figures f = figuresOf(s);
    QString text = QStringLiteral("CPU at ") + QString::number(f.cpu);
    std::optional<QString> detail;
    // Without a process the sentence ends after the figure, and the note about cores is left out
    // because nothing in the answer needs it.
    if (!s.top) {
        text += QStringLiteral("%.");
    } else {
        // A process is measured against one core, so it can exceed 100%: 250% is two and a half
        // cores. The note keeps that from being read against the CPU figure of the answer.
        detail = QStringLiteral("100% = one full core");
        text += s.top->percent >= kNamedProcess ? QStringLiteral("%. ") + qs(Math::clip(s.top->name, 24)) +
                                                      QStringLiteral(" is using the most.")
                                                : QStringLiteral("%. Nothing is working hard.");
    }
    QString caption = QStringLiteral("CPU");
    if (f.topText) caption += QStringLiteral(" \u00b7 ") + *f.topText;
    return systemAnswer(text, detail, VoiceCardContent::stat(percentText(f.cpu), caption),
                        f.cpu >= kBusyCPU ? VoiceTone::warning : VoiceTone::neutral);
}

VoiceAnswer memoryAnswer(const Sample& s) {
    const Figures f = figuresOf(s);
    return systemAnswer(
        QStringLiteral("Memory: ") + f.used + QStringLiteral(" of ") + f.total + QStringLiteral(" in use."),
        std::nullopt,
        VoiceCardContent::stat(percentText(f.memory),
                               QStringLiteral("Memory \u00b7 ") + f.used + QStringLiteral(" of ") + f.total),
        f.memory >= kTightMemory ? VoiceTone::warning : VoiceTone::neutral);
}

// The amount of free space is spoken, not a percentage, since the limit for low space is an amount
// too.
VoiceAnswer diskAnswer(const Sample& s) {
    const Figures f = figuresOf(s);
    return systemAnswer(
        f.lowDisk ? QStringLiteral("Disk is almost full: ") + f.freeText + QStringLiteral(" free.")
                  : f.freeText + QStringLiteral(" free on your disk."),
        std::nullopt, VoiceCardContent::stat(f.freeText, QStringLiteral("free of ") + f.diskTotal),
        f.lowDisk ? VoiceTone::warning : VoiceTone::neutral);
}

// A small attribute file of a power supply, trimmed; empty when missing.
std::string attribute(const std::filesystem::path& folder, const char* name) {
    const auto read = QuorvelKit::readFile((folder / name).string(), 256);
    std::string text = read.ok() ? read.bytes : std::string();
    // The kernel ends these files with a newline; left in place, a text such as "Mains" would
    // match none of the comparisons below.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::optional<double> number(const std::filesystem::path& folder, const char* name) {
    const std::string text = attribute(folder, name);
    long long value = 0;
    // The whole text has to be one integer. Trailing characters, an overflow or an empty file give
    // no value, which is kept apart from a real 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return double(value);
}

// The kernel's estimate of the battery time left, in seconds: −1 when it
// cannot tell (or no battery discharges), −2 on external power with the
// battery not draining.
double batteryTimeLeft(const std::filesystem::path& powerSupplies) {
    std::error_code error;
    std::vector<std::filesystem::path> supplies;
    // Errors go into the error code instead of being thrown, so a missing folder simply gives no
    // supplies and ends in −1.
    for (auto it = std::filesystem::directory_iterator(powerSupplies, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        supplies.push_back(it->path());
    // The directory order is unspecified; sorting makes the same battery come first at each
    // question.
    std::sort(supplies.begin(), supplies.end());

    // All supplies are checked for mains power before any battery is judged, because a battery may
    // sort ahead of the adapter.
    bool mainsOnline = false;
    for (const auto& supply : supplies)
        if (attribute(supply, "type") == "Mains" && number(supply, "online").value_or(0) > 0)
            mainsOnline = true;

    for (const auto& supply : supplies) {
        // Scope "Device" marks the battery of a peripheral such as a mouse, which says nothing
        // about this computer. The first battery that passes decides the result, as every path
        // below returns.
        if (attribute(supply, "type") != "Battery" || attribute(supply, "scope") == "Device") continue;
        const std::string status = attribute(supply, "status");
        // The condition before the question mark is the whole chain: online mains, a full battery
        // or one not charging gives −2, anything else −1.
        if (status != "Discharging")
            return mainsOnline || status == "Full" || status == "Not charging" ? -2 : -1;
        // The driver's own estimate, already in seconds, is preferred; a zero is treated as
        // unknown and the time is calculated instead.
        if (const auto left = number(supply, "time_to_empty_now"); left && *left > 0) return *left;
        // Energy in µWh over power in µW, or charge in µAh over current in µA.
        const auto energy = number(supply, "energy_now");
        const auto power = number(supply, "power_now");
        // The micro prefixes cancel out and leave hours: 30,000,000 µWh at 15,000,000 µW is 2
        // hours, or 7200 seconds.
        if (energy && power && *power > 0) return *energy / *power * 3600;
        const auto charge = number(supply, "charge_now");
        const auto current = number(supply, "current_now");
        // Some drivers report a discharge current as negative, so its size is used; only zero has
        // to be kept out of the division.
        if (charge && current && *current != 0) return *charge / std::abs(*current) * 3600;
        return -1;
    }
    return -1;
}

VoiceAnswer batteryAnswer(const std::filesystem::path& root) {
    const auto info = BatteryInfo::read(root);
    if (!info)
        return systemAnswer(QStringLiteral("This computer has no battery."), std::nullopt,
                            VoiceCardContent::none(), VoiceTone::neutral, 6);
    // A positive value is a time in seconds; −1 and −2 are codes, so the sign has to be tested
    // before the value is worded as a duration.
    const double estimate = batteryTimeLeft(root);
    QString state;
    // Charging wins over any estimate, as time left makes no sense while the battery fills.
    if (info->charging)
        state = QStringLiteral("charging");
    else if (estimate > 0)
        state = QStringLiteral("about ") + qs(Math::durationWords(estimate)) + QStringLiteral(" left");
    else if (estimate == -2)
        state = QStringLiteral("on power");
    else
        state = QStringLiteral("on battery");
    // The card reuses the spoken state with a capital letter: "on power" becomes "On power".
    const QString caption = state.left(1).toUpper() + state.mid(1);
    return systemAnswer(QStringLiteral("Battery at ") + QString::number(info->percent) +
                            QStringLiteral("%, ") + state + QLatin1Char('.'),
                        std::nullopt, VoiceCardContent::stat(percentText(info->percent), caption),
                        info->percent < kLowBattery && !info->charging ? VoiceTone::warning
                                                                       : VoiceTone::neutral);
}

} // namespace

QCoro::Task<VoiceAnswer> VoiceSkills::system(VoiceSystemQuery query) {
    // Answered before sampling, so a battery question does not wait for the sampler's pause.
    if (query == VoiceSystemQuery::battery) co_return batteryAnswer(stores().powerSupplies());
    // Only these two answers name a process, so the others skip the process list.
    const bool top = query == VoiceSystemQuery::overview || query == VoiceSystemQuery::cpu;
    const Sample sample = co_await sampleSystem(stores().systemProbes(), top);
    switch (query) {
    case VoiceSystemQuery::overview:
        co_return overview(sample);
    case VoiceSystemQuery::cpu:
        co_return cpuAnswer(sample);
    case VoiceSystemQuery::memory:
        co_return memoryAnswer(sample);
    case VoiceSystemQuery::disk:
        co_return diskAnswer(sample);
    case VoiceSystemQuery::battery:
        break;
    }
    co_return batteryAnswer(stores().powerSupplies());
}

} // namespace Quorvel
