#include "Quorvel/App/ToolList.h"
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
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Ask/AskModule.h"
#include "Quorvel/Tools/Mirror/MirrorModule.h"
#include "Quorvel/Platform/Camera.h"
#include "Quorvel/Platform/LanguageModel.h"
#include "QuorvelKit/Ask/AskServerAddress.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingModule.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"

namespace Quorvel {

namespace {
// The model server Ask answers with; its address and model are read from
// the user defaults at every check and request. Never destroyed.
LanguageModel& localModel() {
    static auto* server = new LocalModelServer([] {
        UserDefaults& d = UserDefaults::standard();
        return ModelServerSettings{d.stringValue(QString::fromLatin1(QuorvelKit::AskKeys::server)).value_or(QString()),
                                   d.stringValue(QString::fromLatin1(QuorvelKit::AskKeys::model)).value_or(QString())};
    });
    return *server;
}
} // namespace

void installTools(ToolRegistry& registry) {
    registry.add(homeModule(AppSettings::shared(), NotchController::shared(), registry));
    registry.add(aiUsageModule(AIUsageStore::shared(), UserDefaults::standard()));
    registry.add(clipboardModule(ClipboardStore::shared()));
    registry.add(shelfModule(ShelfStore::shared()));
    registry.add(todosModule(TodoStore::shared()));
    registry.add(notesModule(QuickNoteFile::shared(), UserDefaults::standard(), LiveStatus::shared()));
    registry.add(timersModule(TimersStore::shared(), LiveStatus::shared()));
    registry.add(calendarModule(PortedEventStore::shared()));
    registry.add(remindersModule(PortedEventStore::shared(), LiveStatus::shared()));
    registry.add(converterModule(UserDefaults::standard()));
    registry.add(emojiModule(UserDefaults::standard()));
    registry.add(teleprompterModule(TeleprompterStore::shared()));
    registry.add(systemModule(SystemMonitor::shared(), KeepAwake::shared()));
    registry.add(weatherModule(WeatherStore::shared()));
    registry.add(stocksModule(StocksStore::shared()));
    registry.add(shortcutsModule(ShortcutsModel::shared()));
    registry.add(revenueModule(SalesModel::shared(), sharedSalesTicker(), UserDefaults::standard()));
    registry.add(askModule(localModel(), LiveStatus::shared()));
    registry.add(mirrorModule(UserDefaults::standard(), [] { return CameraBackend::system(); }));
    registry.add(nowPlayingModule(NowPlayingService::shared(), LyricsService::shared()));
}

} // namespace Quorvel
