/*
 * Lets a test put voice intents to VoiceSkills as plain function calls and then look at what
 * changed in the stores. An intent goes from ask to run, which alternates event processing with
 * small steps of virtual time until the coroutine has its answer; confirm takes an answer's second
 * step through the same loop. The skills find the stores through the lambdas of table, which look
 * up the rig's members when called. The virtual clock is installed globally, before the stores are
 * built and until the rig is destroyed, so two rigs must not overlap.
 */
#pragma once
// The action skills against real stores in a scratch folder: the to-do
// file, the note file, the timers, the clipboard history, the event store
// (over a calendar service answering from memory) and the Shortcuts folder.
// Virtual time; the stores' worker results are delivered as the rig pumps.
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/MediaPlayers.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Platform/ShortcutRunner.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "Quorvel/Tools/Todos/TodoStore.h"
#include "tests/Quorvel/Tools/Clipboard/FakeClipboard.h"
#include "tests/support/FakeCalendarService.h"
#include "tests/support/TestFiles.h"

#include "QuorvelKit/Clipboard/ClipEntry.h"
#include "QuorvelKit/Voice/VoiceIntent.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace QuorvelTest {

using namespace Quorvel;
using QuorvelKit::Date;

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A desktop where no media player runs.
class NoPlayers : public MediaPlayers {
public:
    void start() override {}
    QStringList players() const override { return {}; }
    // Calls back before returning, with an empty list, so a reader never waits for players that
    // are not there.
    void readAll(std::function<void(std::vector<QuorvelKit::MprisPlayerState>)> done) override { done({}); }
    // Reports failure at once, with a reason; the two position calls below fail the same way but
    // leave the reason empty.
    void send(const QString&, Command, Done done) override { done({false, QStringLiteral("No player")}); }
    void setPosition(const QString&, const QString&, qint64, Done done) override { done({false, {}}); }
    void seekBy(const QString&, qint64, Done done) override { done({false, {}}); }
    bool openMusicApp() override { return false; }
};

struct SkillsRig {
    static constexpr double kStart = 1'800'000'000; // 2027-01-15 08:00 UTC, a Friday

    // The clips are the history the clipboard store finds on disk when it starts, as if kept from
    // an earlier run.
    explicit SkillsRig(std::vector<QuorvelKit::ClipEntry> clips = {}, Date start = Date::fromUnix(kStart)) {
        clock = std::make_shared<VirtualClock>(start);
        // Comes before the stores, so that they are constructed under virtual time.
        Clock::install(clock);
        if (!clips.empty()) {
            // The file object ends with this block, which closes it and flushes the history before
            // the clipboard store reads the same path. Without clips no file is written.
            QFile file(path("clipboard.json"));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::fromStdString(QuorvelKit::ClipHistoryFile::encode(clips)));
        }
        todos = std::make_unique<TodoStore>(path("todos.json"), &live);
        note = std::make_unique<QuickNoteFile>(path("note.txt"));
        timers = std::make_unique<TimersStore>(live);
        clipboard = std::make_unique<ClipboardStore>(board, ClipboardApps{}, live, path("clipboard.json"));
        clipboard->start();
        // Waits for the load, so that the first question already sees the clips passed in.
        clipboard->waitUntilLoaded();
        defaults = std::make_unique<UserDefaults>(path("defaults.json"));
        calendarService = std::make_shared<Testing::FakeCalendarService>();
        events = std::make_unique<PortedEventStore>(calendarService, *defaults);
        shortcuts =
            std::make_unique<ShortcutsModel>(ShortcutRunner(scratch / "Shortcuts"), *defaults, *clock, live);
        // Built over NoPlayers and never started here, so media intents meet a desktop with
        // nothing to play.
        nowPlaying = std::make_unique<NowPlayingService>(players, live, *defaults, network);
        skills = std::make_unique<VoiceSkills>(table(),
                                               VoiceSkills::Environment{
                                                   .fullName = [] { return QStringLiteral("Ada Lovelace"); },
                                                   .calendar = [] { return QuorvelKit::Calendar("UTC"); },
                                               });
    }
    // The skills go first, while the stores they reach still exist. The event store then finishes
    // its work before the virtual clock is uninstalled; the remaining members are destroyed after
    // this body.
    ~SkillsRig() {
        skills.reset();
        events->waitForIdle();
        Clock::install(nullptr);
    }

    QString path(const char* name) const { return qs(scratch / name); }

    // The skills' table over these stores and a panel that only records.
    VoiceSkillStores table() {
        // Each lambda captures this, so the rig must not be moved once the skills are built.
        return {
            .timers = [this]() -> TimersStore& { return *timers; },
            .todos = [this]() -> TodoStore& { return *todos; },
            .note = [this]() -> QuickNoteFile& { return *note; },
            .clipboard = [this]() -> ClipboardStore& { return *clipboard; },
            .nowPlaying = [this]() -> NowPlayingService& { return *nowPlaying; },
            .shortcuts = [this]() -> ShortcutsModel& { return *shortcuts; },
            .events = [this]() -> PortedEventStore& { return *events; },
            .panelOpen = [this] { return panelOpen; },
            .setPanelOpen =
                [this](bool open) {
                    panelOpen = open;
                    // Counts requests to close as well as to open, so opening and then closing
                    // gives 2 with panelOpen false.
                    ++panelOpens;
                },
            .showTool = [this](QuorvelKit::ToolID tool) { shownTool = tool; },
            .flash = [this](const QString& text) { flashes << text; },
        };
    }

    // Moves time on in small steps until the answer is there, delivering
    // the work of the stores' threads on the way.
    template <class Task> auto run(Task task) {
        using T = typename decltype(task)::value_type;
        std::optional<T> out;
        // Takes the task by value, so that it lives in the coroutine's frame while suspended, and
        // writes the result through the reference.
        auto drive = [](Task t, std::optional<T>& o) -> QCoro::Task<> { o = co_await std::move(t); };
        drive(std::move(task), out);
        // 4000 turns of 0.01 s make the 40 s of virtual time named below. An answer that is ready
        // without suspending skips the loop and leaves the clock unmoved.
        for (int i = 0; i < 4000 && !out; ++i) {
            // Lets the event store finish first, so that results it has queued are delivered by
            // the event processing that follows.
            events->waitForIdle();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            // Leaves before the clock moves, so virtual time stays at the moment the answer came.
            if (out) break;
            // Real time for the worker threads. Each turn sleeps half a millisecond but advances
            // virtual time by ten, so long waits pass quickly.
            QThread::usleep(500);
            clock->advance(0.01);
        }
        EXPECT_TRUE(out) << "no answer within 40 s of virtual time";
        return std::move(*out);
    }
    VoiceAnswer ask(const QuorvelKit::VoiceIntent& intent) {
        return run(skills->answer(intent, QStringLiteral("heard")));
    }
    VoiceAnswer confirm(const VoiceAnswer& answer) {
        EXPECT_TRUE(answer.confirm);
        return run(answer.confirm());
    }

    // Stores both consents and has the event store check them again, since it was constructed
    // before they were written. Call it before asking for anything that needs calendar or reminder
    // access.
    void grantCalendar() {
        defaults->set(QString::fromLatin1(PortedEventStore::kCalendarConsentKey), QStringLiteral("granted"));
        defaults->set(QString::fromLatin1(PortedEventStore::kRemindersConsentKey), QStringLiteral("granted"));
        events->refreshAccess();
    }

    // Declared first and so destroyed last: the folder outlives the stores whose files are in it.
    TestFiles::Scratch scratch;
    std::shared_ptr<VirtualClock> clock;
    LiveStatus live;
    FakeClipboard board;
    std::unique_ptr<TodoStore> todos;
    std::unique_ptr<QuickNoteFile> note;
    std::unique_ptr<TimersStore> timers;
    std::unique_ptr<ClipboardStore> clipboard;
    std::unique_ptr<UserDefaults> defaults;
    std::shared_ptr<Testing::FakeCalendarService> calendarService;
    std::unique_ptr<PortedEventStore> events;
    std::unique_ptr<ShortcutsModel> shortcuts;
    NoPlayers players;
    QNetworkAccessManager network;
    std::unique_ptr<NowPlayingService> nowPlaying;
    bool panelOpen = false;
    int panelOpens = 0;
    // Holds the last tool asked for, and stays empty if none was.
    std::optional<QuorvelKit::ToolID> shownTool;
    QStringList flashes; // what the skills told the notch after answering
    // Declared last, after everything its table refers to.
    std::unique_ptr<VoiceSkills> skills;
};

// Gives the titles in the card's order. The result is empty both for a card without a row list and
// for a list with no rows, so it cannot tell the two apart.
inline std::vector<QString> rowTitles(const VoiceAnswer& answer) {
    std::vector<QString> out;
    if (const auto* rows = answer.card.rowList())
        for (const auto& row : *rows)
            out.push_back(row.title);
    return out;
}

} // namespace QuorvelTest
