#pragma once
// Every store of a run, made once where the application is put together and
// handed to the tools, features and windows that use them. Tests make the
// stores they need themselves instead.
//
// The stores live for the whole run: the notch's window, the tray menu and
// the settings window hold them until the process ends.
#include <QString>

#include <memory>
#include <optional>

namespace QuorvelKit {
class EmojiCatalogue;
}

namespace Quorvel {

class AgentAlerts;
class AIUsageStore;
class AppHotkey;
class AppUpdater;
class AppSettings;
class CityLookup;
class ClipboardAccess;
class ClipboardStore;
class ClosedEarFeeds;
class EventSound;
class IdleInhibitor;
class KeepAwake;
class LanguageModel;
class LimitWatch;
class LiveStatus;
class LyricsService;
class MediaPlayers;
class NowPlayingService;
class PortedEventStore;
class QuickNoteFile;
class RevenueStores;
class ShelfStore;
class ShelfThumbnails;
class ShortcutsModel;
class StocksStore;
class SystemMonitor;
class TeleprompterStore;
class TimersStore;
class TodoStore;
class UrlIntake;
class ToolRegistry;
class UserDefaults;
class VoiceCenter;
class VoiceSettings;
class WeatherStore;

class AppStores {
public:
    // The stores over the user's own files, services and desktop, beside
    // the notch's settings and live status the application made.
    AppStores(UserDefaults& defaults, LiveStatus& live, AppSettings& settings);
    ~AppStores();
    AppStores(const AppStores&) = delete;
    AppStores& operator=(const AppStores&) = delete;

    UserDefaults& defaults;
    LiveStatus& live;
    AppSettings& settings;

    // The tools of this run and what they publish to the closed ears.
    ToolRegistry& tools() { return *tools_; }
    ClosedEarFeeds& ears() { return *ears_; }

    TodoStore& todos() { return *todos_; }
    TimersStore& timers() { return *timers_; }
    ClipboardStore& clipboard() { return *clipboard_; }
    ShelfStore& shelf() { return *shelf_; }
    ShelfThumbnails& shelfThumbnails() { return *shelfThumbnails_; }
    QuickNoteFile& quickNote() { return *quickNote_; }
    TeleprompterStore& teleprompter() { return *teleprompter_; }
    ShortcutsModel& shortcuts() { return *shortcuts_; }
    AIUsageStore& aiUsage() { return *aiUsage_; }
    NowPlayingService& nowPlaying() { return *nowPlaying_; }
    LyricsService& lyrics() { return *lyrics_; }
    KeepAwake& keepAwake() { return *keepAwake_; }
    SystemMonitor& systemMonitor() { return *systemMonitor_; }
    WeatherStore& weather() { return *weather_; }
    StocksStore& stocks() { return *stocks_; }
    PortedEventStore& events() { return *events_; }
    // The sales, visitors and Google sign-in of the Revenue tool.
    RevenueStores& revenue() { return *revenue_; }
    EventSound& sound(); // opened on the first sound
    // The model server Ask answers with; its address and model are read
    // from the user defaults at every check and request.
    LanguageModel& askModel() { return *askModel_; }
    // The alert centre and its limit watch: made by installAlerts() once the
    // notch they hang their cards from exists, null before. They belong to
    // the application object.
    AgentAlerts* alerts() const { return alerts_; }
    LimitWatch* limitWatch() const { return limitWatch_; }
    void setAlerts(AgentAlerts& alerts, LimitWatch& watch) {
        alerts_ = &alerts;
        limitWatch_ = &watch;
    }
    // The system-wide keys (the toggle chord, Escape while asked for), over
    // the session's registrar; made the first time it is asked for.
    AppHotkey& hotkey();
    // URLs handed to the running application (a later start's, a sign-in
    // redirect's).
    UrlIntake& urlIntake() { return *urlIntake_; }
    // The update glue of the tray menu and the About page.
    AppUpdater& updater() { return *updater_; }
    // Built the first time the picker needs it: walking the Unicode ranges
    // is not free, and most runs never open the picker.
    const QuorvelKit::EmojiCatalogue& emojiCatalogue();
    // The assistant: its settings and its center. The center gets what it
    // asks of the notch once the notch exists.
    VoiceSettings& voiceSettings() { return *voiceSettings_; }
    VoiceCenter& voiceCenter() { return *voiceCenter_; }

private:
    std::unique_ptr<ToolRegistry> tools_;
    std::unique_ptr<ClosedEarFeeds> ears_;
    std::unique_ptr<ClipboardAccess> clipboardAccess_;
    std::unique_ptr<MediaPlayers> players_;
    std::unique_ptr<IdleInhibitor> idle_;
    std::unique_ptr<CityLookup> cities_;
    std::unique_ptr<EventSound> sound_;

    std::unique_ptr<TodoStore> todos_;
    std::unique_ptr<TimersStore> timers_;
    std::unique_ptr<ClipboardStore> clipboard_;
    std::unique_ptr<ShelfStore> shelf_;
    std::unique_ptr<ShelfThumbnails> shelfThumbnails_;
    std::unique_ptr<QuickNoteFile> quickNote_;
    std::unique_ptr<TeleprompterStore> teleprompter_;
    std::unique_ptr<ShortcutsModel> shortcuts_;
    std::unique_ptr<AIUsageStore> aiUsage_;
    std::unique_ptr<NowPlayingService> nowPlaying_;
    std::unique_ptr<LyricsService> lyrics_;
    std::unique_ptr<KeepAwake> keepAwake_;
    std::unique_ptr<SystemMonitor> systemMonitor_;
    std::unique_ptr<WeatherStore> weather_;
    std::unique_ptr<StocksStore> stocks_;
    std::unique_ptr<PortedEventStore> events_;
    std::unique_ptr<RevenueStores> revenue_;
    std::unique_ptr<LanguageModel> askModel_;
    std::unique_ptr<QuorvelKit::EmojiCatalogue> emoji_;
    std::unique_ptr<VoiceSettings> voiceSettings_;
    std::unique_ptr<VoiceCenter> voiceCenter_;
    std::unique_ptr<AppUpdater> updater_;
    std::unique_ptr<UrlIntake> urlIntake_;
    std::unique_ptr<AppHotkey> hotkey_;
    AgentAlerts* alerts_ = nullptr;
    LimitWatch* limitWatch_ = nullptr;
};

} // namespace Quorvel
