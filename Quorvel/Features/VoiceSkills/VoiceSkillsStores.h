#pragma once
// Everything outside the voice skills that they read or drive: the stores
// of other tools, the notch panel and the machine probes of the system
// skill. The application fills one table and hands it to the skills it
// makes; a test hands in its own. Every entry but the panel's and the alert
// centre's must be filled before a handler reads it.
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/System/SystemSampler.h"

#include <QString>

#include <coroutine>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Quorvel {

class AIUsageStore;
class AgentAlerts;
class ClipboardStore;
class NowPlayingService;
class PortedEventStore;
class QuickNoteFile;
class SalesModel;
class ShortcutsModel;
class StocksStore;
class TimersStore;
class TodoStore;
class WeatherStore;

struct VoiceSkillStores {
    // The action skills' stores.
    std::function<TimersStore&()> timers{};
    std::function<TodoStore&()> todos{};
    std::function<QuickNoteFile&()> note{};
    std::function<ClipboardStore&()> clipboard{};
    std::function<NowPlayingService&()> nowPlaying{};
    std::function<ShortcutsModel&()> shortcuts{};
    std::function<PortedEventStore&()> events{};
    // The notch panel: whether it is open, opening it, and the tool it shows.
    std::function<bool()> panelOpen{};
    std::function<void(bool)> setPanelOpen{};
    std::function<void(QuorvelKit::ToolID)> showTool{};
    // A short line on the notch, for news that comes after the answer was
    // given (a slow action that failed in the end); may be empty.
    std::function<void(const QString&)> flash{};

    // The figure skills' stores.
    std::function<SalesModel&()> sales{};
    std::function<AIUsageStore&()> aiUsage{};
    // None before the application made its alert centre.
    std::function<AgentAlerts*()> alerts{};
    std::function<WeatherStore&()> weather{};
    std::function<StocksStore&()> stocks{};
    // Where the stock skill fetches quotes of symbols off the watch list:
    // the Stocks tool's own setting.
    std::function<QString()> stocksBaseUrl{};
    // A new sampler for one question; it is used on a worker thread.
    std::function<QuorvelKit::SystemSampler::Probes()> systemProbes{};
    // The folder of the power supplies (/sys/class/power_supply).
    std::function<std::filesystem::path()> powerSupplies{};

    // Fills the panel entries left empty with ones that answer "closed" and
    // do nothing, and an empty alert entry with one that answers none, so
    // the skills work before a notch or an alert centre exists.
    void fillAbsent();
};

// Turns a store operation that reports through a callback into a task: the
// task ends when the callback runs (at once or later on the main thread);
// later values are dropped.
template <class T> struct CallbackResult {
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
