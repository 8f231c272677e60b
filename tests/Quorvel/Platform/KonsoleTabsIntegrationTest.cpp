// The agent's tab in Konsole, against a stand-in Konsole on the private
// session bus that speaks its window and session interfaces.
#include "Quorvel/Platform/TerminalTabs.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <thread>

namespace {

// Only the slots are reachable over the bus; the tests set and read the two fields directly. A
// current of -1 means no tab was selected in this window.
class FakeKonsoleWindow : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.konsole.Window")
public:
    QStringList sessions;
    int current = -1;
public Q_SLOTS:
    QStringList sessionList() { return sessions; }
    // Takes any id, even one from another window, so a selection sent to the wrong window shows up
    // in its current.
    void setCurrentSession(int id) { current = id; }
};

class FakeKonsoleSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.konsole.Session")
public:
    explicit FakeKonsoleSession(int pid) : pid_(pid) {}
public Q_SLOTS:
    int processId() { return pid_; }

private:
    int pid_;
};

// Two windows share three sessions: 1 and 2 in the first, 3 in the second. The number in a
// session's path is its id in the window's list, and its process id is 1000 more.
struct FakeKonsole {
    QString service = QStringLiteral("org.kde.konsole-424242");
    FakeKonsoleWindow first, second;
    FakeKonsoleSession one{1001}, two{1002}, three{1003};

    FakeKonsole() {
        first.sessions = {QStringLiteral("1"), QStringLiteral("2")};
        second.sessions = {QStringLiteral("3")};
        auto bus = QDBusConnection::sessionBus();
        EXPECT_TRUE(bus.registerService(service));
        const auto all = QDBusConnection::ExportAllSlots;
        EXPECT_TRUE(bus.registerObject(QStringLiteral("/Windows/1"), &first, all));
        EXPECT_TRUE(bus.registerObject(QStringLiteral("/Windows/2"), &second, all));
        EXPECT_TRUE(bus.registerObject(QStringLiteral("/Sessions/1"), &one, all));
        EXPECT_TRUE(bus.registerObject(QStringLiteral("/Sessions/2"), &two, all));
        EXPECT_TRUE(bus.registerObject(QStringLiteral("/Sessions/3"), &three, all));
    }
    // Both tests use the same name and paths on the shared session connection, so each instance
    // clears them before its member objects go away.
    ~FakeKonsole() {
        auto bus = QDBusConnection::sessionBus();
        for (const char* path : {"/Windows/1", "/Windows/2", "/Sessions/1", "/Sessions/2", "/Sessions/3"})
            bus.unregisterObject(QString::fromLatin1(path));
        bus.unregisterService(service);
    }
};

} // namespace

namespace {

// The calls block; the stand-in answers from this thread's event loop, so
// they run on another thread while this one serves.
bool selectOffThread(const QString& service, const QString& tty,
                     const Quorvel::TerminalTabs::TerminalOf& of) {
    // -1 while the worker is running, then 0 or 1. Atomic because the worker writes it while this
    // thread polls.
    std::atomic<int> result{-1};
    std::thread worker(
        [&] { result = Quorvel::TerminalTabs::selectKonsoleSession(service, tty, of, 2000) ? 1 : 0; });
    QElapsedTimer clock;
    clock.start();
    // Each round serves the bus calls for up to 20 ms. The 10 second limit ends the serving, not
    // the worker.
    while (result < 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The worker holds references to this function's locals, so it must end before they do. After
    // the join the result is 0 or 1, even if the clock ran out.
    worker.join();
    return result == 1;
}

const std::map<int, QString> terminals{{1001, QStringLiteral("/dev/pts/3")},
                                       {1002, QStringLiteral("/dev/pts/7")},
                                       {1003, QStringLiteral("/dev/pts/9")}};

// Stands in for the real process lookup and gives no value for an unknown process. It runs on the
// worker thread, which is fine as the map is never changed.
std::optional<QString> terminalOf(std::int32_t pid) {
    const auto it = terminals.find(pid);
    if (it == terminals.end()) return std::nullopt;
    return it->second;
}

} // namespace

TEST(KonsoleTabsIntegration, SelectsTheTabWhoseShellRunsOnTheAgentsTerminal) {
    FakeKonsole konsole;
    EXPECT_EQ(Quorvel::TerminalTabs::konsoleService(424242), konsole.service);

    EXPECT_TRUE(selectOffThread(konsole.service, QStringLiteral("/dev/pts/7"), terminalOf));
    // Terminal 7 belongs to process 1002, which is session 2, listed in the first window; the
    // second window must stay untouched.
    EXPECT_EQ(konsole.first.current, 2);
    EXPECT_EQ(konsole.second.current, -1);

    EXPECT_TRUE(selectOffThread(konsole.service, QStringLiteral("/dev/pts/9"), terminalOf));
    // Process 1003 is session 3, so the search has to go past the first window.
    EXPECT_EQ(konsole.second.current, 3);
}

TEST(KonsoleTabsIntegration, NoMatchingTabOrNoKonsoleSelectsNothing) {
    FakeKonsole konsole;
    // No process in the table has this terminal, so all sessions are passed over and neither
    // window is told to switch.
    EXPECT_FALSE(selectOffThread(konsole.service, QStringLiteral("/dev/pts/42"), terminalOf));
    EXPECT_EQ(konsole.first.current, -1);
    EXPECT_EQ(konsole.second.current, -1);
    // A Konsole that is gone: no name on the bus, and nothing is started.
    EXPECT_FALSE(
        selectOffThread(QStringLiteral("org.kde.konsole-1"), QStringLiteral("/dev/pts/7"), terminalOf));
    EXPECT_FALSE(selectOffThread(konsole.service, QString(), terminalOf));
}

#include "KonsoleTabsIntegrationTest.moc"
