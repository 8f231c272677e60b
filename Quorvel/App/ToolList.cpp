/*
 * Builds each tool's module from the stores it works on and adds it to the registry. Most stores
 * are asked for right here, while the modules are being made; a few things are passed as functions
 * and asked for only when a module calls them. Several tools share one object, such as the live
 * status, the user defaults or the event store, so they see the same state.
 */
#include "Quorvel/App/ToolList.h"
#include "Quorvel/App/AppStores.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Tools/AIUsage/AIUsageModule.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/Home/HomeModule.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Clipboard/ClipboardModule.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Notes/NotesModule.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/Shelf/ShelfModule.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Todos/TodoStore.h"
#include "Quorvel/Tools/Todos/TodosModule.h"
#include "Quorvel/Tools/Timers/TimersModule.h"
#include "Quorvel/Tools/Calendar/CalendarModule.h"
#include "Quorvel/Tools/Reminders/RemindersModule.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "Quorvel/Tools/Converter/ConverterModule.h"
#include "Quorvel/Tools/Emoji/EmojiModule.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterModule.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"
#include "Quorvel/Tools/System/KeepAwake.h"
#include "Quorvel/Tools/System/SystemModule.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/Weather/WeatherModule.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "Quorvel/Tools/Stocks/StocksModule.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModule.h"
#include "Quorvel/Tools/Revenue/RevenueModule.h"
#include "Quorvel/Tools/Revenue/RevenueStores.h"
#include "Quorvel/Shell/Panel/OpenPanel.h"
#include "Quorvel/Tools/Ask/AskModule.h"
#include "Quorvel/Tools/Mirror/MirrorModule.h"
#include "Quorvel/Platform/Camera.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingModule.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"

namespace Quorvel {

// The lambdas below keep references to `stores` and `notch`, so both must outlive the registered
// modules. The order of the calls matters, so a new tool needs a considered place, not just the
// end of the list.
void installTools(AppStores& stores, NotchController& notch) {
    ToolRegistry& registry = stores.tools();
    AppSettings& settings = stores.settings;
    UserDefaults& defaults = stores.defaults;
    LiveStatus& live = stores.live;
    // Home is given the registry itself at a point where this function has added nothing to it. A
    // list of tools read while the module is being made would lack all those below.
    registry.add(homeModule(settings, notch, registry));
    registry.add(aiUsageModule(stores.aiUsage(), defaults));
    registry.add(clipboardModule(stores.clipboard()));
    registry.add(shelfModule(stores.shelf(), stores.shelfThumbnails()));
    registry.add(todosModule(stores.todos()));
    registry.add(notesModule(stores.quickNote(), defaults, live));
    registry.add(timersModule(stores.timers(), live));
    // Calendar and reminders work on the same event store; replacing it for one of them alone
    // would split what they show.
    registry.add(calendarModule(stores.events()));
    registry.add(remindersModule(stores.events(), live));
    registry.add(converterModule(defaults, live));
    // The catalogue is passed as a function, so installing the tools does not ask for it; that
    // happens when the module first calls it.
    registry.add(emojiModule(defaults, live, [&stores]() -> const QuorvelKit::EmojiCatalogue& {
        return stores.emojiCatalogue();
    }));
    registry.add(teleprompterModule(stores.teleprompter()));
    registry.add(systemModule(stores.systemMonitor(), stores.keepAwake()));
    registry.add(weatherModule(stores.weather()));
    registry.add(stocksModule(stores.stocks()));
    registry.add(shortcutsModule(stores.shortcuts()));
    // The lambda below captures this reference, not a copy. It stays valid after the function
    // returns because it refers to the object that `stores` handed out, not to a local one.
    RevenueStores& revenue = stores.revenue();
    // The visitors model is asked for on demand, unlike the sales model and the ticker, which are
    // asked for now. The last argument lets the module open the settings window on the Revenue tab
    // without knowing the notch.
    registry.add(revenueModule(
        revenue.sales(), revenue.ticker(), [&revenue]() -> VisitorsModel& { return revenue.visitors(); },
        revenue.googleSignIn(), defaults, stores.urlIntake(),
        [&notch] { openSettingsWindow(notch, SettingsTab::revenue); }));
    registry.add(askModule(stores.askModel(), live));
    // The camera backend is looked up only when the module asks, so installing the tools does not
    // touch it.
    registry.add(mirrorModule(defaults, [] { return CameraBackend::system(); }));
    registry.add(nowPlayingModule(stores.nowPlaying(), stores.lyrics()));
}

} // namespace Quorvel
