#pragma once
// The stores the figure skills read (revenue, AI usage, the agents' alert
// centre, weather, stocks, the calendar for the briefing) and the machine
// probes of the system skill. Each is reached through this one table: empty
// entries mean the application's shared store or the real machine, and
// tests put their own in for the length of a test with
// VoiceFigureStoresOverride.
#include "Quorvel/Platform/BatteryInfo.h"
#include "QuorvelKit/System/SystemSampler.h"

#include <QString>

#include <coroutine>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

class AIUsageStore;
class AgentAlerts;
class PortedEventStore;
class SalesModel;
class StocksStore;
class WeatherStore;

struct VoiceFigureStores {
    std::function<SalesModel&()> sales{};
    std::function<AIUsageStore&()> aiUsage{};
    // None before the application installed its alert centre.
    std::function<AgentAlerts*()> alerts{};
    std::function<WeatherStore&()> weather{};
    std::function<StocksStore&()> stocks{};
    std::function<PortedEventStore&()> events{};
    // Where the stock skill fetches quotes of symbols off the watch list:
    // the Stocks tool's own setting.
    std::function<QString()> stocksBaseUrl{};
    // A new sampler for one question; it is used on a worker thread.
    std::function<QuorvelKit::SystemSampler::Probes()> systemProbes{};
    // The folder of the power supplies (/sys/class/power_supply).
    std::function<std::filesystem::path()> powerSupplies{};

    // The table in use, with every empty entry filled by the shared store.
    static const VoiceFigureStores& current();
};

// Puts a table in place until it goes out of scope.
class VoiceFigureStoresOverride {
public:
    explicit VoiceFigureStoresOverride(VoiceFigureStores stores);
    ~VoiceFigureStoresOverride();
    VoiceFigureStoresOverride(const VoiceFigureStoresOverride&) = delete;
    VoiceFigureStoresOverride& operator=(const VoiceFigureStoresOverride&) = delete;

private:
    std::unique_ptr<VoiceFigureStores> previous_;
};

// The kernel's estimate of the battery time left, in seconds: −1 when it
// cannot tell (or no battery discharges), −2 on external power with the
// battery not draining.
double batteryTimeLeft(const std::filesystem::path& powerSupplies);

// A callback turned into something a coroutine awaits: the first value
// delivered resumes it, later ones are dropped.
template <class T> struct VoiceCallback {
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    std::function<void(T)> deliver() const {
        return [state = state](T value) {
            if (state->value) return;
            state->value = std::move(value);
            if (state->waiter) std::exchange(state->waiter, {}).resume();
        };
    }
    bool await_ready() const noexcept { return state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    T await_resume() { return std::move(*state->value); }
};

} // namespace Quorvel
