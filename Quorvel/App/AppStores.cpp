/*
 * Builds the stores of a run in one constructor and owns them until the object goes. Platform
 * objects such as the clipboard access and the media players are made first, in the initializer
 * list, because stores built in the body take references to them. The defaults, live status and
 * settings passed in are borrowed and must outlive this object. The hot key, the sound and the
 * emoji catalogue stay null after construction and are made by their accessors on first use.
 */
#include "Quorvel/App/AppStores.h"

#include "Quorvel/Features/Voice/VoiceCenter.h"
#include "Quorvel/Features/Voice/VoiceSettings.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UrlIntake.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Foundation/WebGet.h"
#include "Quorvel/Platform/CalendarService.h"
#include "Quorvel/Platform/CityLookup.h"
#include "Quorvel/Platform/EventSound.h"
#include "Quorvel/Platform/IdleInhibitor.h"
#include "Quorvel/Platform/LanguageModel.h"
#include "Quorvel/Platform/MediaPlayers.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Platform/ShortcutRunner.h"
#include "Quorvel/Platform/WindowApps.h"
#include "Quorvel/Platform/HotkeyRegistrar.h"
#include "Quorvel/Shell/AppHotkey.h"
#include "Quorvel/Shell/AppUpdater.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/Clipboard/ClipboardAccess.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/Revenue/RevenueStores.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/System/KeepAwake.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "Quorvel/Tools/Todos/TodoStore.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "QuorvelKit/Ask/AskServerAddress.h"
#include "QuorvelKit/Emoji/EmojiCatalogue.h"

#include <QCoreApplication>

namespace Quorvel {

AppStores::AppStores(UserDefaults& defaults_, LiveStatus& live_, AppSettings& settings_)
    : defaults(defaults_), live(live_), settings(settings_), tools_(std::make_unique<ToolRegistry>()),
      ears_(std::make_unique<ClosedEarFeeds>()), clipboardAccess_(std::make_unique<SystemClipboardAccess>()),
      players_(MediaPlayers::sessionBus()), idle_(IdleInhibitor::desktop()),
      cities_(CityLookup::offlineDatabase()) {
    todos_ = std::make_unique<TodoStore>(TodoStore::defaultPath(), &live);
    timers_ = std::make_unique<TimersStore>(live);
    clipboard_ = std::make_unique<ClipboardStore>(
        *clipboardAccess_, ClipboardApps{&WindowApps::active, &WindowApps::clipboardOwner}, live,
        ClipboardStore::defaultHistoryPath());
    shelf_ = std::make_unique<ShelfStore>(ShelfStore::defaultRoot(), defaults, live);
    shelfThumbnails_ = std::make_unique<ShelfThumbnails>();
    quickNote_ = std::make_unique<QuickNoteFile>(QuickNoteFile::defaultPath());
    teleprompter_ = std::make_unique<TeleprompterStore>(defaults, Clock::shared());
    shortcuts_ = std::make_unique<ShortcutsModel>(ShortcutRunner(ShortcutRunner::defaultFolder()), defaults,
                                                  Clock::shared(), live);
    aiUsage_ = std::make_unique<AIUsageStore>(AIUsageStore::Places::system());
    nowPlaying_ = std::make_unique<NowPlayingService>(*players_, live, defaults, WebGet::network());
    nowPlaying_->start();
    // The lyrics service asks for the current track through this plain pointer, so the now-playing
    // service has to be made first. It is also destroyed later, because nowPlaying_ is declared
    // before lyrics_ in the class; keep that order.
    NowPlayingService* np = nowPlaying_.get();
    lyrics_ = std::make_unique<LyricsService>(defaults, WebGet::network(), [np] { return np->track(); });
    keepAwake_ = std::make_unique<KeepAwake>(*idle_, [this](const QString& text) { live.showFlash(text); });
    systemMonitor_ = std::make_unique<SystemMonitor>(SystemMonitor::machineProbes());
    weather_ = std::make_unique<WeatherStore>(defaults, *cities_);
    stocks_ = std::make_unique<StocksStore>(defaults);
    events_ = std::make_unique<PortedEventStore>(
        std::shared_ptr<CalendarService>(CalendarService::desktop(userCalendar().timeZoneId())), defaults);
    updater_ = std::make_unique<AppUpdater>();
    urlIntake_ = std::make_unique<UrlIntake>();
    revenue_ = std::make_unique<RevenueStores>(defaults);
    // The lambda captures a pointer to the defaults and looks both keys up when it is called, so a
    // changed address or model name is seen at the next call. A key that is not set gives an empty
    // string.
    UserDefaults* d = &defaults;
    askModel_ = std::make_unique<LocalModelServer>([d] {
        return ModelServerSettings{
            d->stringValue(QString::fromLatin1(QuorvelKit::AskKeys::server)).value_or(QString()),
            d->stringValue(QString::fromLatin1(QuorvelKit::AskKeys::model)).value_or(QString())};
    });
    voiceSettings_ = std::make_unique<VoiceSettings>(defaults);
    voiceCenter_ = std::make_unique<VoiceCenter>(*voiceSettings_);
}

// Defined here because the header only forward-declares the owned types, and unique_ptr needs them
// complete to delete them. Members go in reverse order of declaration, so the stores are destroyed
// before the clipboard access, players, idle inhibitor and city lookup handed to them; keep those
// four declared first.
AppStores::~AppStores() = default;

// The registrar is created along with the key, so a run that never calls this creates neither
// here.
AppHotkey& AppStores::hotkey() {
    if (!hotkey_) hotkey_ = std::make_unique<AppHotkey>(HotkeyRegistrar::createForSession());
    return *hotkey_;
}

EventSound& AppStores::sound() {
    if (!sound_) sound_ = makeCanberraSound();
    return *sound_;
}

// The catalogue is built once and kept, so the returned reference stays valid as long as this
// object.
const QuorvelKit::EmojiCatalogue& AppStores::emojiCatalogue() {
    if (!emoji_) emoji_ = std::make_unique<QuorvelKit::EmojiCatalogue>(QuorvelKit::EmojiCatalogue::build());
    return *emoji_;
}

} // namespace Quorvel
