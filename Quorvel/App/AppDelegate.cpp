#include "Quorvel/App/AppDelegate.h"
#include "Quorvel/App/QuitSignals.h"

#include "Quorvel/App/AgentAlertsBridge.h"
#include "Quorvel/App/BuildId.h"
#include "Quorvel/App/AlertsWiring.h"
#include "Quorvel/App/AppStores.h"
#include "Quorvel/App/RevenueWiring.h"
#include "Quorvel/Tools/Revenue/RevenueStores.h"
#include "Quorvel/App/ToolList.h"
#include "Quorvel/App/VoiceWiring.h"
#include "Quorvel/Shell/AppIcon.h"
#include "Quorvel/Shell/ToolApi/ClosedEarFeeds.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Shell/AppHotkey.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/AppUpdater.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Shell/Panel/OpenPanel.h"
#include "Quorvel/Platform/MotionPreference.h"
#include "Quorvel/Platform/X11/X11EventHub.h"
#include "Quorvel/Platform/X11/X11NotchPlatform.h"
#include "Quorvel/Features/SettingsWindow/SettingsWindowController.h"
#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"
#include "Quorvel/Features/Voice/VoiceKey.h"
#include "Quorvel/Features/FirstRun/FirstRunWindows.h"
#include "Quorvel/Features/FirstRun/OnboardingSteps.h"
#include "Quorvel/Features/FirstRun/SetupSteps.h"
#include "Quorvel/Foundation/MemoryTuning.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Platform/ColorSchemePreference.h"
#include "Quorvel/Shell/StatusMenu.h"
#include "Quorvel/App/TestHook.h"
#include "Quorvel/Foundation/KeyboardFocus.h"
#include "Quorvel/Foundation/UrlIntake.h"
#include "Quorvel/Platform/AppInstance.h"
#include "Quorvel/Platform/DesktopSession.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/System/KeepAwake.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDesktopServices>
#include <QIcon>
#include <QPixmap>
#include <QMediaDevices>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

namespace Quorvel {

const QUrl& websiteURL() {
    static const QUrl url(QStringLiteral("https://quorvel.app"));
    return url;
}

AppDelegate::LaunchSteps AppDelegate::defaultLaunchSteps(AppStores& stores, NotchController& notch,
                                                         OnboardingWindowController& onboarding,
                                                         WhatsNewWindowController& whatsNew) {
    LaunchSteps steps;
    steps.startNotchController = [&stores, &notch] {
        notch.start();
        // The system-wide keys act on the notch: the chord toggles it, and
        // Escape (grabbed while an unpinned panel is open or the assistant listens)
        // goes through the notch's Escape order.
        AppHotkey::Actions& keys = stores.hotkey().actions();
        keys.toggle = [&notch] { notch.toggle(); };
        keys.escape = [&notch] { notch.handleEscape(); };
    };
    steps.whenNotchShown = [&notch](std::function<void()> then) { notch.whenShown(std::move(then)); };
    steps.registerHotkey = [&stores] {
        auto& settings = stores.settings;
        AppHotkey& hotkey = stores.hotkey();
        hotkey.registerToggle(settings.hotkeyOn());
        // Switching the setting later grabs or releases the chord again.
        QObject::connect(&settings, &AppSettings::hotkeyRegistrationRequested, &settings,
                         [&hotkey](bool on) { hotkey.registerToggle(on); });
    };
    // Each tool's own launch step (the music service, the clipboard
    // watcher, the sales ticker), in the tool list's order.
    steps.startTools = [&stores] { stores.tools().launchAll(); };
    // The alert centre: relayed agent events, hook repair, the limit watch.
    steps.startAgentAlerts = [&stores] { startAlerts(stores); };
    steps.startUpdater = [&stores] { stores.updater().start(); };
    steps.buildStatusItem = [&stores, &notch] {
        // Lives as long as the application.
        auto* menu = new StatusMenu({
                                        // Decided from the notch as it was when the menu opened: the
                                        // click on the tray icon may already have closed the panel.
                                        .openNotch = [&notch] { notch.openFromMenu(); },
                                        .menuShown = [&notch] { notch.menuWillOpen(); },
                                        .openSettings = [] { SettingsRoute::open(SettingsTab::general); },
                                        .quit = [] { QCoreApplication::quit(); },
                                        .clicked = [&notch] { notch.trayClicked(); },
                                    },
                                    stores.updater(), qApp);
        KeepAwake& keep = stores.keepAwake();
        menu->setKeepAwake({
            .active = [&keep] { return keep.active(); },
            .endsAt = [&keep] { return keep.endsAt(); },
            .start =
                [&keep](int tag) {
                    if (tag >= 0 && tag < int(QuorvelKit::kAllKeepAwakeOptions.size()))
                        keep.start(QuorvelKit::kAllKeepAwakeOptions[std::size_t(tag)]);
                },
            .stop = [&keep] { keep.stop(true); },
        });
        menu->show();
    };
    steps.showOnboarding = [&onboarding](int step) {
        onboarding.show(step);
        TestHook::recordLaunch(QStringLiteral("onboarding shown"));
    };
    steps.showWhatsNew = [&whatsNew] {
        TestHook::recordLaunch(whatsNew.showIfNeeded() ? QStringLiteral("whats-new due")
                                                       : QStringLiteral("whats-new none"));
    };
    return steps;
}

AppDelegate::AppDelegate(LaunchSteps steps, UserDefaults& defaults, QObject* parent)
    : QObject(parent), steps_(std::move(steps)), defaults_(defaults) {}

AppDelegate::AppDelegate(AppStores& stores, NotchController& notch, OnboardingWindowController& onboarding,
                         WhatsNewWindowController& whatsNew, QObject* parent)
    : AppDelegate(defaultLaunchSteps(stores, notch, onboarding, whatsNew), stores.defaults, parent) {}

bool AppDelegate::didOnboard(const UserDefaults& defaults) {
    return defaults.boolValue(QStringLiteral("didOnboard")).value_or(false);
}

void AppDelegate::applicationDidFinishLaunching() {
    if (launched_) return;
    launched_ = true;
    auto run = [](const std::function<void()>& step) {
        if (step) step();
    };
    run(steps_.startNotchController);
    if (steps_.whenNotchShown) {
        QPointer<AppDelegate> self(this);
        steps_.whenNotchShown([self] {
            if (self) self->afterNotchShown();
        });
    } else {
        afterNotchShown();
    }
}

void AppDelegate::afterNotchShown() {
    auto run = [](const std::function<void()>& step) {
        if (step) step();
    };
    run(steps_.registerHotkey);
    run(steps_.startTools);
    run(steps_.startAgentAlerts);
    run(steps_.startUpdater);
    run(steps_.buildStatusItem);
    if (!didOnboard(defaults_) && steps_.showOnboarding) steps_.showOnboarding(0);
    run(steps_.showWhatsNew);
    TestHook::recordLaunch(QStringLiteral("launched"));
}

void installFirstRun(AppStores& stores, NotchController& notch, AgentAlertsLink& alerts,
                     OnboardingWindowController& onboarding, WhatsNewWindowController& whatsNew) {
    FirstRunServices services{
        .settings = &stores.settings,
        .defaults = &stores.defaults,
        .alerts = &alerts,
        // Home, also when the notch is open already; opened when closed.
        .openHome =
            [&notch] {
                notch.state().setTool(QuorvelKit::ToolID::home);
                if (!notch.state().open()) notch.toggle();
            },
        .flash = [&stores](const QString& text) { stores.live.showFlash(text); },
        .version = QCoreApplication::applicationVersion(),
        .notch = {},
        .events = &stores.events(),
        .camera = {},
        .voice = &stores.voiceSettings(),
    };
    // The welcome's one-time demonstration moves the real notch.
    services.notch.isOpen = [&notch] { return notch.state().open(); };
    services.notch.isPinned = [&notch] { return notch.state().pinned(); };
    services.notch.showHome = [&notch] { notch.state().setTool(QuorvelKit::ToolID::home); };
    services.notch.setOpen = [&notch](bool open) { notch.setOpen(open); };
    onboarding.setServices(services);
    whatsNew.setServices(services);
    installFirstRunSteps();
    installSetupSteps();
}

namespace {
// A preview still being decoded when the program ends would use Qt's image
// plugins while they are torn down: the application object waits for it
// on its way out.
QPointer<ShelfThumbnails>& exitingThumbnails() {
    static QPointer<ShelfThumbnails> thumbnails;
    return thumbnails;
}
void keepThumbnailsUntilExit(ShelfThumbnails& thumbnails) {
    exitingThumbnails() = &thumbnails;
    qAddPostRoutine([] {
        if (ShelfThumbnails* t = exitingThumbnails()) t->waitUntilIdle();
    });
}
} // namespace

void installKeyboardFocus(NotchController& controller) {
    QPointer<NotchController> notch(&controller);
    KeyboardFocus::setHandler([notch](bool take, QWidget* field) {
        if (take && notch) notch->fieldWantsKeyboard(field);
    });
}

int runApplication(int& argc, char** argv) {
    MemoryTuning::apply();
    // Quorvel is an X11 client; in a Wayland session it runs on the
    // desktop's Xwayland unless the user picked a platform themselves.
    DesktopSession::apply(DesktopSession::decide(DesktopSession::current()));
    // Every view is painted in software. Without the GL integration the
    // media pipeline (the welcome film, the mirror) hands its frames over in
    // memory, which works on every X server, also one whose GL is broken or
    // missing, where the GL path stops the film with a stream error.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    // Qt's software painter splits every fill taller than about a hundred
    // rows into slices for the global thread pool and waits for them all.
    // On the interface thread the application runs them in place (see
    // GuiThreadFills.cpp); image work on our worker threads still hands its
    // slices over, to one helper thread: on a many-core machine waking a
    // thread per slice costs more than the slices save. Nothing of ours
    // uses that pool, so no slow job can hold the slices up.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    // The first-run windows and the desktop's task switcher show it.
    QApplication::setWindowIcon(AppIcon::icon());
    // A tray utility: closing a window (settings, onboarding) never quits;
    // only the tray menu's Quit does.
    app.setQuitOnLastWindowClosed(false);

    // One notch per session: a second start (a manual launch beside the
    // autostarted one) hands its URLs to the first and ends before it shows
    // anything or starts a timer.
    const QList<QUrl> urls = AppInstance::urls(QCoreApplication::arguments().mid(1));
    std::unique_ptr<AppInstance> instance = AppInstance::claimForSession();
    if (instance->role() == AppInstance::Role::secondary) {
        if (instance->forward(urls)) {
            std::fprintf(stderr, "quorvel: already running in this session; handed over %d URL(s)\n",
                         int(urls.size()));
            return 0;
        }
        // No answer: the first one may have ended meanwhile. Try once more
        // to be the one.
        instance = AppInstance::claimForSession();
        if (instance->role() == AppInstance::Role::secondary) {
            std::fprintf(stderr, "quorvel: another Quorvel runs in this session but does not answer\n");
            return 1;
        }
    }

    // From here on the session's end (SIGTERM, SIGHUP) and Ctrl+C quit
    // through the application's quit path, so pending saves are written; a
    // signal that comes during the start is acted on once the loop runs.
    QuitSignals::install();

    // End-to-end tests read what the views show; off unless they ask.
    TestHook::start();
    // Qt's default font here is DejaVu Sans: every view draws with Inter,
    // falling back to Noto Color Emoji. Reduce Motion follows the desktop.
    Fonts::applyApplicationFont();
    if (MotionPreference* motion = MotionPreference::start())
        QObject::connect(motion, &MotionPreference::reduceMotionChanged, motion,
                         [](bool reduce) { AnimationDriver::shared().setReduceMotion(reduce); });

    // Every store of the run, made once and handed to what uses it. Kept
    // until the process ends: the notch's window, the tray menu and the
    // settings window hold them to the last event.
    auto* live = new LiveStatus;
    auto* appSettings = new AppSettings(UserDefaults::standard());
    auto* stores = new AppStores(UserDefaults::standard(), *live, *appSettings);
    keepThumbnailsUntilExit(stores->shelfThumbnails());

    // The notch on the X11 desktop; Escape is grabbed through the hot-key
    // service while the notch asks for it. Both live for the whole run.
    // Under Xwayland the pointer is followed over the notch window itself.
    const auto pointerSource =
        DesktopSession::isWayland() && QApplication::platformName() == QLatin1String("xcb")
            ? X11NotchPlatform::PointerSource::notchWindow
            : X11NotchPlatform::PointerSource::wholeDisplay;
    AppHotkey& hotkey = stores->hotkey();
    // The display's events reach the notch's pointer and drag listeners
    // through one hub, kept to the end of the process like the notch.
    auto* x11Events = new X11::EventHub;
    auto* notch = new NotchController(
        std::make_unique<X11NotchPlatform>(
            *x11Events,
            [&hotkey](bool wanted) { hotkey.setEscapeKey(wanted, AppHotkey::EscapeClient::panel); },
            pointerSource),
        NotchController::Stores{stores->settings, stores->live, stores->tools(), stores->ears()});
    installKeyboardFocus(*notch);
    // What later starts hand over, and the desktop shortcut's toggle. Only
    // the number of URLs is logged: a sign-in redirect carries a code.
    UrlIntake& urlIntake = stores->urlIntake();
    TestHook::recordUrls(urlIntake);
    instance->setRequests({
        .openUrls =
            [&urlIntake](const QList<QUrl>& handed) {
                qInfo("quorvel: %d URL(s) handed over by another start", int(handed.size()));
                urlIntake.deliver(handed);
            },
        .toggle = [notch] { notch->toggle(); },
    });
    // The panel and the tools take their places in the notch before it shows.
    // The settings window follows the desktop's light or dark preference.
    if (ColorSchemePreference* scheme = ColorSchemePreference::start())
        QObject::connect(scheme, &ColorSchemePreference::darkChanged, scheme,
                         [](bool dark) { SettingsAppearance::shared().setDark(dark); });
    OpenPanel::install();
    installTools(*stores, *notch);
    stores->tools().feedEars(stores->ears());
    installAlerts(*stores, *notch);
    installRevenueAlerts(*stores);
    VoiceWiring::install(*stores, *notch);
    // The first-run windows and the settings window, kept for the run. The
    // settings window reads and switches the alert centre installed above.
    auto* onboarding = new OnboardingWindowController;
    auto* whatsNew = new WhatsNewWindowController;
    auto* alertsLink = new AgentAlertsBridge(*stores->alerts(), &app);
    auto* settingsWindow = new SettingsWindowController({
        .settings = &stores->settings,
        .alerts = alertsLink,
        .revenueAlerts = makeRevenueAlertsLink(*stores->alerts(), &app),
        .sales = &stores->revenue().sales(),
        .visitors = [stores]() -> VisitorsModel& { return stores->revenue().visitors(); },
        .googleSignIn = &stores->revenue().googleSignIn(),
        .showOnboarding = [onboarding](int step) { onboarding->show(step); },
        .showWhatsNew = [whatsNew] { whatsNew->showLatest(); },
        .openNotch =
            [notch] {
                if (!notch->state().open()) notch->toggle();
            },
        .openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); },
        .loadVoiceKey = [] { return loadVoiceKey(); },
        .hasMicrophone = [] { return !QMediaDevices::audioInputs().isEmpty(); },
        .updater = &stores->updater(),
        .version = QStringLiteral(QUORVEL_VERSION),
        .build = QString::fromUtf8(buildIdentifier()),
    });
    SettingsRoute::setOpener(
        [settingsWindow](SettingsTab tab, const QString& section) { settingsWindow->show(tab, section); });
    installFirstRun(*stores, *notch, *alertsLink, *onboarding, *whatsNew);
    AppDelegate delegate(*stores, *notch, *onboarding, *whatsNew);
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    VoiceWiring::startProbe(*stores, *notch);
    // This start's own URLs, once the launch sequence has run.
    // (The delegate asks the notch first, so its steps run before these.)
    if (!urls.isEmpty())
        QTimer::singleShot(0, &delegate, [notch, &urlIntake, urls] {
            notch->whenShown([&urlIntake, urls] { urlIntake.deliver(urls); });
        });
    // Watched only now: a nested loop during the start cannot quit the
    // application before its own loop runs.
    QuitSignals::watch([](int signal) {
        qInfo("quorvel: signal %d, quitting", signal);
        // Queued behind what already waits (keys typed a moment ago), so
        // those reach their views and are saved with the rest.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    return app.exec();
}

} // namespace Quorvel
