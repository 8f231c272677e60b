// The panel as the real notch window shows it on the X display, in each
// look, checked against the reviewed pictures in tests/references/. Every
// figure the pictures show comes from a fixture: the clock is virtual, the
// machine is a made-up laptop, the stores are filled here.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Platform/X11/X11EventHub.h"
#include "Quorvel/Platform/X11/X11NotchPlatform.h"
#include "Quorvel/Platform/X11/X11Window.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/NotchPanelWindow.h"
#include "Quorvel/Shell/Panel/OpenPanel.h"
#include "Quorvel/Tools/AIUsage/AIUsageModule.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/App/AlertsWiring.h"
#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Features/Alerts/AlertCardView.h"
#include "Quorvel/Features/Alerts/LimitWatch.h"
#include "Quorvel/Tools/AIUsage/AIUsageColors.h"
#include "Quorvel/Features/Voice/VoiceCenter.h"
#include "Quorvel/Features/Voice/VoiceNotchSource.h"
#include "Quorvel/Features/Voice/VoiceSettings.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Foundation/UrlIntake.h"
#include "Quorvel/Platform/Camera.h"
#include "Quorvel/Platform/Freedesktop/MprisPlayers.h"
#include "Quorvel/Platform/Keyring.h"
#include "Quorvel/Platform/LanguageModel.h"
#include "Quorvel/Platform/MediaPlayers.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Platform/ShortcutRunner.h"
#include "Quorvel/Tools/Ask/AskModule.h"
#include "Quorvel/Tools/Calendar/CalendarModule.h"
#include "Quorvel/Tools/Clipboard/ClipboardModule.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Converter/ConverterModule.h"
#include "Quorvel/Tools/Emoji/EmojiModule.h"
#include "Quorvel/Tools/Emoji/EmojiTool.h"
#include "Quorvel/Tools/Home/HomeModule.h"
#include "Quorvel/Tools/Mirror/MirrorModule.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingModule.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "Quorvel/Tools/Notes/NotesModule.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/Notes/QuickNoteTool.h"
#include "Quorvel/Tools/Reminders/RemindersModule.h"
#include "Quorvel/Tools/Revenue/RevenueModule.h"
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "Quorvel/Tools/Revenue/RevenueStores.h"
#include "Quorvel/Tools/Revenue/SalesKeys.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Tools/Ask/AskTool.h"
#include "Quorvel/Tools/Shelf/ShelfModule.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Stocks/StocksModule.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModule.h"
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
#include "tests/support/BusyLaptop.h"
#include "tests/support/ClockDefaultsFixture.h"
#include "tests/support/FakeCalendarService.h"
#include "tests/support/HeldInhibitor.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/NoCities.h"
#include "tests/support/NotchTestStores.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/SessionKeyring.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/TestMprisPlayer.h"
#include "tests/Quorvel/Tools/Revenue/SalesToolFixture.h"
#include "tests/support/TestTimes.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowPicture.h"
#include "tests/Quorvel/Tools/Clipboard/FakeClipboard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Quorvel;
using QuorvelKit::ToolID;

namespace {

QString lookFolder(ThemeStyle look) {
    const auto raw = QuorvelKit::raw(look);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

const QuorvelKit::EmojiCatalogue& emojiCatalogue() {
    static const QuorvelKit::EmojiCatalogue built = QuorvelKit::EmojiCatalogue::build();
    return built;
}

QuorvelKit::RawEvent event(const char* uid, const char* title, QuorvelKit::Date start, QuorvelKit::Date end,
                           std::uint32_t colour) {
    QuorvelKit::RawEvent e;
    e.uid = uid;
    e.title = title;
    e.start = start;
    e.end = end;
    e.color = QuorvelKit::Rgb::fromHex(colour);
    return e;
}

// The session's window manager: the process the harness started beside
// this test, found among the harness's children; 0 when there is none.
pid_t sessionWindowManager() {
    const pid_t harness = getppid();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const QByteArray line = stat.read(4096);
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == "openbox" && rest.size() > 1 &&
            rest[1].toInt() == harness)
            return pid;
    }
    return 0;
}

// A process stopped while this lives, or until released.
class HeldProcess {
public:
    explicit HeldProcess(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
    ~HeldProcess() { release(); }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;
    void release() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
        pid_ = 0;
    }

private:
    pid_t pid_;
};

// A computer without a camera.
class NoCamera : public CameraBackend {
public:
    std::vector<CameraDevice> devices() const override { return {}; }
    Access access(const CameraDevice&) const override { return Access::authorized; }
    void requestAccess(std::function<void(bool)>) override {}
    bool attach(const CameraDevice&) override { return false; }
    bool hasInput() const override { return false; }
    bool isRunning() const override { return false; }
    void start() override {}
    void stop() override {}
    void setVideoSink(QVideoSink*) override {}
};

// A session with no media player running.
class NoPlayers : public MediaPlayers {
public:
    void start() override {}
    QStringList players() const override { return {}; }
    void readAll(std::function<void(std::vector<QuorvelKit::MprisPlayerState>)> done) override { done({}); }
    void send(const QString&, Command, Done done) override {
        if (done) done(Outcome{});
    }
    void setPosition(const QString&, const QString&, qint64, Done done) override {
        if (done) done(Outcome{});
    }
    void seekBy(const QString&, qint64, Done done) override {
        if (done) done(Outcome{});
    }
    bool openMusicApp() override { return false; }
};

// A model server that was never set up.
class NoModel : public LanguageModel {
public:
    void probe(QObject*, std::function<void(ModelProbe)> done) override { done(ModelProbe{}); }
    ModelAnswer* answer(const QString&, const QString&, const QString&, QObject*) override { return nullptr; }
    ModelAnswer* answerFormatted(const QString&, const QString&, const QString&, const QString&,
                                 QObject*) override {
        return nullptr;
    }
};

// A payment provider's key in the session keyring and the provider's host
// on the loopback server (read from the process's own settings), both taken
// back when the test ends.
struct SalesKeyOnServer {
    SalesKeyOnServer(const QString& host, const QString& key) {
        UserDefaults::standard().set(QStringLiteral("sales.stripe.host"), host);
        RevenueHttp::setTimeoutOverride(3000);
        Keyring::install(nullptr);
        saved = SalesKeys::save(key, QuorvelKit::SalesProvider::stripe);
    }
    ~SalesKeyOnServer() {
        SalesKeys::remove(QuorvelKit::SalesProvider::stripe);
        UserDefaults::standard().remove(QStringLiteral("sales.stripe.host"));
        RevenueHttp::setTimeoutOverride(0);
    }
    SalesKeyOnServer(const SalesKeyOnServer&) = delete;
    SalesKeyOnServer& operator=(const SalesKeyOnServer&) = delete;
    bool saved = false;
};

class PanelPicturesIntegration : public ClockDefaultsFixture {
protected:
    void SetUp() override {
        ClockDefaultsFixture::SetUp();
        // A Friday morning in spring, the same on every machine.
        clock->setNow(QuorvelKit::Date::fromUnix(1'773'999'000));
    }
    void TearDown() override {
        KeyboardFocus::setHandler(nullptr);
        if (controller) controller->setOpen(false);
        controller.reset();
        ClockDefaultsFixture::TearDown();
    }

    // Declared after a test's own stores and servers, so the notch that
    // reads them closes and goes before they do.
    struct ClosesFirst {
        std::unique_ptr<NotchController>& notch;
        ~ClosesFirst() {
            if (notch) notch->setOpen(false);
            notch.reset();
        }
    };

    // Opens Ask and sends the pictures' one question with the keyboard, as
    // a user types it; the view that asked, or null when none is shown.
    AskTool* askWhenWaterBoils() {
        controller->state().setTool(ToolID::ask);
        controller->setOpen(true);
        settle();
        AskTool* ask = nullptr;
        for (QWidget* w : platform->window()->widget()->findChildren<QWidget*>())
            if (auto* view = dynamic_cast<AskTool*>(w); view && view->isVisible()) ask = view;
        if (!ask) return nullptr;
        if (!QTest::qWaitFor([&] { return ask->availability().has_value(); }, 10000)) return nullptr;
        QuorvelTest::UserInput::click(ask->input());
        QuorvelTest::UserInput::type(ask->input(), QStringLiteral("When does water boil?"));
        QuorvelTest::UserInput::key(ask->input(), Qt::Key_Return);
        QuorvelTest::UserInput::leaveWindow(ask);
        return ask;
    }

    // The notch on the display with the panel and the tools `install`
    // adds, over the stores the test filled, put together as the
    // application does.
    void startNotch(const std::function<void()>& install) {
        AppSettings& settings = notchStores.settings;
        settings.setOpenMode(QuorvelKit::OpenMode::click);
        settings.setClosedStyle(QuorvelKit::ClosedStyle::plain);
        settings.setPanelSize(QuorvelKit::PanelSize::small);
        auto owned = std::make_unique<X11NotchPlatform>(events, [](bool) {});
        platform = owned.get();
        controller = std::make_unique<NotchController>(std::move(owned), notchStores());
        OpenPanel::install();
        // A field clicked in the notch asks for the keyboard, as the
        // application wires it.
        KeyboardFocus::setHandler([this](bool take, QWidget* field) {
            if (take && controller) controller->fieldWantsKeyboard(field);
        });
        install();
        notchStores.tools.feedEars(notchStores.ears);
        controller->start();
        // The window manager maps the window in its own time.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(platform->window()->widget()->windowHandle(), 15000));
    }

    // Frames until every spring and entrance has come to rest, with the
    // events they post and the work waiting on the clock run as its time
    // comes: two seconds in quarters, the same steps on every run.
    void settle() {
        for (int i = 0; i < 8; ++i) {
            clock->advance(0.25);
            // Work the clock started on other threads is done before the
            // frame, as it always is on a machine with time to spare.
            for (const auto& wait : waits)
                wait();
            QApplication::processEvents();
            frames_->run(0.25);
            QApplication::processEvents();
            // Widgets a view let go of with deleteLater(), as the event
            // loop would delete them between frames.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Shows `tool` in the open panel and checks the window's picture
    // against <look>/<name>. `ready` holds once replies from the loopback
    // server the view asked for have come.
    void expectPicture(ToolID tool, const QString& name, const std::function<bool()>& ready = {}) {
        controller->state().setTool(tool);
        controller->setOpen(true);
        settle();
        if (ready) {
            ASSERT_TRUE(QTest::qWaitFor(ready, 20000)) << name.toStdString() << ": the replies never came";
            settle();
        }
        QWidget* window = platform->window()->widget();
        const auto [shown, direct] = QuorvelTest::keptAndDirect(*window);
        // A copy may round an antialiased edge by a few values; a misplaced
        // one is off by a card's whole fill or a glyph.
        EXPECT_LE(QuorvelTest::largestChannelDifference(shown, direct), 4)
            << name.toStdString() << ": the parts copied from kept pictures differ from direct drawing";
        const QString reference = lookFolder(Theme::current()) + "/" + name;
        const std::string failure = QuorvelTest::compareWithReference(shown, reference);
        EXPECT_TRUE(failure.empty()) << reference.toStdString() << ": " << failure;
    }

    // Closes the panel, which gives the keyboard back, and waits until the
    // window manager has taken it: the next pictures show no focus.
    void closeAndGiveKeyboardBack() {
        controller->setOpen(false);
        settle();
        QWidget* window = platform->window()->widget();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isActiveWindow(); }, 10000))
            << "the closed notch kept the keyboard";
    }

    // The visible control called `name` in the notch window, or null.
    QWidget* control(const QString& name) const {
        QWidget* found = nullptr;
        for (QWidget* w : platform->window()->widget()->findChildren<QWidget*>())
            if (w->isVisible() && w->accessibleName() == name) found = w;
        return found;
    }

    // The alert centre's actions in a notch that opens nothing.
    AgentAlerts::Actions alertActions() {
        AgentAlerts::Actions actions;
        actions.panelOpen = [this] { return controller && controller->state().open(); };
        actions.flash = [](const QString&) {};
        actions.play = [](const std::string&) {};
        actions.openTool = [](ToolID) {};
        actions.focusAgent = [](const QuorvelKit::AgentEvent&) {};
        actions.openAIUsage = [](std::optional<QuorvelKit::AIProvider>) {};
        actions.agentAppRunning = [](const QuorvelKit::AgentEvent&) { return true; };
        actions.hooks = [this] {
            return QuorvelKit::AgentHooks(dir.filePath("home").toStdString(), "/opt/quorvel/quorvel");
        };
        actions.makeCard = [this](AgentAlerts& alerts, const NotchAlert& alert, QWidget* parent) -> QWidget* {
            return makeAlertCard(alerts, alert, controller->state().closed().height, parent);
        };
        return actions;
    }

    // A card hanging from the closed notch, in the window's top band of
    // `height`: the picture the notch keeps once the card has dropped in.
    QImage droppedCard(int height = 90) {
        QWidget* window = platform->window()->widget();
        auto band = [&] { return QuorvelTest::windowOnScreen(*window).copy(0, 0, window->width(), height); };
        QImage shown = band();
        for (int i = 0; i < 10; ++i) {
            settle();
            QImage again = band();
            if (again == shown) break;
            shown = std::move(again);
        }
        return shown;
    }

    // Waits for work of the stores' own threads (a machine's sample).
    std::vector<std::function<void()>> waits;
    NotchTestStores notchStores;
    X11::EventHub events;
    X11NotchPlatform* platform = nullptr;
    std::unique_ptr<NotchController> controller;
};

TEST_F(PanelPicturesIntegration, ToolsInEachLookWithDataAndEmpty) {
    QUORVEL_NEEDS(X11::available(), "display");
    UserDefaults& stored = *defaults;
    LiveStatus& live = notchStores.live;
    TodoStore todos(dir.filePath("todos.json"), &live);
    TimersStore timers(live);
    QuickNoteFile note(dir.filePath("note.txt"));
    QuorvelTest::HeldInhibitor inhibitor;
    KeepAwake keep(inhibitor, [](const QString&) {});
    FakeClipboard board;
    ClipboardStore clips(board, ClipboardApps{}, live, dir.filePath("clipboard.json"));
    clips.start();
    TeleprompterStore prompter(stored, *clock);
    SystemMonitor busy(QuorvelTest::busyLaptop(false));

    waits.push_back([&] { busy.waitForSamples(); });
    // The note's counts are taken on a thread of their own.
    waits.push_back([&] {
        for (QWidget* w : platform->window()->widget()->findChildren<QWidget*>())
            if (auto* view = dynamic_cast<QuickNoteTool*>(w)) view->waitForCounts();
    });
    // The notch goes before the stores its views hold.
    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] {
        tools.add(homeModule(notchStores.settings, *controller, tools));
        tools.add(todosModule(todos));
        tools.add(notesModule(note, stored, live));
        tools.add(timersModule(timers, live));
        tools.add(converterModule(stored, live));
        tools.add(emojiModule(stored, live,
                              []() -> const QuorvelKit::EmojiCatalogue& { return emojiCatalogue(); }));
        tools.add(systemModule(busy, keep, 8));
        tools.add(clipboardModule(clips));
        tools.add(teleprompterModule(prompter));
    });
    // The machine's history: thirty samples two seconds apart.
    busy.show();
    for (int i = 0; i < 30; ++i) {
        clock->advance(SystemMonitor::kInterval);
        busy.waitForSamples();
        QApplication::processEvents();
    }

    struct Scene {
        ToolID tool;
        const char* name;
        std::function<void()> prepare;
    };
    const std::vector<Scene> scenes = {
        {ToolID::todos, "todos-empty", [&] {}},
        {ToolID::todos, "todos",
         [&] {
             todos.add(QStringLiteral("Send the invoice to Marta"));
             todos.add(QStringLiteral("Water the plants"));
             todos.add(QStringLiteral("Book the dentist"));
         }},
        {ToolID::quickNote, "note-empty", [&] {}},
        {ToolID::quickNote, "note",
         [&] {
             note.write(QStringLiteral("Ideas for the weekend:\n- a walk by the river\n- finish the book"));
         }},
        {ToolID::timers, "timers", [&] {}},
        {ToolID::clipboard, "clipboard-empty", [&] {}},
        {ToolID::clipboard, "clipboard",
         [&] {
             board.copyText(QStringLiteral("https://example.org/notes/spring"));
             clock->advance(1);
             board.copyText(QStringLiteral("Meet at the north entrance at ten."));
             clock->advance(1);
             board.copyText(QStringLiteral("4021 7781 0032"));
             clock->advance(1);
         }},
        {ToolID::teleprompter, "teleprompter-empty", [&] {}},
        {ToolID::teleprompter, "teleprompter",
         [&] {
             prompter.setScript(QStringLiteral("Good morning, everyone. Today we look at the spring release: "
                                               "what changed, what it costs and what comes next."));
         }},
        {ToolID::converter, "converter", [&] {}},
        {ToolID::emoji, "emoji", [&] {}},
        {ToolID::system, "system", [&] {}},
        {ToolID::home, "home", [&] {}},
    };
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        for (const Scene& scene : scenes) {
            scene.prepare();
            expectPicture(scene.tool, QString::fromLatin1(scene.name));
        }
        // Back to the empty stores for the next look.
        std::vector<std::string> ids;
        for (const auto& item : todos.items())
            ids.push_back(item.id);
        for (const auto& id : ids)
            todos.remove(id);
        note.write(QString());
        clips.clear();
        prompter.setScript(QString());
    }

    // Then what the user's own clicks leave, after every look above (their
    // frames move the machine's history and the clock on).
    const std::vector<Scene> clicked = {
        // A focus session started with a click: the clock is virtual, so
        // the figure it shows is the same on every run.
        {ToolID::timers, "timers-running",
         [&] {
             controller->state().setTool(ToolID::timers);
             settle();
             QWidget* start = control(QStringLiteral("Start"));
             ASSERT_NE(start, nullptr) << "no Start button in Timers";
             QuorvelTest::UserInput::click(start);
             QuorvelTest::UserInput::leaveWindow(start);
         }},
        // Three emoji copied from the grid with clicks fill the recents.
        {ToolID::emoji, "emoji-recents",
         [&] {
             controller->state().setTool(ToolID::emoji);
             settle();
             EmojiTool* tool = nullptr;
             for (QWidget* w : platform->window()->widget()->findChildren<QWidget*>())
                 if (auto* view = dynamic_cast<EmojiTool*>(w); view && view->isVisible()) tool = view;
             ASSERT_NE(tool, nullptr) << "no Emoji view";
             for (int index : {0, 7, 3}) {
                 QuorvelTest::UserInput::click(tool->grid(),
                                               tool->grid()->cellRect(index).center().toPoint());
                 settle();
             }
             QuorvelTest::UserInput::leaveWindow(tool);
         }},
    };
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        for (const Scene& scene : clicked) {
            scene.prepare();
            expectPicture(scene.tool, QString::fromLatin1(scene.name));
        }
        timers.reset(TimersStore::Mode::pomodoro);
        stored.set(QString::fromLatin1(EmojiTool::kRecentsKey), QStringList());
    }
}

// The tools fed from the network, over a server on 127.0.0.1 with recorded
// replies, and the empty states of those that read the user's files.
TEST_F(PanelPicturesIntegration, NetworkToolsAndEmptyFolders) {
    QUORVEL_NEEDS(X11::available(), "display");
    UserDefaults& stored = *defaults;
    LiveStatus& live = notchStores.live;
    QuorvelTest::LocalHttpServer server;
    server.route("GET", "/weatherapi/locationforecast/2.0/compact",
                 QuorvelTest::HttpReply::fixture(QStringLiteral("weather/oslo-compact.json")));
    server.route("GET", "/v8/finance/chart/AAPL",
                 QuorvelTest::HttpReply::fixture(QStringLiteral("stocks/aapl-chart.json")));
    server.route(
        "GET", "/v8/finance/chart/BTC-USD",
        QuorvelTest::HttpReply::json(
            R"({"chart":{"result":[{"meta":{"currency":"USD","symbol":"BTC-USD","regularMarketPrice":63882.5,"chartPreviousClose":64500}, "indicators":{"quote":[{"close":[64500,64100,63900,64050,63882.5]}]}}]}})"));
    server.setFallback(
        [](const QuorvelTest::HttpRequest&) { return QuorvelTest::HttpReply::withStatus(404, "{}"); });
    stored.set(WeatherStore::baseUrlKey, server.baseUrl());
    stored.set(WeatherStore::placeKey, QJsonObject{{"name", "Oslo"}, {"lat", 59.91}, {"lon", 10.74}});
    stored.set(StocksStore::baseUrlKey, server.baseUrl());
    // Two found, one unknown: a quote that failed shows as such.
    stored.set(StocksStore::symbolsKey, QStringLiteral("AAPL,BTC-USD,ZZZZ"));

    QuorvelTest::NoCities cities;
    WeatherStore weather(stored, cities);
    StocksStore stocks(stored);
    ShelfStore shelf(dir.filePath("Shelf"), stored, live);
    ShelfThumbnails thumbnails;
    AIUsageStore::Places places;
    places.home = dir.filePath("home").toStdString();
    places.support = dir.filePath("support").toStdString();
    places.calendar = [] { return QuorvelKit::Calendar("UTC"); };
    AIUsageStore usage(places);
    // The usage folders are read on a thread of their own.
    waits.push_back([&] { usage.waitForBackgroundWork(); });

    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] {
        tools.add(homeModule(notchStores.settings, *controller, tools));
        tools.add(weatherModule(weather));
        tools.add(stocksModule(stocks));
        tools.add(shelfModule(shelf, thumbnails));
        tools.add(aiUsageModule(usage, stored));
    });

    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        expectPicture(ToolID::weather, QStringLiteral("weather"),
                      [&] { return weather.report().has_value(); });
        expectPicture(ToolID::stocks, QStringLiteral("stocks"),
                      [&] { return stocks.quotes().size() == 2 && stocks.failed().size() == 1; });
        expectPicture(ToolID::shelf, QStringLiteral("shelf-empty"));
        expectPicture(ToolID::aiUsage, QStringLiteral("ai-usage-empty"));
        expectPicture(ToolID::home, QStringLiteral("home-network"));
    }

    // Then with something in them: a plan's limits read from the usage
    // folder, and a note dropped on the shelf.
    waits.push_back([&] {
        shelf.waitUntilIdle();
        thumbnails.waitUntilIdle();
    });
    QDir().mkpath(dir.filePath("home/.claude"));
    QDir().mkpath(dir.filePath("support/claude"));
    {
        QFile limits(dir.filePath("support/claude/limits.json"));
        ASSERT_TRUE(limits.open(QIODevice::WriteOnly));
        limits.write(
            R"({"rate_limits":{"five_hour":{"used_percentage":64},"seven_day":{"used_percentage":20}}})");
    }
    usage.refresh();
    usage.waitForBackgroundWork();
    shelf.addData({{QStringLiteral("Shopping list.txt"), QByteArray("Bread, apples, coffee")}});
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        expectPicture(ToolID::aiUsage, QStringLiteral("ai-usage"));
        expectPicture(ToolID::shelf, QStringLiteral("shelf"));
    }
}

// The closed notch in each of its styles (the ears with nothing to tell),
// and Home's widget picker, opened with a click on "Edit widgets".
TEST_F(PanelPicturesIntegration, ClosedNotchAndWidgetPicker) {
    QUORVEL_NEEDS(X11::available(), "display");
    UserDefaults& stored = *defaults;
    LiveStatus& live = notchStores.live;
    TimersStore timers(live);
    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] {
        tools.add(homeModule(notchStores.settings, *controller, tools));
        tools.add(timersModule(timers, live));
        tools.add(converterModule(stored, live));
    });
    QWidget* window = platform->window()->widget();

    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        for (QuorvelKit::ClosedStyle style : QuorvelKit::kClosedStyles) {
            notchStores.settings.setClosedStyle(style);
            controller->setOpen(false);
            // The closed notch and its ears stand in the window's top band.
            // The ears of the style before take their leave over a few
            // frames of their own: the picture is the one the notch keeps.
            auto band = [&] { return QuorvelTest::windowOnScreen(*window).copy(0, 0, window->width(), 48); };
            settle();
            QImage shown = band();
            for (int i = 0; i < 20; ++i) {
                settle();
                QImage again = band();
                if (again == shown) break;
                shown = std::move(again);
            }
            const auto raw = QuorvelKit::raw(style);
            const QString name =
                lookFolder(look) + "/closed-" + QString::fromUtf8(raw.data(), qsizetype(raw.size()));
            const std::string failure = QuorvelTest::compareWithReference(shown, name);
            EXPECT_TRUE(failure.empty()) << name.toStdString() << ": " << failure;
        }
        notchStores.settings.setClosedStyle(QuorvelKit::ClosedStyle::plain);

        controller->state().setTool(ToolID::home);
        controller->setOpen(true);
        settle();
        QWidget* edit = nullptr;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->accessibleName() == QStringLiteral("Edit widgets")) edit = w;
        ASSERT_NE(edit, nullptr) << "no Edit widgets button on Home";
        QuorvelTest::UserInput::click(edit);
        settle();
        // The pointer leaves, so no row is hovered in the picture.
        QuorvelTest::UserInput::leaveWindow(window);
        settle();
        expectPicture(ToolID::home, QStringLiteral("home-picker"));
        QWidget* done = nullptr;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->accessibleName() == QStringLiteral("Done")) done = w;
        ASSERT_NE(done, nullptr) << "no Done button in the widget picker";
        QuorvelTest::UserInput::click(done);
        settle();
    }
}

// The day's calendar and the reminders over a calendar service that holds
// the day's events, Shortcuts over an empty folder, and Mirror on a
// computer without a camera.
TEST_F(PanelPicturesIntegration, CalendarShortcutsAndMirror) {
    QUORVEL_NEEDS(X11::available(), "display");
    using QuorvelTest::utcTime;
    UserDefaults& stored = *defaults;
    LiveStatus& live = notchStores.live;
    auto service = std::make_shared<Testing::FakeCalendarService>();
    service->rawEvents = {
        event("standup", "Team standup", utcTime(2026, 3, 20, 10), utcTime(2026, 3, 20, 10, 30), 0x0A84FF),
        event("lunch", "Lunch with Sam", utcTime(2026, 3, 20, 12, 30), utcTime(2026, 3, 20, 13, 30),
              0x30D158),
        event("review", "Design review", utcTime(2026, 3, 20, 15), utcTime(2026, 3, 20, 16), 0xBF5AF2),
    };
    QuorvelKit::RawReminder task;
    task.uid = "plants";
    task.title = "Water the plants";
    task.due = utcTime(2026, 3, 20, 18);
    task.list = "Home";
    service->tasks = {task};
    PortedEventStore events(service, stored);
    events.requestCalendarAccess();
    events.requestRemindersAccess();
    events.waitForIdle();
    waits.push_back([&] { events.waitForIdle(); });
    ShortcutsModel shortcuts(ShortcutRunner(dir.filePath("Shortcuts").toStdString()), stored, *clock, live);

    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] {
        tools.add(homeModule(notchStores.settings, *controller, tools));
        tools.add(calendarModule(events));
        tools.add(remindersModule(events, live));
        tools.add(shortcutsModule(shortcuts));
        tools.add(mirrorModule(stored, [] { return std::make_unique<NoCamera>(); }));
    });

    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        expectPicture(ToolID::calendar, QStringLiteral("calendar"));
        expectPicture(ToolID::reminders, QStringLiteral("reminders"));
        expectPicture(ToolID::shortcuts, QStringLiteral("shortcuts-empty"));
        expectPicture(ToolID::mirror, QStringLiteral("mirror-no-camera"));
        expectPicture(ToolID::home, QStringLiteral("home-calendar"));
    }
}

// Revenue with no provider connected, Ask with no model server set up and
// Now Playing with no player running.
TEST_F(PanelPicturesIntegration, ToolsNotSetUp) {
    QUORVEL_NEEDS(X11::available(), "display");
    UserDefaults& stored = *defaults;
    LiveStatus& live = notchStores.live;
    RevenueStores revenue(stored);
    UrlIntake urls;
    NoModel model;
    NoPlayers players;
    QNetworkAccessManager network;
    NowPlayingService playing(players, live, stored, network);
    LyricsService lyrics(stored, network, [&playing] { return playing.track(); });

    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] {
        tools.add(homeModule(notchStores.settings, *controller, tools));
        tools.add(revenueModule(
            revenue.sales(), revenue.ticker(), [&revenue]() -> VisitorsModel& { return revenue.visitors(); },
            revenue.googleSignIn(), stored, urls, [] {}));
        tools.add(askModule(model, live));
        tools.add(nowPlayingModule(playing, lyrics));
    });

    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        expectPicture(ToolID::sales, QStringLiteral("revenue-not-connected"));
        expectPicture(ToolID::ask, QStringLiteral("ask-not-set-up"));
        expectPicture(ToolID::nowPlaying, QStringLiteral("now-playing-nothing"));
    }
}

// Each kind of alert card as it drops out of the closed notch: an agent
// done, needing the user and failed, the four steps of a plan limit, and a
// refund and a dispute, in each look.
TEST_F(PanelPicturesIntegration, AlertCards) {
    QUORVEL_NEEDS(X11::available(), "display");
    AgentAlerts alerts(*defaults, alertActions());
    alerts.setIssueAlerts(true);
    alerts.setLimitAlerts(true);

    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] { tools.add(homeModule(notchStores.settings, *controller, tools)); });
    controller->setAlertSource(&alerts);

    using QuorvelKit::AgentEventKind;
    using QuorvelKit::LimitAlertKind;
    const std::vector<std::pair<const char*, std::function<void()>>> cards = {
        {"alert-agent-done", [&] { alerts.test(AgentEventKind::done); }},
        {"alert-agent-needs-you", [&] { alerts.test(AgentEventKind::needsYou); }},
        {"alert-agent-error", [&] { alerts.test(AgentEventKind::error); }},
        {"alert-limit-warning", [&] { alerts.testLimit(LimitAlertKind::warning); }},
        {"alert-limit-critical", [&] { alerts.testLimit(LimitAlertKind::critical); }},
        {"alert-limit-reached", [&] { alerts.testLimit(LimitAlertKind::reached); }},
        {"alert-limit-reset", [&] { alerts.testLimit(LimitAlertKind::reset); }},
        {"alert-refund", [&] { alerts.testIssue(QuorvelKit::SalesIssue::Kind::refund); }},
        {"alert-dispute", [&] { alerts.testIssue(QuorvelKit::SalesIssue::Kind::dispute); }},
    };
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        for (const auto& [name, show] : cards) {
            show();
            settle();
            ASSERT_TRUE(alerts.current().has_value()) << name << ": no card shows";
            const QString reference = lookFolder(look) + "/" + QString::fromLatin1(name);
            const std::string failure = QuorvelTest::compareWithReference(droppedCard(), reference);
            EXPECT_TRUE(failure.empty()) << reference.toStdString() << ": " << failure;
            // The card leaves before the next one comes.
            alerts.dismissFired();
            settle();
            settle();
        }
    }
    controller->setAlertSource(nullptr);
}

// The card of new sales as it drops out of the closed notch, in each look:
// two sales came in one fetch, $68.00 together, $184.00 today.
TEST_F(PanelPicturesIntegration, SaleAlertCard) {
    QUORVEL_NEEDS(X11::available(), "display");
    AgentAlerts alerts(*defaults, alertActions());
    alerts.setSaleAlerts(true);

    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] { tools.add(homeModule(notchStores.settings, *controller, tools)); });
    controller->setAlertSource(&alerts);

    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        QuorvelKit::SaleEvent sale;
        sale.provider = "stripe";
        sale.amount = 4900;
        sale.currency = "USD";
        sale.count = 2;
        sale.total = 6800;
        sale.today = 18400;
        sale.date = clock->now();
        alerts.sale(sale);
        settle();
        ASSERT_TRUE(alerts.current().has_value()) << "no card shows";
        const QString reference = lookFolder(look) + QStringLiteral("/alert-sale");
        const std::string failure = QuorvelTest::compareWithReference(droppedCard(), reference);
        EXPECT_TRUE(failure.empty()) << reference.toStdString() << ": " << failure;
        alerts.dismissFired();
        settle();
        settle();
    }
    controller->setAlertSource(nullptr);
}

// The window manager copies the notch's outline to the frame it put the
// window in when it gets round to it. Held up over a card's whole drop,
// its frame still has the closed notch's outline when the card has
// settled: the picture is taken once the screen shows the card's own.
TEST_F(PanelPicturesIntegration, AlertCardWhileTheWindowManagerLags) {
    QUORVEL_NEEDS(X11::available(), "display");
    if (qEnvironmentVariableIsSet("QUORVEL_SESSION_NO_WM"))
        GTEST_SKIP() << "a session without a window manager";
    const pid_t manager = sessionWindowManager();
    ASSERT_GT(manager, 0) << "the session's window manager was not found";
    AgentAlerts alerts(*defaults, alertActions());

    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] { tools.add(homeModule(notchStores.settings, *controller, tools)); });
    controller->setAlertSource(&alerts);
    notchStores.settings.setTheme(ThemeStyle::playful);
    settle();
    QWidget* window = platform->window()->widget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QuorvelTest::frameShowsWindowShape(*window); }, 10000));

    {
        HeldProcess held(manager);
        alerts.test(QuorvelKit::AgentEventKind::done);
        settle();
        ASSERT_TRUE(alerts.current().has_value()) << "no card shows";
        EXPECT_FALSE(QuorvelTest::frameShowsWindowShape(*window))
            << "the held window manager copied the card's outline all the same";
        // It goes on in a moment, while the picture is being taken.
        QTimer::singleShot(300, [&held] { held.release(); });
        const std::string failure =
            QuorvelTest::compareWithReference(droppedCard(), QStringLiteral("playful/alert-agent-done"));
        EXPECT_TRUE(failure.empty()) << failure;
    }
    alerts.dismissFired();
    settle();
    controller->setAlertSource(nullptr);
}

// The assistant's answer card hanging from the closed notch, in each look:
// an answer with a line of detail, three rows and a button, handed to the
// assistant as its skills would.
TEST_F(PanelPicturesIntegration, VoiceAnswerCard) {
    QUORVEL_NEEDS(X11::available(), "display");
    VoiceSettings voiceSettings(*defaults);
    VoiceCenter voice(voiceSettings);
    VoiceNotchSource source(voice);

    struct Closing {
        std::unique_ptr<NotchController>& notch;
        ~Closing() {
            if (notch) {
                notch->setVoiceSource(nullptr);
                notch->setOpen(false);
            }
            notch.reset();
        }
    } closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] { tools.add(homeModule(notchStores.settings, *controller, tools)); });
    controller->setVoiceSource(&source);

    const std::vector<VoiceRow> rows = {
        VoiceRow(QStringLiteral("timer"), QStringLiteral("Focus"), QStringLiteral("running"),
                 QStringLiteral("12:04"), ToolID::timers),
        VoiceRow(QStringLiteral("cup.and.saucer.fill"), QStringLiteral("Tea"), std::nullopt,
                 QStringLiteral("3:10")),
        VoiceRow(std::nullopt, QStringLiteral("Stretch"), QStringLiteral("paused"))};
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        // Long enough to outlast the settling frames.
        voice.present(
            VoiceAnswer(QStringLiteral("You have three timers."), {.tool = ToolID::timers,
                                                                   .detail = QStringLiteral("One is paused."),
                                                                   .card = VoiceCardContent::rows(rows),
                                                                   .chips = {VoiceChip::open(ToolID::timers)},
                                                                   .seconds = 120}));
        settle();
        ASSERT_EQ(voice.phase(), VoicePhase::answer) << "no answer shows";
        const auto card = controller->voiceCard();
        ASSERT_TRUE(card.has_value()) << "the notch hangs no card";
        const int height =
            std::min(platform->window()->widget()->height(), int(std::ceil(card->size.height)) + 8);
        const QString reference = lookFolder(look) + QStringLiteral("/voice-answer");
        const std::string failure = QuorvelTest::compareWithReference(droppedCard(height), reference);
        EXPECT_TRUE(failure.empty()) << reference.toStdString() << ": " << failure;
        voice.cancel();
        settle();
        settle();
    }
}

// The tools fed by others once they answer: Revenue with a payment
// provider's key in the keyring and its replies from a server on
// 127.0.0.1, Ask answered by a model server there, and Now Playing with a
// paused song of a player on the session bus, its artwork a local file and
// its lyrics from the same server.
TEST_F(PanelPicturesIntegration, ToolsConnected) {
    QUORVEL_NEEDS(X11::available(), "display");
    QUORVEL_NEEDS(QuorvelTest::keyringAvailable(), "keyring");
    UserDefaults& stored = *defaults;
    LiveStatus& live = notchStores.live;
    const QuorvelKit::Date now = clock->now();

    QuorvelTest::LocalHttpServer server;
    server.route("GET", "/v1/balance_transactions",
                 QuorvelTest::HttpReply::json(SalesToolData::stripeBalanceTransactions(now)));
    server.route("GET", "/v1/subscriptions",
                 QuorvelTest::HttpReply::json(SalesToolData::stripeSubscriptions(now)));
    server.route("GET", "/v1/models", QuorvelTest::HttpReply::json(R"({"data":[{"id":"local-7b"}]})"));
    QuorvelTest::HttpReply streamed;
    streamed.contentType = "text/event-stream";
    for (const char* words : {"Water boils at 100 \u00b0C at sea level. ", "Higher up the air presses less, ",
                              "so it boils sooner: at about 2,000 m, near 93 \u00b0C."})
        streamed.chunks.push_back(
            {QByteArray("data: {\"choices\":[{\"delta\":{\"content\":\"") + words + "\"}}]}\n\n", 0});
    streamed.chunks.push_back({"data: [DONE]\n\n", 0});
    server.route("POST", "/v1/chat/completions", streamed);
    server.route(
        "GET", "/api/get",
        QuorvelTest::HttpReply::json(
            R"({"syncedLyrics":"[00:58.00]The streetlights hum a tune\n[01:06.00]We follow the river road\n[01:10.00]Out where the city ends\n[01:18.00]And the night is ours to keep"})"));
    server.setFallback(
        [](const QuorvelTest::HttpRequest&) { return QuorvelTest::HttpReply::withStatus(404, "{}"); });

    const SalesKeyOnServer salesKey(server.baseUrl(), QStringLiteral("rk_live_pictures"));
    ASSERT_TRUE(salesKey.saved) << "the key never reached the keyring";
    RevenueStores revenue(stored);
    UrlIntake urls;

    ModelServerSettings modelSettings{server.baseUrl(), {}};
    LocalModelServer model([&modelSettings] { return modelSettings; });

    // The album's cover, drawn here: a dusk gradient.
    QImage cover(300, 300, QImage::Format_RGB32);
    {
        QPainter p(&cover);
        QLinearGradient dusk(0, 0, 300, 300);
        dusk.setColorAt(0, QColor(0x2B, 0x3A, 0x8C));
        dusk.setColorAt(1, QColor(0xE0, 0x6C, 0x4F));
        p.fillRect(cover.rect(), dusk);
    }
    const QString coverPath = dir.filePath(QStringLiteral("cover.png"));
    ASSERT_TRUE(cover.save(coverPath));
    QuorvelTest::TestMprisPlayer player(QStringLiteral("quorvelpictures"), QStringLiteral("pictures-player"));
    ASSERT_TRUE(player.isRegistered());
    player.setTracks(
        {{QStringLiteral("Night Drive"), QStringLiteral("The Examples"), QStringLiteral("Roads"), 215'500'000,
          QUrl::fromLocalFile(coverPath).toString(), QStringLiteral("/org/quorvel/test/track/1")}});
    player.setPositionMicros(72'000'000);
    player.setStatus(QStringLiteral("Paused"));
    stored.set(QString::fromLatin1(LyricsService::kBaseUrlKey), server.baseUrl());
    MprisPlayers players(QDBusConnection::sessionBus());
    QNetworkAccessManager network;
    NowPlayingService playing(players, live, stored, network);
    LyricsService lyrics(stored, network, [&playing] { return playing.track(); });
    playing.start();

    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] {
        tools.add(homeModule(notchStores.settings, *controller, tools));
        tools.add(revenueModule(
            revenue.sales(), revenue.ticker(), [&revenue]() -> VisitorsModel& { return revenue.visitors(); },
            revenue.googleSignIn(), stored, urls, [] {}));
        tools.add(askModule(model, live));
        tools.add(nowPlayingModule(playing, lyrics));
    });

    // The sales are in before any frame moves the clock on: the figures
    // that run to the end of the month (the pace) are worked out at the
    // time they come.
    revenue.sales().refresh();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return revenue.sales().lastRefreshed().has_value() && !revenue.sales().loading() &&
                   revenue.sales().subscriptionSummary().has_value();
        },
        20000))
        << "the provider's replies never came";

    // The question field keeps the keyboard: its caret stands still.
    QuorvelTest::StillCaret caret;
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        expectPicture(ToolID::sales, QStringLiteral("revenue"), [&] {
            return revenue.sales().lastRefreshed().has_value() && !revenue.sales().loading() &&
                   revenue.sales().subscriptionSummary().has_value();
        });
        expectPicture(ToolID::nowPlaying, QStringLiteral("now-playing"), [&] {
            return playing.track() && !playing.artwork().isNull() &&
                   lyrics.state() == LyricsService::State::found;
        });

        // A question typed into Ask and sent with Return.
        AskTool* ask = askWhenWaterBoils();
        ASSERT_NE(ask, nullptr) << "no Ask view ready for a question";
        expectPicture(ToolID::ask, QStringLiteral("ask-answered"),
                      [&] { return ask->sends() == 1 && !ask->running() && !ask->answer().isEmpty(); });
        // The next look starts from an empty question.
        ask->again();
        closeAndGiveKeyboardBack();
    }
}

// The states a tool shows when there is nothing to show or its source
// fails: Weather when the forecast server answers with an error, Stocks
// with no tickers, Calendar and Reminders over a service with nothing in
// it, and Emoji when a search finds nothing; and Shortcuts with three
// shortcuts in its folder.
TEST_F(PanelPicturesIntegration, EmptyAndFailingStates) {
    QUORVEL_NEEDS(X11::available(), "display");
    UserDefaults& stored = *defaults;
    LiveStatus& live = notchStores.live;
    QuorvelTest::LocalHttpServer server;
    server.setFallback(
        [](const QuorvelTest::HttpRequest&) { return QuorvelTest::HttpReply::withStatus(503, "{}"); });
    stored.set(WeatherStore::baseUrlKey, server.baseUrl());
    stored.set(WeatherStore::placeKey, QJsonObject{{"name", "Oslo"}, {"lat", 59.91}, {"lon", 10.74}});
    stored.set(StocksStore::baseUrlKey, server.baseUrl());
    stored.set(StocksStore::symbolsKey, QString());
    QuorvelTest::NoCities cities;
    WeatherStore weather(stored, cities);
    StocksStore stocks(stored);

    auto service = std::make_shared<Testing::FakeCalendarService>();
    PortedEventStore events(service, stored);
    events.requestCalendarAccess();
    events.requestRemindersAccess();
    events.waitForIdle();
    waits.push_back([&] { events.waitForIdle(); });

    const QString folder = dir.filePath(QStringLiteral("Shortcuts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"Back up photos", "Start the day", "Tidy downloads"}) {
        QFile script(folder + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ShortcutsModel shortcuts(ShortcutRunner(folder.toStdString()), stored, *clock, live);

    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] {
        tools.add(homeModule(notchStores.settings, *controller, tools));
        tools.add(weatherModule(weather));
        tools.add(stocksModule(stocks));
        tools.add(calendarModule(events));
        tools.add(remindersModule(events, live));
        tools.add(shortcutsModule(shortcuts));
        tools.add(emojiModule(stored, live,
                              []() -> const QuorvelKit::EmojiCatalogue& { return emojiCatalogue(); }));
    });

    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        expectPicture(ToolID::weather, QStringLiteral("weather-error"),
                      [&] { return !weather.loading() && weather.error().has_value(); });
        expectPicture(ToolID::stocks, QStringLiteral("stocks-empty"));
        expectPicture(ToolID::calendar, QStringLiteral("calendar-empty"));
        expectPicture(ToolID::reminders, QStringLiteral("reminders-empty"));
        expectPicture(ToolID::shortcuts, QStringLiteral("shortcuts"),
                      [&] { return shortcuts.names().size() == 3; });

        // A search typed into Emoji's field that matches nothing (the
        // field keeps the keyboard: its caret stands still).
        QuorvelTest::StillCaret caret;
        controller->state().setTool(ToolID::emoji);
        controller->setOpen(true);
        settle();
        EmojiTool* emoji = nullptr;
        for (QWidget* w : platform->window()->widget()->findChildren<QWidget*>())
            if (auto* view = dynamic_cast<EmojiTool*>(w); view && view->isVisible()) emoji = view;
        ASSERT_NE(emoji, nullptr) << "no Emoji view";
        QuorvelTest::UserInput::click(emoji->searchField());
        QuorvelTest::UserInput::type(emoji->searchField(), QStringLiteral("zebra crossing"));
        QuorvelTest::UserInput::leaveWindow(emoji);
        expectPicture(ToolID::emoji, QStringLiteral("emoji-no-results"));
        emoji->setQuery(QString());
        closeAndGiveKeyboardBack();
    }
}

// The closed notch's ears with something to tell: the day's revenue
// figure, the nearest plan limit read from the usage folder, and a timer
// running under the live-activity style.
TEST_F(PanelPicturesIntegration, ClosedNotchEarsWithFigures) {
    QUORVEL_NEEDS(X11::available(), "display");
    UserDefaults& stored = *defaults;
    QDir().mkpath(dir.filePath("home/.claude"));
    QDir().mkpath(dir.filePath("support/claude"));
    {
        QFile limits(dir.filePath("support/claude/limits.json"));
        ASSERT_TRUE(limits.open(QIODevice::WriteOnly));
        limits.write(
            R"({"rate_limits":{"five_hour":{"used_percentage":64},"seven_day":{"used_percentage":20}}})");
    }
    AIUsageStore::Places places;
    places.home = dir.filePath("home").toStdString();
    places.support = dir.filePath("support").toStdString();
    places.calendar = [] { return QuorvelKit::Calendar("UTC"); };
    AIUsageStore usage(places);
    usage.refresh();
    usage.waitForBackgroundWork();
    waits.push_back([&] { usage.waitForBackgroundWork(); });

    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] {
        tools.add(homeModule(notchStores.settings, *controller, tools));
        tools.add(aiUsageModule(usage, stored));
    });
    // The figure Revenue publishes once a provider's day is fetched.
    notchStores.ears.revenueFigure = [] { return std::optional<QString>(QStringLiteral("$1.2k")); };
    // The nearest limit, as the application's limit watch hands it to the
    // ears.
    AgentAlerts alerts(*defaults, alertActions());
    LimitWatch watch(usage, notchStores.settings, alerts);
    watch.start();
    notchStores.ears.limitGlance = [&watch] { return limitEar(watch); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return notchStores.ears.currentLimit().has_value(); }, 10000))
        << "the limit watch found no limit";
    // A focus session ends 25 minutes from now.
    notchStores.live.setTimerEndsAt(clock->now().adding(25 * 60));
    QWidget* window = platform->window()->widget();

    using QuorvelKit::ClosedStyle;
    const std::vector<std::pair<ClosedStyle, const char*>> styles = {
        {ClosedStyle::agentRevenue, "closed-agentRevenue-figure"},
        {ClosedStyle::agentLimit, "closed-agentLimit-figure"},
        {ClosedStyle::liveActivity, "closed-liveActivity-timer"},
    };
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        for (const auto& [style, name] : styles) {
            notchStores.settings.setClosedStyle(style);
            // The ears of the style before leave over a few frames; the
            // timer's figure moves with the clock, so the picture is taken
            // after the same frames on every run.
            settle();
            settle();
            const QImage shown = QuorvelTest::windowOnScreen(*window).copy(0, 0, window->width(), 48);
            const QString reference = lookFolder(look) + "/" + QString::fromLatin1(name);
            const std::string failure = QuorvelTest::compareWithReference(shown, reference);
            EXPECT_TRUE(failure.empty()) << reference.toStdString() << ": " << failure;
        }
        notchStores.settings.setClosedStyle(ClosedStyle::plain);
        settle();
    }
}

// The tools fed by others when their source refuses: Revenue when the
// payment provider rejects the key, and Ask when the model server fails
// the question.
TEST_F(PanelPicturesIntegration, ToolsWhoseSourceFails) {
    QUORVEL_NEEDS(X11::available(), "display");
    QUORVEL_NEEDS(QuorvelTest::keyringAvailable(), "keyring");
    UserDefaults& stored = *defaults;
    LiveStatus& live = notchStores.live;
    QuorvelTest::LocalHttpServer server;
    server.route("GET", "/v1/balance_transactions",
                 QuorvelTest::HttpReply::fixture(QStringLiteral("revenue/stripe-error.json"), 401));
    server.route("GET", "/v1/models", QuorvelTest::HttpReply::json(R"({"data":[{"id":"local-7b"}]})"));
    server.route("POST", "/v1/chat/completions",
                 QuorvelTest::HttpReply::json(R"({"error":{"message":"model crashed"}})", 500));
    server.setFallback(
        [](const QuorvelTest::HttpRequest&) { return QuorvelTest::HttpReply::withStatus(404, "{}"); });

    const SalesKeyOnServer salesKey(server.baseUrl(), QStringLiteral("rk_live_revoked"));
    ASSERT_TRUE(salesKey.saved) << "the key never reached the keyring";
    RevenueStores revenue(stored);
    UrlIntake urls;
    ModelServerSettings modelSettings{server.baseUrl(), {}};
    LocalModelServer model([&modelSettings] { return modelSettings; });

    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] {
        tools.add(homeModule(notchStores.settings, *controller, tools));
        tools.add(revenueModule(
            revenue.sales(), revenue.ticker(), [&revenue]() -> VisitorsModel& { return revenue.visitors(); },
            revenue.googleSignIn(), stored, urls, [] {}));
        tools.add(askModule(model, live));
    });
    revenue.sales().refresh();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return revenue.sales().lastRefreshed().has_value() && !revenue.sales().loading(); }, 20000))
        << "the provider's reply never came";

    QuorvelTest::StillCaret caret;
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        expectPicture(ToolID::sales, QStringLiteral("revenue-key-rejected"));

        AskTool* ask = askWhenWaterBoils();
        ASSERT_NE(ask, nullptr) << "no Ask view ready for a question";
        expectPicture(ToolID::ask, QStringLiteral("ask-error"),
                      [&] { return ask->sends() == 1 && !ask->running() && ask->errorText().has_value(); });
        ask->again();
        closeAndGiveKeyboardBack();
    }
}

// System on a laptop running on its battery (the other pictures are of
// one on mains power).
TEST_F(PanelPicturesIntegration, SystemOnBattery) {
    QUORVEL_NEEDS(X11::available(), "display");
    QuorvelTest::HeldInhibitor inhibitor;
    KeepAwake keep(inhibitor, [](const QString&) {});
    SystemMonitor machine(QuorvelTest::busyLaptop(true));
    waits.push_back([&] { machine.waitForSamples(); });
    const ClosesFirst closing{controller};
    ToolRegistry& tools = notchStores.tools;
    startNotch([&] {
        tools.add(homeModule(notchStores.settings, *controller, tools));
        tools.add(systemModule(machine, keep, 8));
    });
    // The machine's history: thirty samples two seconds apart.
    machine.show();
    for (int i = 0; i < 30; ++i) {
        clock->advance(SystemMonitor::kInterval);
        machine.waitForSamples();
        QApplication::processEvents();
    }
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        notchStores.settings.setTheme(look);
        expectPicture(ToolID::system, QStringLiteral("system-battery"));
    }
}

} // namespace
