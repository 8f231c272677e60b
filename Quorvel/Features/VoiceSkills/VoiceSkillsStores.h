#pragma once
// The stores of other tools that the action skills drive (timers, to-dos,
// the note, the clipboard, now playing, Shortcuts, the event store and the
// notch panel). Each is reached through this one table: empty entries mean
// the application's shared store, and tests put their own stores in for
// the length of a test with StoresOverride.
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Quorvel {

class ClipboardStore;
class NowPlayingService;
class PortedEventStore;
class QuickNoteFile;
class ShortcutsModel;
class TimersStore;
class TodoStore;

struct VoiceSkillStores {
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

    // The application's notch panel, installed once it exists.
    static void installPanel(std::function<bool()> panelOpen, std::function<void(bool)> setPanelOpen,
                             std::function<void(QuorvelKit::ToolID)> showTool);

    // The table in use, with every empty entry filled by the shared store.
    static const VoiceSkillStores& current();
};

// Puts a table of stores in place until it goes out of scope.
class VoiceSkillStoresOverride {
public:
    explicit VoiceSkillStoresOverride(VoiceSkillStores stores);
    ~VoiceSkillStoresOverride();
    VoiceSkillStoresOverride(const VoiceSkillStoresOverride&) = delete;
    VoiceSkillStoresOverride& operator=(const VoiceSkillStoresOverride&) = delete;

private:
    std::unique_ptr<VoiceSkillStores> previous_;
};

// Turns a store operation that reports through a callback into a task: the
// task ends when the callback runs (at once or later on the main thread).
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
