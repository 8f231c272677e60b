/*
 * Supplies the stores and machine probes behind the figure skills, and works out the battery time
 * left from the kernel's power supply files. A table is completed by filled, whether it is the
 * default one or one put in place by an override, so callers of current() need not test entries
 * for being empty. Overrides keep the table they replace and put it back when destroyed, so nested
 * ones must end in reverse order.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkillsFigures.h"

#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"

#include "QuorvelKit/IO/FileRead.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

namespace Quorvel {

namespace {

// Null means no override is in place, and current() then falls back to the default table.
std::unique_ptr<VoiceFigureStores>& installed() {
    static std::unique_ptr<VoiceFigureStores> table;
    return table;
}

// Only missing entries are set, so an override may name just the store it cares about. The
// defaults are functions, so a shared store is not touched until its entry is called.
VoiceFigureStores filled(VoiceFigureStores t) {
    if (!t.sales) t.sales = [] () -> SalesModel& { return SalesModel::shared(); };
    if (!t.aiUsage) t.aiUsage = [] () -> AIUsageStore& { return AIUsageStore::shared(); };
    if (!t.alerts) t.alerts = [] { return AgentAlerts::shared(); };
    if (!t.weather) t.weather = [] () -> WeatherStore& { return WeatherStore::shared(); };
    if (!t.stocks) t.stocks = [] () -> StocksStore& { return StocksStore::shared(); };
    if (!t.events) t.events = [] () -> PortedEventStore& { return PortedEventStore::shared(); };
    if (!t.stocksBaseUrl)
        t.stocksBaseUrl = [] {
            // The setting is read on each call, so a changed address applies from the next
            // question.
            return UserDefaults::standard().stringValue(StocksStore::baseUrlKey).value_or(StocksStore::defaultBaseUrl);
        };
    if (!t.systemProbes) t.systemProbes = [] { return SystemMonitor::machineProbes(); };
    if (!t.powerSupplies) t.powerSupplies = [] { return std::filesystem::path("/sys/class/power_supply"); };
    return t;
}

// A small attribute file of a power supply, trimmed; empty when missing.
std::string attribute(const std::filesystem::path& folder, const char* name) {
    const auto read = QuorvelKit::readFile((folder / name).string(), 256);
    std::string text = read.ok() ? read.bytes : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

// The whole text must be one integer: "85" gives 85, while "85%" and an empty file give nothing. A
// minus sign is accepted, which batteryTimeLeft relies on for the current.
std::optional<double> number(const std::filesystem::path& folder, const char* name) {
    const std::string text = attribute(folder, name);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return double(value);
}

} // namespace

// A reference to an override's table is valid only as long as that override lives, so it should
// not be kept.
const VoiceFigureStores& VoiceFigureStores::current() {
    static const VoiceFigureStores shared = filled({});
    const auto& table = installed();
    return table ? *table : shared;
}

VoiceFigureStoresOverride::VoiceFigureStoresOverride(VoiceFigureStores stores)
    : previous_(std::move(installed())) {
    installed() = std::make_unique<VoiceFigureStores>(filled(std::move(stores)));
}

VoiceFigureStoresOverride::~VoiceFigureStoresOverride() { installed() = std::move(previous_); }

// Goes through the supplies in name order and lets the first battery that does not belong to a
// peripheral decide; later batteries are not added up.
double batteryTimeLeft(const std::filesystem::path& powerSupplies) {
    std::error_code error;
    std::vector<std::filesystem::path> supplies;
    for (auto it = std::filesystem::directory_iterator(powerSupplies, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        supplies.push_back(it->path());
    // Directory order is unspecified; sorting makes the choice between several batteries
    // repeatable.
    std::sort(supplies.begin(), supplies.end());

    bool mainsOnline = false;
    for (const auto& supply : supplies)
        if (attribute(supply, "type") == "Mains" && number(supply, "online").value_or(0) > 0) mainsOnline = true;

    for (const auto& supply : supplies) {
        if (attribute(supply, "type") != "Battery" || attribute(supply, "scope") == "Device") continue;
        const std::string status = attribute(supply, "status");
        if (status != "Discharging") return mainsOnline || status == "Full" || status == "Not charging" ? -2 : -1;
        if (const auto left = number(supply, "time_to_empty_now"); left && *left > 0) return *left;
        // Energy in µWh over power in µW, or charge in µAh over current in µA.
        const auto energy = number(supply, "energy_now");
        const auto power = number(supply, "power_now");
        // 30,000,000 µWh over 10,000,000 µW is 3 hours, so 10800 seconds. A zero power would
        // divide by zero and moves on to the charge instead.
        if (energy && power && *power > 0) return *energy / *power * 3600;
        const auto charge = number(supply, "charge_now");
        const auto current = number(supply, "current_now");
        // Some drivers report the discharge current as negative, hence the absolute value:
        // 4,000,000 µAh at -2,000,000 µA gives 7200 seconds.
        if (charge && current && *current != 0) return *charge / std::abs(*current) * 3600;
        return -1;
    }
    return -1;
}

} // namespace Quorvel
