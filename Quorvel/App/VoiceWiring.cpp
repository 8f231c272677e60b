/*
 * Hands the voice center a set of functions through which it reaches the notch, the clipboard, the
 * Escape key and the stores, so that it needs to know none of them directly. `install` sets these
 * hooks, gives the notch its voice source and, under the test hook, records phases and answers.
 * `startProbe` then attaches the skills and queues one request from the environment. It belongs
 * after `install`, or the request would run without the hooks and leave no phases in the record.
 */
#include "Quorvel/App/VoiceWiring.h"

#include "Quorvel/App/AppStores.h"
#include "Quorvel/App/TestHook.h"
#include "Quorvel/Features/Voice/VoiceCenter.h"
#include "Quorvel/Features/Voice/VoiceNotchSource.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Shell/AppHotkey.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Shell/NotchController.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "Quorvel/Tools/Revenue/RevenueStores.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "Quorvel/Tools/Todos/TodoStore.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <filesystem>

namespace Quorvel::VoiceWiring {

namespace {

// These words are what the probe file holds, so a test that reads it depends on them. The switch
// has no default, which lets the compiler warn about a phase added without a name.
const char* phaseName(VoicePhase phase) {
    switch (phase) {
    case VoicePhase::idle:
        return "idle";
    case VoicePhase::listening:
        return "listening";
    case VoicePhase::thinking:
        return "thinking";
    case VoicePhase::answer:
        return "answer";
    }
    return "?";
}

// Opens, appends and closes for each line, so a reader sees it without waiting for the program to
// end. Lines of an earlier run in the same folder stay in front. When the file cannot be opened
// the line is dropped, as a probe must not disturb the assistant.
void probeLine(const QString& line) {
    const QString folder = TestHook::directory();
    if (folder.isEmpty()) return;
    QFile file(QDir(folder).filePath(QString::fromLatin1(kProbeFileName)));
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    file.write(line.toUtf8() + '\n');
}

// The stores the voice skills read and drive. Each is looked up when a
// skill runs, so a store made late is still the one used.
VoiceSkillStores skillStores(AppStores& stores, NotchController& notch) {
    // Every entry captures `stores` or `notch` by reference or nothing at all, so both must
    // outlive the skills. The alert centre is passed on as the pointer it is, while most other
    // stores come as references.
    return {
        .timers = [&stores]() -> TimersStore& { return stores.timers(); },
        .todos = [&stores]() -> TodoStore& { return stores.todos(); },
        .note = [&stores]() -> QuickNoteFile& { return stores.quickNote(); },
        .clipboard = [&stores]() -> ClipboardStore& { return stores.clipboard(); },
        .nowPlaying = [&stores]() -> NowPlayingService& { return stores.nowPlaying(); },
        .shortcuts = [&stores]() -> ShortcutsModel& { return stores.shortcuts(); },
        .events = [&stores]() -> PortedEventStore& { return stores.events(); },
        .panelOpen = [&notch] { return notch.state().open(); },
        .setPanelOpen = [&notch](bool open) { notch.setOpen(open); },
        .showTool = [&notch](QuorvelKit::ToolID tool) { notch.state().setTool(tool); },
        .flash = [&stores](const QString& text) { stores.live.showFlash(text); },
        .sales = [&stores]() -> SalesModel& { return stores.revenue().sales(); },
        .aiUsage = [&stores]() -> AIUsageStore& { return stores.aiUsage(); },
        .alerts = [&stores] { return stores.alerts(); },
        .weather = [&stores]() -> WeatherStore& { return stores.weather(); },
        .stocks = [&stores]() -> StocksStore& { return stores.stocks(); },
        .stocksBaseUrl =
            [&stores] {
                // Read from the defaults at each call, so a changed address is used by the next
                // lookup; without a stored value the built-in one applies.
                return stores.defaults.stringValue(StocksStore::baseUrlKey)
                    .value_or(StocksStore::defaultBaseUrl);
            },
        .systemProbes = [] { return SystemMonitor::machineProbes(); },
        .powerSupplies = [] { return std::filesystem::path("/sys/class/power_supply"); },
    };
}

} // namespace

// The hooks run long after this returns and hold references to both arguments, which therefore
// must outlive the center's use of them.
void install(AppStores& stores, NotchController& notch) {
    VoiceCenter& center = stores.voiceCenter();
    center.setHooks({
        .updateMousePassThrough = [&notch] { notch.updateMousePassThrough(); },
        .panelOpen = [&notch] { return notch.state().open(); },
        .setPanelOpen = [&notch](bool open) { notch.setOpen(open); },
        .showTool = [&notch](QuorvelKit::ToolID tool) { notch.state().setTool(tool); },
        .flash = [&stores](const QString& text) { stores.live.showFlash(text); },
        .setEscapeKey =
            [&stores](bool wanted) {
                // Records the request before it is passed on: a wanted key gives "escape 1", a
                // released one "escape 0". The check here spares building the text in normal use;
                // probeLine makes its own.
                if (!TestHook::directory().isEmpty())
                    probeLine(QStringLiteral("escape %1").arg(wanted ? 1 : 0));
                // The request carries the voice client's name, which tells the hotkey object who
                // is asking.
                stores.hotkey().setEscapeKey(wanted, AppHotkey::EscapeClient::voice);
            },
        .copyText =
            [](const QString& text) {
                QClipboard* clipboard = QGuiApplication::clipboard();
                clipboard->clear();
                clipboard->setText(text);
            },
        .openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); },
        .watchlist = [&stores] { return stores.stocks().symbols(); },
        .calendar = {},
    });
    notch.setVoiceSource(new VoiceNotchSource(center, &center, &stores.tools()));
    // Decided once, at install: without the folder no recording is connected at all. The center is
    // both sender and context, so the connections end with it.
    if (!TestHook::directory().isEmpty()) {
        QObject::connect(&center, &VoiceCenter::phaseChanged, &center, [](VoicePhase phase) {
            probeLine(QStringLiteral("phase ") + QLatin1String(phaseName(phase)));
        });
        QObject::connect(&center, &VoiceCenter::answerChanged, &center, [&center] {
            // The answer can be absent when this signal comes, so it is tested before use; a
            // cleared answer leaves no line.
            if (center.answer()) probeLine(QStringLiteral("answer ") + center.answer()->text);
        });
    }
}

void startProbe(AppStores& stores, NotchController& notch) {
    // Both variables are needed. The folder alone only records, and a request without the folder
    // is ignored.
    if (TestHook::directory().isEmpty()) return;
    const QString request = qEnvironmentVariable(kProbeEnvironment);
    if (request.isEmpty()) return;
    VoiceCenter& center = stores.voiceCenter();
    // The skills are attached before the request is queued, so they are in place when it is
    // handled.
    center.setSkills(std::make_shared<VoiceSkills>(skillStores(stores, notch)));
    // A zero delay puts the request off until the event loop runs, after the current launch step
    // has returned. The text is captured by value because `request` is gone by then, and a center
    // destroyed earlier cancels the call.
    QTimer::singleShot(0, &center, [&center, request] { center.handle(request); });
}

} // namespace Quorvel::VoiceWiring
