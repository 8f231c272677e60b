// Every tool of the panel, each with data, used from the keyboard through
// the window as a user does: from the dock, Tab goes through the tool's
// controls and the header back to the dock, and Shift+Tab the other way;
// every control the test hook lists as a pointer target is reached once
// and wears the ring while it has the keyboard; Space (Return, for a
// button that takes it) does what a click on it does. And a switch to each
// tool by Space from the dock leaves the keyboard on the dock and types
// nothing into a stored text.
#include "Quorvel/App/TestHook.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Foundation/UrlIntake.h"
#include "Quorvel/Platform/Camera.h"
#include "Quorvel/Platform/MediaPlayers.h"
#include "tests/support/FakeMediaPlayers.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Platform/ShortcutRunner.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/Panel/Dock.h"
#include "Quorvel/Shell/Panel/OpenPanel.h"
#include "Quorvel/Shell/Panel/PanelHeader.h"
#include "Quorvel/Shell/Panel/ToolContent.h"
#include "Quorvel/Shell/SettingsRoute.h"
#include "Quorvel/Tools/AIUsage/AIUsageConsistencyCard.h"
#include "Quorvel/Tools/AIUsage/AIUsageModule.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/Ask/AskModule.h"
#include "Quorvel/Tools/Calendar/CalendarModule.h"
#include "Quorvel/Tools/Clipboard/ClipboardModule.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Clipboard/ClipboardTool.h"
#include "Quorvel/Tools/Converter/ConverterModule.h"
#include "Quorvel/Tools/Emoji/EmojiModule.h"
#include "Quorvel/Tools/Home/HomeModule.h"
#include "Quorvel/Tools/Mirror/MirrorModule.h"
#include "Quorvel/Tools/Notes/NotesModule.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingModule.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "Quorvel/Tools/Reminders/RemindersModule.h"
#include "Quorvel/Tools/Revenue/GoogleAPI.h"
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"
#include "Quorvel/Tools/Revenue/RevenueModule.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "Quorvel/Tools/Revenue/SalesTicker.h"
#include "Quorvel/Tools/Revenue/VisitorsModel.h"
#include "Quorvel/Tools/Shelf/ShelfModule.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Shelf/ShelfTool.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModule.h"
#include "Quorvel/Tools/Stocks/StocksModule.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/System/KeepAwake.h"
#include "Quorvel/Tools/System/SystemModule.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterModule.h"
#include "Quorvel/Tools/Teleprompter/TeleprompterStore.h"
#include "Quorvel/Tools/Timers/TimersModule.h"
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "Quorvel/Tools/Todos/TodoStore.h"
#include "Quorvel/Tools/Todos/TodosModule.h"
#include "Quorvel/Tools/Weather/WeatherModule.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "QuorvelKit/Emoji/EmojiCatalogue.h"
#include "tests/Quorvel/Tools/Ask/FakeLanguageModel.h"
#include "tests/Quorvel/Tools/Clipboard/FakeClipboard.h"
#include "tests/Quorvel/Tools/Revenue/SalesToolFixture.h"
#include "tests/support/BusyLaptop.h"
#include "tests/support/FakeCalendarService.h"
#include "tests/support/FakeNotchPlatform.h"
#include "tests/support/HeldInhibitor.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/NoCities.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/TestAppSettings.h"
#include "tests/support/TestTimes.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Quorvel;
using QuorvelKit::ToolID;
namespace UserInput = QuorvelTest::UserInput;

namespace panel_keyboard_test {

// Addresses the tools hand to the desktop, kept instead of opened.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QStringList urls;
    Q_INVOKABLE void open(const QUrl& url) { urls << url.toString(); }
};

// A camera that is there, allowed and running.
class BenchCamera : public CameraBackend {
public:
    std::vector<CameraDevice> devices() const override { return {{"cam0", QStringLiteral("Front camera"), true, true}}; }
    Access access(const CameraDevice&) const override { return Access::authorized; }
    void requestAccess(std::function<void(bool)> answer) override { answer(true); }
    bool attach(const CameraDevice&) override {
        input_ = true;
        return true;
    }
    bool hasInput() const override { return input_; }
    bool isRunning() const override { return running_; }
    void start() override { running_ = true; }
    void stop() override { running_ = false; }
    void setVideoSink(QVideoSink*) override {}

private:
    bool input_ = false, running_ = false;
};

const QuorvelKit::EmojiCatalogue& emojiCatalogue() {
    static const QuorvelKit::EmojiCatalogue built = QuorvelKit::EmojiCatalogue::build();
    return built;
}

QuorvelKit::RawEvent calendarEvent(const char* uid, const char* title, QuorvelKit::Date start, QuorvelKit::Date end) {
    QuorvelKit::RawEvent e;
    e.uid = uid;
    e.title = title;
    e.start = start;
    e.end = end;
    e.color = QuorvelKit::Rgb::fromHex(0x0A84FF);
    return e;
}

// One tool in the open panel with data in its stores, opened with the hot
// key on the shown screen, everything in a folder of its own.
class PanelBench {
public:
    // Which face a tool of two shows: the teleprompter's stage, or its
    // script in the editor.
    enum class Face { usual, scriptEditor };

    PanelBench(ToolID tool, SteppedFrames& frames, Face face = Face::usual)
        : tool_(tool), face_(face), frames_(frames) {
        clock_ = std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'773'999'000));
        Clock::install(clock_);
        QApplication::clipboard()->clear();
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls_, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls_, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls_, "open");
        SettingsRoute::setOpener([this](SettingsTab tab, const QString&) { settingsOpened_ << int(tab); });
        own_.settings.setOpenMode(QuorvelKit::OpenMode::click);
        own_.settings.setPanelSize(QuorvelKit::PanelSize::small);
        auto platform = std::make_unique<WindowedPlatform>();
        platform_ = platform.get();
        controller_ = std::make_unique<NotchController>(
            std::move(platform), NotchController::Stores{own_.settings, live_, tools_, ears_});
        OpenPanel::install();
        install(tool);
        controller_->start();
        controller_->state().setTool(tool);
        // The hot key: the panel opens with the keyboard in use.
        controller_->toggle();
        window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window()));
        settle();
    }
    ~PanelBench() {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        controller_->setOpen(false);
        settle();
        controller_.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        SettingsRoute::setOpener({});
        Clock::install(nullptr);
    }

    QWidget* window() const { return platform_->window(); }
    OpenPanel* panel() const {
        for (OpenPanel* p : window()->findChildren<OpenPanel*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    QWidget* toolView() const { return panel() ? panel()->toolArea()->current() : nullptr; }
    NotchState& state() { return controller_->state(); }
    QWidget* focus() const { return window()->focusWidget(); }
    UserDefaults& defaults() { return own_.defaults; }
    const QString folder() const { return own_.dir.path(); }

    // Every file the stores wrote, with what it holds, the settings file
    // aside.
    QStringList storedFiles() const {
        QDirIterator files(own_.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList stored;
        while (files.hasNext()) {
            const QString path = files.next();
            const QString name = QDir(own_.dir.path()).relativeFilePath(path);
            if (name == QStringLiteral("defaults.json")) continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) stored << name + QStringLiteral(": ") + QString::fromUtf8(f.read(1 << 16));
        }
        // Items get new random ids in each bench.
        static const QRegularExpression uuid(
            QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
        for (QString& line : stored)
            line.replace(uuid, QStringLiteral("ID"));
        stored.sort();
        return stored;
    }

    // Frames until every spring and entrance rests, and the work the stores
    // do on threads of their own is in.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            for (const auto& wait : waits_)
                wait();
            QApplication::processEvents();
            frames_.run(0.5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    // The controls of the tool the test hook lists (a name or description)
    // that the pointer acts on, in the window's tree order.
    QList<QWidget*> targets() const { return TestHook::pointerTargets(toolView()); }

    // What the user can tell apart after an action: what every window
    // shows, the tool and panel state, the stored settings and files, what
    // went to the clipboard, the desktop and the settings window.
    QStringList signature() const {
        QStringList out = TestHook::visibleTexts();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
                for (QAction* a : menu->actions())
                    out << QStringLiteral("menu: ") + a->text();
        out << QStringLiteral("tool %1 open %2 pinned %3")
                   .arg(QString::fromLatin1(QuorvelKit::raw(controller_->state().tool()).data()))
                   .arg(controller_->state().open())
                   .arg(controller_->state().pinned());
        out += storedFiles();
        QFile settingsFile(QDir(own_.dir.path()).filePath(QStringLiteral("defaults.json")));
        if (settingsFile.open(QIODevice::ReadOnly)) out << QString::fromUtf8(settingsFile.readAll());
        out << QStringLiteral("clipboard: ") + QApplication::clipboard()->text();
        if (clips_) out << QStringLiteral("copied: ") + board_.now.text.value_or(QString());
        out << QStringLiteral("opened: ") + urls_.urls.join(QLatin1Char(' '));
        out << QStringLiteral("settings: ") +
                   [&] {
                       QStringList tabs;
                       for (int t : settingsOpened_)
                           tabs << QString::number(t);
                       return tabs.join(QLatin1Char(' '));
                   }();
        out << QStringLiteral("players: ") + players_.sent.join(QLatin1Char(' '));
        // Each bench has a folder, a server port and item ids of its own.
        static const QRegularExpression uuid(
            QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
        for (QString& line : out) {
            line.replace(server_.baseUrl(), QStringLiteral("SERVER"));
            line.replace(own_.dir.path(), QStringLiteral("FOLDER"));
            line.replace(uuid, QStringLiteral("ID"));
        }
        return out;
    }

private:
    void install(ToolID tool) {
        UserDefaults& d = own_.defaults;
        const QDir dir(own_.dir.path());
        switch (tool) {
        case ToolID::home:
            // Home's cards come from the tools docked beside it.
            own_.settings.setHomeWidgets({QuorvelKit::HomeWidget::system, QuorvelKit::HomeWidget::weather,
                                          QuorvelKit::HomeWidget::timer, QuorvelKit::HomeWidget::todos});
            tools_.add(homeModule(own_.settings, *controller_, tools_));
            installSystem();
            installWeather();
            installTimers();
            installTodos();
            break;
        case ToolID::aiUsage: {
            QDir().mkpath(dir.filePath(QStringLiteral("home/.claude")));
            QDir().mkpath(dir.filePath(QStringLiteral("support/claude")));
            QFile limits(dir.filePath(QStringLiteral("support/claude/limits.json")));
            if (limits.open(QIODevice::WriteOnly))
                limits.write(R"({"rate_limits":{"five_hour":{"used_percentage":64},"seven_day":{"used_percentage":20}}})");
            limits.close();
            AIUsageStore::Places places;
            places.home = dir.filePath(QStringLiteral("home")).toStdString();
            places.support = dir.filePath(QStringLiteral("support")).toStdString();
            places.calendar = [] { return QuorvelKit::Calendar("UTC"); };
            usage_ = std::make_unique<AIUsageStore>(places);
            waits_.push_back([this] { usage_->waitForBackgroundWork(); });
            tools_.add(aiUsageModule(*usage_, d));
            break;
        }
        case ToolID::clipboard:
            clips_ = std::make_unique<ClipboardStore>(board_, ClipboardApps{}, live_,
                                                      dir.filePath(QStringLiteral("clipboard.json")));
            clips_->start();
            // The history is written a moment after each change.
            waits_.push_back([this] { clips_->flushSave(); });
            for (const char* text : {"https://example.org/notes/spring", "Meet at the north entrance at ten.",
                                     "4021 7781 0032"}) {
                board_.copyText(QString::fromUtf8(text));
                clock_->advance(1);
            }
            tools_.add(clipboardModule(*clips_));
            break;
        case ToolID::shelf:
            shelf_ = std::make_unique<ShelfStore>(dir.filePath(QStringLiteral("Shelf")), d, live_);
            thumbnails_ = std::make_unique<ShelfThumbnails>();
            waits_.push_back([this] {
                shelf_->waitUntilIdle();
                thumbnails_->waitUntilIdle();
            });
            shelf_->addData({{QStringLiteral("Shopping list.txt"), QByteArray("Bread, apples, coffee")},
                             {QStringLiteral("Plan.md"), QByteArray("# Plan")}});
            shelf_->waitUntilIdle();
            tools_.add(shelfModule(*shelf_, *thumbnails_));
            break;
        case ToolID::todos:
            installTodos();
            break;
        case ToolID::quickNote:
            note_ = std::make_unique<QuickNoteFile>(dir.filePath(QStringLiteral("note.txt")));
            note_->write(QStringLiteral("Ideas for the weekend:\n- a walk by the river"));
            tools_.add(notesModule(*note_, d, live_));
            break;
        case ToolID::timers:
            installTimers();
            break;
        case ToolID::calendar:
        case ToolID::reminders: {
            using QuorvelTest::utcTime;
            auto service = std::make_shared<Testing::FakeCalendarService>();
            service->rawEvents = {
                calendarEvent("standup", "Team standup", utcTime(2026, 3, 20, 10), utcTime(2026, 3, 20, 10, 30)),
                calendarEvent("review", "Design review", utcTime(2026, 3, 20, 15), utcTime(2026, 3, 20, 16)),
            };
            QuorvelKit::RawReminder task;
            task.uid = "plants";
            task.title = "Water the plants";
            task.due = utcTime(2026, 3, 20, 18);
            task.list = "Home";
            service->tasks = {task};
            events_ = std::make_unique<PortedEventStore>(service, d);
            events_->requestCalendarAccess();
            events_->requestRemindersAccess();
            events_->waitForIdle();
            waits_.push_back([this] { events_->waitForIdle(); });
            if (tool == ToolID::calendar)
                tools_.add(calendarModule(*events_));
            else
                tools_.add(remindersModule(*events_, live_));
            break;
        }
        case ToolID::converter:
            tools_.add(converterModule(d, live_));
            break;
        case ToolID::emoji:
            tools_.add(emojiModule(d, live_, []() -> const QuorvelKit::EmojiCatalogue& { return emojiCatalogue(); }));
            break;
        case ToolID::teleprompter:
            prompter_ = std::make_unique<TeleprompterStore>(d, *clock_);
            prompter_->setScript(QStringLiteral("Good morning, everyone. Today we look at the spring release."));
            // Presented and paused: the stage, the face with the script.
            prompter_->play();
            prompter_->pause();
            if (face_ == Face::scriptEditor) prompter_->editScript();
            tools_.add(teleprompterModule(*prompter_));
            break;
        case ToolID::system:
            installSystem();
            break;
        case ToolID::weather:
            installWeather();
            break;
        case ToolID::stocks:
            server_.route("GET", "/v8/finance/chart/AAPL",
                          QuorvelTest::HttpReply::fixture(QStringLiteral("stocks/aapl-chart.json")));
            server_.setFallback(
                [](const QuorvelTest::HttpRequest&) { return QuorvelTest::HttpReply::withStatus(404, "{}"); });
            d.set(StocksStore::baseUrlKey, server_.baseUrl());
            d.set(StocksStore::symbolsKey, QStringLiteral("AAPL,MSFT"));
            stocks_ = std::make_unique<StocksStore>(d);
            tools_.add(stocksModule(*stocks_));
            waits_.push_back([this] {
                (void)QTest::qWaitFor([this] { return stocks_->quotes().size() + stocks_->failed().size() >= 2; },
                                      5000);
            });
            break;
        case ToolID::shortcuts: {
            const std::string folder = dir.filePath(QStringLiteral("Shortcuts")).toStdString();
            ::mkdir(folder.c_str(), 0700);
            for (const char* name : {"Backup photos", "Clean downloads", "Say hello"}) {
                const std::string path = folder + "/" + name;
                QFile script(QString::fromStdString(path));
                if (script.open(QIODevice::WriteOnly)) script.write("#!/bin/sh\nexit 0\n");
                script.close();
                ::chmod(path.c_str(), 0700);
            }
            shortcuts_ = std::make_unique<ShortcutsModel>(ShortcutRunner(folder), d, *clock_, live_,
                                                          [](std::function<void()> work) { work(); });
            tools_.add(shortcutsModule(*shortcuts_));
            break;
        }
        case ToolID::sales: {
            SalesModel::Services s;
            s.readKey = [](QuorvelKit::SalesProvider p) {
                return p == QuorvelKit::SalesProvider::stripe ? std::optional<QString>(QStringLiteral("rk_test"))
                                                              : std::nullopt;
            };
            s.stripeSales = [this](QString, QuorvelKit::Date,
                                   CancelFlag) -> QCoro::Task<std::vector<QuorvelKit::SalesEntry>> {
                co_return SalesToolData::sales(clock_->now());
            };
            s.dodoPayments = [](QString, QuorvelKit::Date,
                                CancelFlag) -> QCoro::Task<std::vector<QuorvelKit::SalesEntry>> { co_return {}; };
            s.dodoList = [](QString, QuorvelKit::Date,
                            CancelFlag) -> QCoro::Task<std::vector<QuorvelKit::SalesIssue>> { co_return {}; };
            s.subscriptions = [](QuorvelKit::SalesProvider, QString,
                                 CancelFlag) -> QCoro::Task<std::vector<QuorvelKit::SubscriptionRecord>> {
                co_return std::vector<QuorvelKit::SubscriptionRecord>{};
            };
            s.removeKey = [](QuorvelKit::SalesProvider) { return true; };
            s.forget = [](QuorvelKit::SalesProvider) {};
            sales_ = std::make_unique<SalesModel>(d, permissions_, std::move(s));
            sales_->reloadConnected();
            QCoro::waitFor(sales_->refresh());
            ticker_ = std::make_unique<SalesTicker>(*sales_, d);
            VisitorsModel::Services v;
            v.refreshToken = []() -> std::optional<QString> { return std::nullopt; };
            v.visitorCounts = [](QString, QuorvelKit::Date)
                -> QCoro::Task<std::map<QuorvelKit::VisitorPeriod, std::int64_t>> { co_return {}; };
            v.searchStats = [](QString, QuorvelKit::Date)
                -> QCoro::Task<std::map<QuorvelKit::VisitorPeriod, QuorvelKit::SearchStats>> { co_return {}; };
            v.disconnect = []() -> QCoro::Task<bool> { co_return true; };
            visitors_ = std::make_unique<VisitorsModel>(d, std::move(v));
            google_ = std::make_unique<GoogleSignIn>(tokens_);
            google_->openUrl = [this](const QUrl& url) { urls_.open(url); };
            tools_.add(revenueModule(
                *sales_, *ticker_, [this]() -> VisitorsModel& { return *visitors_; }, *google_, d, urlIntake_,
                [this] { settingsOpened_ << -1; }));
            break;
        }
        case ToolID::ask:
            model_.probeResult = {QuorvelKit::AskAvailability::available, QStringLiteral("tiny")};
            tools_.add(askModule(model_, live_));
            break;
        case ToolID::mirror:
            tools_.add(mirrorModule(d, [] { return std::make_unique<BenchCamera>(); }));
            break;
        case ToolID::nowPlaying: {
            QuorvelKit::MprisPlayerState s;
            s.busName = "org.mpris.MediaPlayer2.bench";
            s.playbackStatus = "Paused";
            s.metadata["xesam:title"] = std::string("Night Drive");
            s.metadata["xesam:artist"] = std::vector<std::string>{"The Examples"};
            s.metadata["xesam:album"] = std::string("Roads");
            s.metadata["mpris:length"] = std::int64_t(200'000'000);
            s.metadata["mpris:trackid"] = std::string("/t/1");
            s.positionMicros = 72'000'000;
            s.canControl = s.canSeek = true;
            players_.states = {s};
            server_.route("GET", "/api/get",
                          QuorvelTest::HttpReply::json(
                              R"({"syncedLyrics":"[00:58.00]The streetlights hum a tune\n[01:10.00]Out where the city ends"})"));
            d.set(QString::fromLatin1(LyricsService::kBaseUrlKey), server_.baseUrl());
            playing_ = std::make_unique<NowPlayingService>(players_, live_, d, network_);
            lyrics_ = std::make_unique<LyricsService>(d, network_, [this] { return playing_->track(); });
            tools_.add(nowPlayingModule(*playing_, *lyrics_));
            // The lyrics come from the server in their own time.
            waits_.push_back([this] {
                (void)QTest::qWaitFor([this] { return lyrics_->state() != LyricsService::State::loading; }, 5000);
            });
            break;
        }
        }
    }
    void installTodos() {
        todos_ = std::make_unique<TodoStore>(QDir(own_.dir.path()).filePath(QStringLiteral("todos.json")), &live_);
        todos_->add(QStringLiteral("Send the invoice to Marta"));
        todos_->add(QStringLiteral("Water the plants"));
        tools_.add(todosModule(*todos_));
    }
    void installTimers() {
        timers_ = std::make_unique<TimersStore>(live_);
        tools_.add(timersModule(*timers_, live_));
    }
    void installSystem() {
        monitor_ = std::make_unique<SystemMonitor>(QuorvelTest::busyLaptop(true));
        keep_ = std::make_unique<KeepAwake>(inhibitor_, [](const QString&) {});
        waits_.push_back([this] { monitor_->waitForSamples(); });
        tools_.add(systemModule(*monitor_, *keep_, 8));
    }
    void installWeather() {
        server_.route("GET", "/weatherapi/locationforecast/2.0/compact",
                      QuorvelTest::HttpReply::fixture(QStringLiteral("weather/oslo-compact.json")));
        own_.defaults.set(WeatherStore::baseUrlKey, server_.baseUrl());
        own_.defaults.set(WeatherStore::placeKey, QJsonObject{{"name", "Oslo"}, {"lat", 59.91}, {"lon", 10.74}});
        weather_ = std::make_unique<WeatherStore>(own_.defaults, cities_);
        tools_.add(weatherModule(*weather_));
        waits_.push_back(
            [this] { (void)QTest::qWaitFor([this] { return weather_->report().has_value(); }, 5000); });
    }

    ToolID tool_;
    Face face_;
    SteppedFrames& frames_;
    std::shared_ptr<VirtualClock> clock_;
    OpenedUrls urls_;
    QList<int> settingsOpened_;
    TestAppSettings own_;
    LiveStatus live_;
    ToolRegistry tools_;
    ClosedEarFeeds ears_;
    std::vector<std::function<void()>> waits_;
    QuorvelTest::LocalHttpServer server_;
    QNetworkAccessManager network_;
    // The stores of the tools, made for the tool under test; the notch
    // that shows them goes first.
    FakeClipboard board_;
    QuorvelTest::HeldInhibitor inhibitor_;
    QuorvelTest::NoCities cities_;
    Testing::FakePlayers players_;
    FakeLanguageModel model_;
    SalesPermissions permissions_;
    GoogleAPI::TokenCache tokens_;
    UrlIntake urlIntake_;
    std::unique_ptr<AIUsageStore> usage_;
    std::unique_ptr<ClipboardStore> clips_;
    std::unique_ptr<ShelfStore> shelf_;
    std::unique_ptr<ShelfThumbnails> thumbnails_;
    std::unique_ptr<TodoStore> todos_;
    std::unique_ptr<QuickNoteFile> note_;
    std::unique_ptr<TimersStore> timers_;
    std::unique_ptr<PortedEventStore> events_;
    std::unique_ptr<TeleprompterStore> prompter_;
    std::unique_ptr<SystemMonitor> monitor_;
    std::unique_ptr<KeepAwake> keep_;
    std::unique_ptr<WeatherStore> weather_;
    std::unique_ptr<StocksStore> stocks_;
    std::unique_ptr<ShortcutsModel> shortcuts_;
    std::unique_ptr<SalesModel> sales_;
    std::unique_ptr<SalesTicker> ticker_;
    std::unique_ptr<VisitorsModel> visitors_;
    std::unique_ptr<GoogleSignIn> google_;
    std::unique_ptr<NowPlayingService> playing_;
    std::unique_ptr<LyricsService> lyrics_;
    WindowedPlatform* platform_ = nullptr;
    std::unique_ptr<NotchController> controller_;
};

QString describe(const QWidget* w) {
    if (!w) return QStringLiteral("nothing");
    QString text = w->accessibleName();
    if (text.isEmpty()) {
        // An unnamed widget: its class and where it sits.
        text = QString::fromLatin1(typeid(*w).name());
        if (const QWidget* p = w->parentWidget())
            text += QStringLiteral(" in ") + (p->accessibleName().isEmpty() ? QString::fromLatin1(typeid(*p).name())
                                                                            : p->accessibleName());
    }
    if (!w->objectName().isEmpty()) text += QStringLiteral(" (%1)").arg(w->objectName());
    return text;
}

// Whether the keyboard on `focus` is on `target`: the target itself, the
// widget it hands its focus to (a field's editor), or inside it.
bool reaches(const QWidget* focus, const QWidget* target) {
    if (!focus) return false;
    if (focus == target || target->isAncestorOf(focus)) return true;
    for (const QWidget* w = target; w; w = w->focusProxy())
        if (w == focus) return true;
    return false;
}

// The n-th control named `name` among `list`.
QWidget* nth(const QList<QWidget*>& list, const QString& name, int n) {
    for (QWidget* w : list)
        if (w->accessibleName() == name && n-- == 0) return w;
    return nullptr;
}

// Controls whose keyboard is not Space: text is typed into a field, a row
// of choices and a grid move by arrows, a bar seeks by arrows. Their click
// is Tab (the keyboard is in them) or an arrow, tested with their views.
bool keyedOtherwise(const QWidget* w) {
    for (const QWidget* f = w; f; f = f->focusProxy())
        if (qobject_cast<const QLineEdit*>(f) || qobject_cast<const QTextEdit*>(f) ||
            qobject_cast<const QPlainTextEdit*>(f))
            return true;
    if (dynamic_cast<const ChipPicker*>(w) || qobject_cast<const QAbstractSlider*>(w)) return true;
    return w->property("quorvelArrowKeys").toBool();
}

} // namespace panel_keyboard_test

using namespace panel_keyboard_test;

class PanelKeyboardTest : public MotionFixture, public ::testing::WithParamInterface<ToolID> {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // A steady caret, so a picture of a field shows what the ring adds.
        QApplication::setCursorFlashTime(0);
    }
    void TearDown() override {
        QApplication::setCursorFlashTime(1000);
        MotionFixture::TearDown();
    }
};

void PrintTo(ToolID tool, std::ostream* out) {
    *out << QuorvelKit::raw(tool);
}

// From the dock, Tab goes through every control of the tool that the
// pointer can use, once each, each wearing the ring, then through the
// header and back to the dock; Shift+Tab takes the same way back. Space
// (Return too) on each then does what a click on it does.
void walkEveryTarget(ToolID tool, PanelBench::Face face, SteppedFrames& frames) {
    QStringList names;
    {
        PanelBench bench(tool, frames, face);
        OpenPanel* panel = bench.panel();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(bench.toolView(), nullptr);
        const QList<QWidget*> targets = bench.targets();
        ASSERT_FALSE(targets.isEmpty()) << "the tool lists no pointer target";
        for (QWidget* t : targets)
            names << t->accessibleName();
        QWidget* dockStop = panel->dock()->tabStop();
        if (QWidget* text = Keyboard::openingFocus(bench.toolView())) {
            // A note opened from the keyboard is typed into at once; the walk
            // starts on the dock all the same.
            EXPECT_EQ(bench.focus(), text);
            dockStop->setFocus(Qt::BacktabFocusReason);
        }
        ASSERT_EQ(bench.focus(), dockStop) << "opened from the keyboard, the keyboard is on the dock";

        // Forward.
        QList<QWidget*> walk;
        QStringList unringed;
        for (int i = 0; i < 200; ++i) {
            UserInput::key(bench.window(), Qt::Key_Tab);
            QWidget* f = bench.focus();
            ASSERT_NE(f, nullptr) << "the keyboard went nowhere after " << walk.size() << " stops";
            if (panel->dock()->isAncestorOf(f)) break;
            walk << f;
            // The ring: what the window shows with the keyboard in use against
            // the same with the rings hidden. A widget the window's picture
            // leaves out (one under a graphics effect) is drawn alone on the
            // panel's black, and a ring a field or a row draws around the
            // widget that has the keyboard shows in one of its holders.
            const auto differs = [&](const std::function<QImage()>& picture) {
                const QImage shown = picture();
                FocusVisible::setOn(false);
                const QImage bare = picture();
                FocusVisible::setOn(true);
                return QuorvelTest::largestChannelDifference(shown, bare) >= 40;
            };
            const QRect area =
                QRect(f->mapTo(bench.window(), QPoint(0, 0)), f->size()).adjusted(-6, -6, 6, 6) &
                bench.window()->rect();
            bool ringed = differs([&] { return bench.window()->grab(area).toImage(); });
            for (QWidget* w = f; w && !ringed; w = w == bench.toolView() ? nullptr : w->parentWidget())
                ringed = differs([w] { return Testing::renderWidget(*w); });
            if (!ringed) unringed << describe(f);
        }
        EXPECT_EQ(bench.focus(), dockStop) << "Tab came back to the dock";
        EXPECT_TRUE(unringed.isEmpty()) << "no ring on: " << unringed.join(", ").toStdString();
        ASSERT_GE(walk.size(), 3);
        const QList<QWidget*> header{panel->header()->pinButton(), panel->header()->settingsButton(),
                                     panel->header()->closeButton()};
        EXPECT_EQ(walk.mid(walk.size() - 3), header) << "the header's buttons come last";
        const QList<QWidget*> inTool = walk.mid(0, walk.size() - 3);
        for (QWidget* f : inTool)
            EXPECT_TRUE(bench.toolView()->isAncestorOf(f)) << describe(f).toStdString() << " is not in the tool";
        QStringList missed, twice;
        for (QWidget* t : targets) {
            const auto times = std::count_if(inTool.begin(), inTool.end(), [t](QWidget* f) { return reaches(f, t); });
            if (times == 0) missed << describe(t);
            if (times > 1) twice << describe(t);
        }
        EXPECT_TRUE(missed.isEmpty()) << "Tab never reaches: " << missed.join(", ").toStdString();
        EXPECT_TRUE(twice.isEmpty()) << "Tab stops twice at: " << twice.join(", ").toStdString();

        // Back.
        QList<QWidget*> back;
        for (int i = 0; i < walk.size() + 1; ++i) {
            UserInput::key(bench.window(), Qt::Key_Tab, Qt::ShiftModifier);
            if (panel->dock()->isAncestorOf(bench.focus())) break;
            back.prepend(bench.focus());
        }
        EXPECT_EQ(back, walk) << "Shift+Tab walks the same way back";
    }

    // Space on each control does what a click on it does, each from a fresh
    // panel with the same data.
    QHash<QString, int> seen;
    for (const QString& name : names) {
        const int n = seen[name]++;
        QStringList byKey, byClick;
        bool skipped = false;
        {
            PanelBench bench(tool, frames, face);
            QWidget* target = nth(bench.targets(), name, n);
            ASSERT_NE(target, nullptr) << name.toStdString();
            if (keyedOtherwise(target)) {
                skipped = true;
            } else {
                for (int i = 0; i < 200 && !reaches(bench.focus(), target); ++i)
                    UserInput::key(bench.window(), Qt::Key_Tab);
                ASSERT_TRUE(reaches(bench.focus(), target)) << name.toStdString();
                UserInput::key(bench.window(), Qt::Key_Space);
                bench.settle();
                byKey = bench.signature();
            }
        }
        if (skipped) continue;
        {
            PanelBench bench(tool, frames, face);
            QWidget* target = nth(bench.targets(), name, n);
            ASSERT_NE(target, nullptr) << name.toStdString();
            UserInput::click(target);
            UserInput::leaveWindow(bench.window());
            bench.settle();
            byClick = bench.signature();
        }
        if (byKey != byClick) {
            QStringList onlyKey, onlyClick;
            for (const QString& line : byKey)
                if (!byClick.contains(line)) onlyKey << line;
            for (const QString& line : byClick)
                if (!byKey.contains(line)) onlyClick << line;
            ADD_FAILURE() << "Space on \"" << name.toStdString() << "\" does not do what a click does:\n  Space: "
                          << onlyKey.join(QStringLiteral("\n         ")).toStdString()
                          << "\n  click: " << onlyClick.join(QStringLiteral("\n         ")).toStdString();
        }
    }
}

TEST_P(PanelKeyboardTest, EveryPointerTargetIsReachedRingedAndPressedByTheKeys) {
    walkEveryTarget(GetParam(), PanelBench::Face::usual, *frames_);
}

// A switch to a tool by Space on its dock button leaves the keyboard on the
// dock, and the keys a user walking the dock presses next type nothing into
// a stored text.
TEST_P(PanelKeyboardTest, ASwitchFromTheDockLeavesTheKeyboardThere) {
    const ToolID tool = GetParam();
    PanelBench bench(tool, *frames_);
    bench.state().setTool(ToolID::home);
    bench.settle();
    Dock* dock = bench.panel()->dock();
    dock->tabStop()->setFocus(Qt::OtherFocusReason);
    const auto& order = dock->tools();
    const auto at = std::find(order.begin(), order.end(), tool) - order.begin();
    ASSERT_LT(at, qsizetype(order.size()));
    // What the tools store, but the settings file (the last tool is kept
    // there), and the script the teleprompter keeps in it.
    const auto storedTexts = [&] {
        QStringList out = bench.storedFiles();
        out << bench.defaults()
                   .stringValue(QString::fromLatin1(TeleprompterStore::kScriptKey))
                   .value_or(QStringLiteral("(none)"));
        return out;
    };
    const QStringList before = storedTexts();
    UserInput::key(bench.window(), Qt::Key_Home);
    for (qsizetype i = 0; i < at; ++i)
        UserInput::key(bench.window(), Qt::Key_Right);
    UserInput::key(bench.window(), Qt::Key_Space);
    bench.settle();
    EXPECT_EQ(bench.state().tool(), tool);
    EXPECT_EQ(dock->focusedButton(), dock->iconFor(tool)) << "the keyboard stays on the dock";
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Tab, Qt::Key_Space}) {
        // Space again on the shown tool's button, then Tab into the tool and
        // Shift+Tab back: nothing typed anywhere.
        UserInput::key(bench.window(), key, key == Qt::Key_Tab ? Qt::NoModifier : Qt::NoModifier);
        if (key == Qt::Key_Tab) UserInput::key(bench.window(), Qt::Key_Tab, Qt::ShiftModifier);
    }
    bench.settle();
    EXPECT_EQ(dock->focusedButton(), dock->iconFor(tool));
    EXPECT_EQ(storedTexts(), before);
}

// The nineteen tools the dock offers.
INSTANTIATE_TEST_SUITE_P(EveryTool, PanelKeyboardTest,
                         ::testing::ValuesIn(std::vector<ToolID>(QuorvelKit::kOfferedTools.begin(),
                                                                 QuorvelKit::kOfferedTools.end())),
                         [](const ::testing::TestParamInfo<ToolID>& info) {
                             return std::string(QuorvelKit::raw(info.param));
                         });


class PanelKeyboardAfterActions : public MotionFixture {};

namespace panel_keyboard_test {
QWidget* visibleNamed(QWidget* root, const QString& name) {
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisible() && w->accessibleName() == name) return w;
    return nullptr;
}
} // namespace panel_keyboard_test

// A ticker removed from the keyboard hands the keyboard to the next
// ticker's remove button, the last one to the one before and then to the
// editing row: never to the header, where the next Space would pin the
// panel.
TEST_F(PanelKeyboardAfterActions, RemovingATickerByKeyboardMovesToTheNextRemoveButton) {
    PanelBench bench(ToolID::stocks, *frames_);
    QWidget* edit = visibleNamed(bench.toolView(), QStringLiteral("Edit tickers"));
    ASSERT_NE(edit, nullptr);
    for (int i = 0; i < 20 && bench.focus() != edit; ++i)
        UserInput::key(bench.window(), Qt::Key_Tab);
    ASSERT_EQ(bench.focus(), edit);
    UserInput::key(bench.window(), Qt::Key_Space);
    bench.settle();
    QWidget* removeFirst = visibleNamed(bench.toolView(), QStringLiteral("Remove AAPL"));
    ASSERT_NE(removeFirst, nullptr) << "editing shows the remove buttons";
    for (int i = 0; i < 20 && bench.focus() != removeFirst; ++i)
        UserInput::key(bench.window(), Qt::Key_Tab);
    ASSERT_EQ(bench.focus(), removeFirst);

    UserInput::key(bench.window(), Qt::Key_Space);
    bench.settle();
    ASSERT_NE(bench.focus(), nullptr);
    EXPECT_EQ(bench.focus()->accessibleName(), QStringLiteral("Remove MSFT")) << "the next remove button";
    UserInput::key(bench.window(), Qt::Key_Space);
    bench.settle();
    ASSERT_NE(bench.focus(), nullptr);
    EXPECT_TRUE(bench.toolView()->isAncestorOf(bench.focus()))
        << "the keyboard stays in the tool, on " << describe(bench.focus()).toStdString();
    EXPECT_FALSE(bench.state().pinned());
    UserInput::key(bench.window(), Qt::Key_Space);
    bench.settle();
    EXPECT_FALSE(bench.state().pinned()) << "Space never reached the pin";
}

// Space plays and pauses whenever the teleprompter's stage shows: after a
// switch to it from the dock (the keyboard stays on the dock's button) and
// after the hot key opened the panel on it.
TEST_F(PanelKeyboardAfterActions, SpacePlaysTheStageAfterASwitchAndAfterTheHotKey) {
    {
        PanelBench bench(ToolID::teleprompter, *frames_);
        // The hot key opened the panel on the stage: the keyboard is on the
        // dock.
        ASSERT_EQ(bench.focus(), bench.panel()->dock()->tabStop());
        QWidget* play = visibleNamed(bench.toolView(), QStringLiteral("Play"));
        ASSERT_NE(play, nullptr);
        UserInput::key(bench.window(), Qt::Key_Space);
        bench.settle();
        EXPECT_NE(visibleNamed(bench.toolView(), QStringLiteral("Pause")), nullptr) << "Space plays";
        UserInput::key(bench.window(), Qt::Key_Space);
        bench.settle();
        EXPECT_NE(visibleNamed(bench.toolView(), QStringLiteral("Play")), nullptr) << "and pauses";
    }
    {
        PanelBench bench(ToolID::teleprompter, *frames_);
        bench.state().setTool(ToolID::home);
        bench.settle();
        Dock* dock = bench.panel()->dock();
        dock->tabStop()->setFocus(Qt::OtherFocusReason);
        const auto& order = dock->tools();
        const auto at = std::find(order.begin(), order.end(), ToolID::teleprompter) - order.begin();
        UserInput::key(bench.window(), Qt::Key_Home);
        for (qsizetype i = 0; i < at; ++i)
            UserInput::key(bench.window(), Qt::Key_Right);
        UserInput::key(bench.window(), Qt::Key_Space);
        bench.settle();
        ASSERT_EQ(bench.state().tool(), ToolID::teleprompter);
        ASSERT_EQ(dock->focusedButton(), dock->iconFor(ToolID::teleprompter));
        UserInput::key(bench.window(), Qt::Key_Space);
        bench.settle();
        EXPECT_NE(visibleNamed(bench.toolView(), QStringLiteral("Pause")), nullptr)
            << "Space after the switch plays rather than pressing the dock's button again";
        // Another tool's button still switches on Space.
        UserInput::key(bench.window(), Qt::Key_Left);
        UserInput::key(bench.window(), Qt::Key_Space);
        bench.settle();
        EXPECT_NE(bench.state().tool(), ToolID::teleprompter);
    }
}

// Cards of figures say their figures to a screen reader: Home's System and
// Weather cards, and the System tool's Network card.
TEST_F(PanelKeyboardAfterActions, CardsOfFiguresCarryTheirValues) {
    {
        PanelBench bench(ToolID::home, *frames_);
        QWidget* system = visibleNamed(bench.toolView(), QStringLiteral("System"));
        QWidget* weather = visibleNamed(bench.toolView(), QStringLiteral("Weather"));
        ASSERT_TRUE(system && weather);
        EXPECT_TRUE(system->accessibleDescription().startsWith(QStringLiteral("CPU ")))
            << system->accessibleDescription().toStdString();
        EXPECT_TRUE(system->accessibleDescription().contains(QStringLiteral(", RAM ")));
        EXPECT_TRUE(weather->accessibleDescription().contains(QStringLiteral("\u00B0")))
            << weather->accessibleDescription().toStdString();
    }
    {
        PanelBench bench(ToolID::system, *frames_);
        QWidget* network = visibleNamed(bench.toolView(), QStringLiteral("Network"));
        ASSERT_NE(network, nullptr);
        EXPECT_TRUE(network->accessibleDescription().startsWith(QStringLiteral("Down ")))
            << network->accessibleDescription().toStdString();
        EXPECT_TRUE(network->accessibleDescription().contains(QStringLiteral("/s, up ")));
    }
}

// The teleprompter's other face, its script in the editor, is walked as
// every tool is.
TEST_F(PanelKeyboardAfterActions, TheScriptEditorIsWalkedAsEveryTool) {
    walkEveryTarget(ToolID::teleprompter, PanelBench::Face::scriptEditor, *frames_);
}

namespace panel_keyboard_test {
// Tab from where the keyboard is until it is on a widget `found` accepts;
// that widget, or none within `limit` Tabs.
template <typename Found> QWidget* tabUntil(PanelBench& bench, Found found, int limit = 60) {
    for (int i = 0; i < limit; ++i) {
        if (QWidget* f = bench.focus(); f && found(f)) return f;
        UserInput::key(bench.window(), Qt::Key_Tab);
    }
    QWidget* f = bench.focus();
    return f && found(f) ? f : nullptr;
}
} // namespace panel_keyboard_test

// The heat grid's day figures, which the pointer reads by hovering a day,
// are read from the keyboard: Tab onto the card picks today, the arrows
// walk the days, and the header shows each day's figures as the hover
// does (the same picture), and says them to a screen reader.
TEST_F(PanelKeyboardAfterActions, TheHeatGridsDaysAreReadFromTheKeyboard) {
    PanelBench bench(ToolID::aiUsage, *frames_);
    AIUsageConsistencyCard* card = nullptr;
    // The card declares no meta-object of its own: found by its C++ type.
    for (QWidget* w : bench.toolView()->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<AIUsageConsistencyCard*>(w); c && c->isVisible()) card = c;
    ASSERT_NE(card, nullptr);
    const QuorvelKit::HeatLayout grid = card->layout();
    const int today = grid.count - 1;
    ASSERT_GE(today - 8, grid.first) << "the grid draws more than a week";
    // The header strip, inside the ring's reach.
    const auto header = [&] {
        const QRect strip(10, 4, card->width() - 20, int(card->gridArea().top()) - 6);
        return Testing::renderWidget(*card).copy(strip);
    };
    const auto hoverDay = [&](int index) {
        const QuorvelKit::Rect cell = grid.cellRect(index);
        const QPointF centre =
            card->gridArea().topLeft() + QPointF(cell.x + cell.width / 2, cell.y + cell.height / 2);
        UserInput::hover(card, centre.toPoint());
        bench.settle();
        const std::pair<QString, QImage> shown{card->hoverText(), header()};
        UserInput::leaveWindow(bench.window());
        bench.settle();
        return shown;
    };
    const auto byPointerToday = hoverDay(today);
    const auto byPointerWeekBefore = hoverDay(today - 7);
    const auto byPointerDayBefore = hoverDay(today - 8);
    ASSERT_FALSE(byPointerToday.first.isEmpty());
    ASSERT_EQ(card->hoverText(), QString()) << "the legend again once the pointer left";
    const QString summary = card->accessibleDescription();

    ASSERT_EQ(tabUntil(bench, [&](QWidget* f) { return f == card; }), card) << "Tab never reached the grid";
    bench.settle();
    EXPECT_EQ(card->hoverText(), byPointerToday.first) << "the keyboard starts on today";
    EXPECT_EQ(card->accessibleDescription(), byPointerToday.first);
    EXPECT_EQ(QuorvelTest::largestChannelDifference(header(), byPointerToday.second), 0);

    const std::vector<std::pair<Qt::Key, std::pair<QString, QImage>>> steps{
        {Qt::Key_Left, byPointerWeekBefore}, {Qt::Key_Up, byPointerDayBefore}, {Qt::Key_Down, byPointerWeekBefore}};
    for (const auto& [key, expected] : steps) {
        UserInput::key(bench.window(), key);
        bench.settle();
        EXPECT_EQ(card->hoverText(), expected.first);
        EXPECT_EQ(card->accessibleDescription(), expected.first);
        EXPECT_EQ(QuorvelTest::largestChannelDifference(header(), expected.second), 0);
    }
    // At today's end of the grid the day holds.
    UserInput::key(bench.window(), Qt::Key_End);
    UserInput::key(bench.window(), Qt::Key_Right);
    UserInput::key(bench.window(), Qt::Key_Down);
    EXPECT_EQ(card->hoverText(), byPointerToday.first);
    EXPECT_EQ(bench.focus(), card) << "an arrow at the edge keeps the keyboard on the grid";

    // Leaving the card puts the legend and the year's summary back.
    UserInput::key(bench.window(), Qt::Key_Tab);
    bench.settle();
    EXPECT_EQ(card->hoverText(), QString());
    EXPECT_EQ(card->accessibleDescription(), summary);
}

// Delete and Backspace remove the clipboard row the keyboard is on in the
// panel (as the row's tooltip says), from the stored history too, and the
// keyboard goes to the row that takes its place, then to the one before
// when the last row went: it stays on the rows, out of the search field
// and the header.
TEST_F(PanelKeyboardAfterActions, DeleteRemovesTheClipboardRowTheKeyboardIsOn) {
    PanelBench bench(ToolID::clipboard, *frames_);
    const auto rows = [&] {
        QStringList titles;
        // Rows declare no meta-object of their own: found by their C++ type.
        for (QWidget* w : bench.toolView()->findChildren<QWidget*>())
            if (auto* row = dynamic_cast<ClipRow*>(w); row && row->isVisible()) titles << row->title();
        return titles;
    };
    const auto stored = [&] { return bench.storedFiles().join(QLatin1Char('\n')); };
    ASSERT_EQ(rows().size(), 3);
    auto* first = dynamic_cast<ClipRow*>(tabUntil(bench, [](QWidget* f) { return dynamic_cast<ClipRow*>(f); }));
    ASSERT_NE(first, nullptr) << "Tab never reached a row";
    const QString newest = first->title();
    bench.settle();
    ASSERT_TRUE(stored().contains(newest)) << newest.toStdString() << " in " << stored().toStdString();

    UserInput::key(bench.window(), Qt::Key_Delete);
    bench.settle();
    EXPECT_FALSE(rows().contains(newest));
    EXPECT_FALSE(stored().contains(newest)) << "the stored history keeps the removed entry";
    auto* next = dynamic_cast<ClipRow*>(bench.focus());
    ASSERT_NE(next, nullptr) << "the keyboard left the rows for " << describe(bench.focus()).toStdString();
    EXPECT_EQ(next->title(), rows().value(0)) << "the row that took its place";

    // The last row, by Backspace: the keyboard goes to the row before.
    UserInput::key(bench.window(), Qt::Key_Tab);
    auto* second = dynamic_cast<ClipRow*>(bench.focus());
    ASSERT_NE(second, nullptr) << "Tab went to " << describe(bench.focus()).toStdString();
    ASSERT_EQ(second->title(), rows().value(1));
    const QString last = rows().value(1);
    UserInput::key(bench.window(), Qt::Key_Backspace);
    bench.settle();
    EXPECT_EQ(rows(), QStringList{rows().value(0)});
    EXPECT_FALSE(stored().contains(last));
    auto* before = dynamic_cast<ClipRow*>(bench.focus());
    ASSERT_NE(before, nullptr) << "the keyboard left the rows for " << describe(bench.focus()).toStdString();
    EXPECT_EQ(before->title(), rows().value(0));
    EXPECT_FALSE(bench.state().pinned());
}

// Return on a shelf tile opens its file, as a click does, and so does the
// keypad's Enter.
TEST_F(PanelKeyboardAfterActions, ReturnOnAShelfTileOpensItsFile) {
    for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}}) {
        PanelBench bench(ToolID::shelf, *frames_);
        auto* tile = dynamic_cast<ShelfTile*>(tabUntil(bench, [](QWidget* f) { return dynamic_cast<ShelfTile*>(f); }));
        ASSERT_NE(tile, nullptr) << "Tab never reached a tile";
        const QString name = tile->accessibleName().section(QStringLiteral(", "), 0, 0);
        UserInput::key(bench.window(), key, modifiers);
        bench.settle();
        const QStringList shown = bench.signature();
        const QString opened = shown.filter(QRegularExpression(QStringLiteral("^opened: "))).value(0);
        EXPECT_TRUE(opened.startsWith(QStringLiteral("opened: file://"))) << opened.toStdString();
        EXPECT_TRUE(QUrl(opened.mid(8)).fileName().startsWith(name.section(QLatin1Char('.'), 0, 0)))
            << opened.toStdString() << " for " << name.toStdString();
        EXPECT_EQ(bench.focus(), tile) << "the keyboard stays on the tile";
    }
}

// Deleting the to-dos one by one from the keyboard: each time the keyboard
// goes to the next to-do's Delete, and after the last one it goes back to
// the dock, not into the field that adds a to-do (where the next Space
// would be typed) nor to the header.
TEST_F(PanelKeyboardAfterActions, DeletingTheLastToDoLeavesTheKeyboardOutOfTheField) {
    PanelBench bench(ToolID::todos, *frames_);
    QWidget* remove = tabUntil(bench, [](QWidget* f) { return f->accessibleName() == QStringLiteral("Delete"); });
    ASSERT_NE(remove, nullptr) << "Tab never reached a Delete";
    UserInput::key(bench.window(), Qt::Key_Space);
    bench.settle();
    ASSERT_NE(bench.focus(), nullptr);
    EXPECT_EQ(bench.focus()->accessibleName(), QStringLiteral("Delete")) << "the next to-do's Delete";
    UserInput::key(bench.window(), Qt::Key_Space);
    bench.settle();
    ASSERT_NE(bench.focus(), nullptr);
    EXPECT_EQ(bench.focus(), bench.panel()->dock()->tabStop())
        << "the keyboard went to " << describe(bench.focus()).toStdString();
    UserInput::key(bench.window(), Qt::Key_Space);
    bench.settle();
    EXPECT_FALSE(bench.state().pinned());
    EXPECT_TRUE(bench.storedFiles().join(QString()).contains(QStringLiteral("todos.json: []")))
        << bench.storedFiles().join(QLatin1Char('\n')).toStdString();
}

#include "PanelKeyboardTest.moc"
