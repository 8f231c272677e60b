// Every store that keeps a file of its own, under what a hostile or broken
// file system puts at its path: the load returns promptly, whatever stood
// there is moved aside (never read through, never written through), the
// user is told where it went, and temporaries of killed writers are swept.
#include "QuorvelKit/Agents/AgentSettingsFile.h"
#include "QuorvelKit/IO/AtomicWrite.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Features/Alerts/AgentLogo.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/Autostart.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"
#include "Quorvel/Tools/Revenue/SalesDetailStore.h"
#include "Quorvel/Tools/Todos/TodoStore.h"
#include "tests/Quorvel/Tools/Clipboard/FakeClipboard.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quorvel;

namespace {

// Ends the whole run when a load does not come back: a store that blocks
// on a FIFO would otherwise hang the test forever instead of failing it.
class StoreFilesWatchdog {
public:
    StoreFilesWatchdog(std::string what, std::chrono::seconds limit) : what_(std::move(what)) {
        thread_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                std::fprintf(stderr, "FAILED: %s did not return within the deadline\n", what_.c_str());
                std::_Exit(1);
            }
        });
    }
    ~StoreFilesWatchdog() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// Collects what the stores say on standard error.
class StoreFilesMessages {
public:
    StoreFilesMessages() {
        current() = this;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (current()) current()->lines.append(text);
        });
    }
    ~StoreFilesMessages() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QStringList lines;

private:
    static StoreFilesMessages*& current() {
        static StoreFilesMessages* instance = nullptr;
        return instance;
    }
    QtMessageHandler previous_ = nullptr;
};

// One store: its file name, good content for it, and how it loads, writes
// and tells the user. `notice` is empty for stores that have no view of
// their own (their standard-error line is what tells).
struct StoreUnderTest {
    const char* name;
    const char* file;
    std::string goodContent;
    // Loads the store over `path` and returns whether it shows the good
    // content; `write` then makes it write its file once.
    std::function<bool(const QString& path, bool write, QString* notice)> loadAndWrite;
};

const std::string kTodos =
    R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","title":"Water plants","done":false,"starred":false,"created":0}])";
const std::string kClips =
    R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","kind":"text","text":"kept","date":0,"signature":"text:kept"}])";

std::vector<StoreUnderTest> storesUnderTest() {
    return {
        {"to-dos", "todos.json", kTodos,
         [](const QString& path, bool write, QString* notice) {
             TodoStore store(path, nullptr);
             const bool good = store.items().size() == 1;
             if (write) store.add(QStringLiteral("New"));
             *notice = store.keptNotice();
             return good;
         }},
        {"clipboard", "clipboard.json", kClips,
         [](const QString& path, bool write, QString* notice) {
             FakeClipboard board;
             LiveStatus live;
             ClipboardStore store(board, {}, live, path);
             store.start();
             store.waitUntilLoaded();
             const bool good = store.items().size() == 1 && store.items()[0].text == "kept";
             if (write) {
                 board.copyText(QStringLiteral("new"));
                 store.flushSave();
             }
             *notice = store.keptNotice();
             return good;
         }},
        {"note", "note.txt", "my note\n",
         [](const QString& path, bool write, QString* notice) {
             QuickNoteFile note(path);
             const bool good = note.read() == QStringLiteral("my note\n");
             if (write) (void)note.save(QStringLiteral("new"));
             *notice = note.keptNotice();
             return good;
         }},
        {"sales detail", "sales-details.json", R"({"details":{},"names":{"p1":"Pro"}})",
         [](const QString& path, bool write, QString*) {
             SalesDetailStore store(path, {});
             // The cache loads on its first use.
             auto task = store.names({"p1"}, QStringLiteral("key"));
             const bool good = store.productNames().size() == 1;
             if (write) store.save();
             return good;
         }},
        {"defaults", "defaults.json", R"({"theme":{"type":"string","value":"neon"}})",
         [](const QString& path, bool write, QString*) {
             UserDefaults defaults(path);
             const bool good = defaults.stringValue(QStringLiteral("theme")) == QStringLiteral("neon");
             if (write) defaults.set(QStringLiteral("other"), true);
             return good;
         }},
    };
}

enum class Hostile { fifo, folder, overCap, mode000, link };

const char* hostileName(Hostile h) {
    switch (h) {
    case Hostile::fifo:
        return "FIFO";
    case Hostile::folder:
        return "folder";
    case Hostile::overCap:
        return "over the cap";
    case Hostile::mode000:
        return "mode 000";
    case Hostile::link:
        return "symbolic link";
    }
    return "";
}

// The copies kept beside the store's file: "<file>.unreadable-…" (the
// settings file keeps its older name, "<file>.corrupt-…").
QStringList keptCopies(const QTemporaryDir& dir, const char* file) {
    const QString name = QString::fromLatin1(file);
    return QDir(dir.path())
        .entryList({name + QStringLiteral(".unreadable-*"), name + QStringLiteral(".corrupt-*")},
                   QDir::AllEntries | QDir::System | QDir::Hidden);
}

mode_t typeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & S_IFMT;
}

class StoreFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'800'000'000));
        Clock::install(clock);
    }
    void TearDown() override { Clock::install(nullptr); }
    std::shared_ptr<VirtualClock> clock;
};

} // namespace

TEST_F(StoreFilesTest, HostileFilesAreMovedAsideToldAndNeverFollowed) {
    const bool root = ::geteuid() == 0;
    for (const StoreUnderTest& store : storesUnderTest()) {
        for (Hostile hostile :
             {Hostile::fifo, Hostile::folder, Hostile::overCap, Hostile::mode000, Hostile::link}) {
            // Settings are the user's own file, kept in dotfile set-ups as a
            // link on purpose: that one link is followed (covered in the
            // defaults' own tests).
            if (hostile == Hostile::link && std::string(store.file) == "defaults.json") continue;
            SCOPED_TRACE(std::string(store.name) + " × " + hostileName(hostile));
            QTemporaryDir dir;
            const QString path = dir.filePath(QString::fromLatin1(store.file));
            const QByteArray native = QFile::encodeName(path);
            QTemporaryDir elsewhere;
            const std::string target = elsewhere.filePath(QStringLiteral("target")).toStdString();
            mode_t expectedType = 0;
            switch (hostile) {
            case Hostile::fifo:
                ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
                expectedType = S_IFIFO;
                break;
            case Hostile::folder:
                ASSERT_TRUE(QDir().mkpath(path));
                expectedType = S_IFDIR;
                break;
            case Hostile::overCap: {
                // Sparse: a gigabyte that takes no disk.
                const int fd = ::open(native.constData(), O_WRONLY | O_CREAT, 0600);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
                ::close(fd);
                expectedType = S_IFREG;
                break;
            }
            case Hostile::mode000:
                TestFiles::writeText(path.toStdString(), store.goodContent);
                ASSERT_EQ(::chmod(native.constData(), 0), 0);
                expectedType = S_IFREG;
                break;
            case Hostile::link:
                TestFiles::writeText(target, store.goodContent);
                ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
                ASSERT_EQ(::symlink(target.c_str(), native.constData()), 0);
                expectedType = S_IFLNK;
                break;
            }

            StoreFilesMessages messages;
            QString notice;
            bool good = false;
            {
                StoreFilesWatchdog watchdog(std::string(store.name) + " over a " + hostileName(hostile),
                                            std::chrono::seconds(10));
                good = store.loadAndWrite(path, true, &notice);
            }

            if (hostile == Hostile::mode000 && root) {
                // Root reads a file of mode 000 like any other: it loads.
                EXPECT_TRUE(good);
                EXPECT_TRUE(keptCopies(dir, store.file).isEmpty());
                continue;
            }
            EXPECT_FALSE(good) << "the store showed what it should not have read";
            const QStringList kept = keptCopies(dir, store.file);
            ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(typeOf(dir.filePath(kept[0])), expectedType) << "what was kept is not what stood there";
            // The store wrote a regular file of its own in its place.
            EXPECT_EQ(typeOf(path), mode_t(S_IFREG));
            EXPECT_EQ(TestFiles::modeOf(path.toStdString()), 0600u);
            // Told: on standard error, and where the tool shows its state.
            EXPECT_TRUE(messages.lines.join(QLatin1Char('\n')).contains(kept[0]))
                << messages.lines.join(QLatin1Char('\n')).toStdString();
            if (std::string(store.file) != "sales-details.json" &&
                std::string(store.file) != "defaults.json") {
                EXPECT_TRUE(notice.contains(kept[0])) << notice.toStdString();
            }
            if (hostile == Hostile::link) {
                EXPECT_EQ(TestFiles::readText(target), store.goodContent) << "written through the link";
                EXPECT_EQ(TestFiles::modeOf(target), 0644u) << "the link's target changed mode";
            }
        }
    }
}

// Each writer leaves ".<name>.tmp-<pid>-<n>" while it writes; a writer that
// was killed leaves it for good, a full copy of the user's data. The first
// read sweeps those of dead writers and keeps those of live ones.
TEST_F(StoreFilesTest, TemporariesOfKilledWritersAreSweptAtTheFirstRead) {
    // A process id that no longer runs: a child that has exited and been reaped.
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string dead = std::to_string(child);
    const std::string alive = std::to_string(::getppid());

    struct Writer {
        const char* name;
        const char* file;
        std::function<void(const QString& path)> firstRead;
    };
    const std::vector<Writer> writers = {
        {"to-dos", "todos.json", [](const QString& p) { TodoStore store(p, nullptr); }},
        {"clipboard", "clipboard.json",
         [](const QString& p) {
             FakeClipboard board;
             LiveStatus live;
             ClipboardStore store(board, {}, live, p);
             store.start();
             store.waitUntilLoaded();
         }},
        {"note", "note.txt", [](const QString& p) { (void)QuickNoteFile(p).read(); }},
        {"sales detail", "sales-details.json",
         [](const QString& p) {
             SalesDetailStore store(p, {});
             auto task = store.names({}, QStringLiteral("key"));
         }},
        {"defaults", "defaults.json", [](const QString& p) { UserDefaults defaults(p); }},
        {"agent settings", "settings.json",
         [](const QString& p) { (void)QuorvelKit::AgentSettingsFile::read(p.toStdString()); }},
        {"agent settings backup", "settings.json.quorvel-backup",
         [](const QString& p) {
             // The backup's temporaries go when its settings file is read.
             const std::string settings =
                 p.toStdString().substr(0, p.size() - int(strlen(".quorvel-backup")));
             (void)QuorvelKit::AgentSettingsFile::readBytes(settings);
         }},
        {"agent config", "config.toml",
         [](const QString& p) { (void)QuorvelKit::AgentSettingsFile::readBytes(p.toStdString()); }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        const std::string file = writer.file;
        const std::string stale =
            (dir.path() + QLatin1Char('/')).toStdString() + "." + file + ".tmp-" + dead + "-0";
        const std::string older =
            (dir.path() + QLatin1Char('/')).toStdString() + file + ".tmp-" + dead + "-3";
        const std::string live =
            (dir.path() + QLatin1Char('/')).toStdString() + "." + file + ".tmp-" + alive + "-0";
        for (const auto& t : {stale, older, live})
            TestFiles::writeText(t, "a full copy of the user's data");
        writer.firstRead(dir.filePath(QString::fromLatin1(writer.file)));
        EXPECT_FALSE(std::filesystem::exists(stale)) << "a dead writer's temporary stayed";
        EXPECT_FALSE(std::filesystem::exists(older)) << "a dead writer's temporary (older name) stayed";
        EXPECT_TRUE(std::filesystem::exists(live)) << "a running writer's temporary was taken";
    }
}

// Files of other programs that the app reads (the autostart entry, the
// desktop's default applications, desktop entries): whatever stands at
// their path, the read returns promptly, finds nothing it should not, and
// leaves what stood there as it was.
TEST_F(StoreFilesTest, OutsideFilesAreReadWithoutBlockingOrFollowingAnythingStrange) {
    struct Reader {
        const char* name;
        const char* file; // relative to a scratch folder
        // Returns whether the read found something in what stood there.
        std::function<bool(const QString& folder, const QString& path)> read;
    };
    const std::vector<Reader> readers = {
        {"autostart entry", "autostart/quorvel.desktop",
         [](const QString& folder, const QString&) {
             return Autostart(folder + QStringLiteral("/autostart"), QStringLiteral("/usr/bin/quorvel"))
                 .isEnabled();
         }},
        // The claim rewrites the list with its line: over anything but a
        // regular file it must give up instead.
        {"default applications", "config/mimeapps.list",
         [](const QString& folder, const QString&) {
             return GoogleSignIn::claimScheme(
                 QStringLiteral("app.quorvel.test"), QStringLiteral("/usr/bin/quorvel"),
                 folder + QStringLiteral("/data"), folder + QStringLiteral("/config"));
         }},
        {"agent app's desktop entry", "applications/claude-desktop.desktop",
         [](const QString&, const QString& path) { return AgentLogo::desktopEntryIcon(path).has_value(); }},
    };
    enum class Outside { fifo, folder, overCap, linkToFifo };
    for (const Reader& reader : readers) {
        for (Outside outside : {Outside::fifo, Outside::folder, Outside::overCap, Outside::linkToFifo}) {
            SCOPED_TRACE(std::string(reader.name) + " × " + std::to_string(int(outside)));
            QTemporaryDir dir;
            const QString path = dir.filePath(QString::fromLatin1(reader.file));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            const QByteArray native = QFile::encodeName(path);
            mode_t expectedType = 0;
            switch (outside) {
            case Outside::fifo:
                ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
                expectedType = S_IFIFO;
                break;
            case Outside::folder:
                ASSERT_TRUE(QDir().mkpath(path));
                expectedType = S_IFDIR;
                break;
            case Outside::overCap: {
                // Sparse: a gigabyte of "Icon=x" lines' worth that takes no disk.
                const int fd = ::open(native.constData(), O_WRONLY | O_CREAT, 0600);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, "[Desktop Entry]\nIcon=folder\n", 28), 28);
                ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
                ::close(fd);
                expectedType = S_IFREG;
                break;
            }
            case Outside::linkToFifo: {
                const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
                ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
                ASSERT_EQ(::symlink(fifo.constData(), native.constData()), 0);
                expectedType = S_IFLNK;
                break;
            }
            }
            bool found = false;
            {
                StoreFilesWatchdog watchdog(std::string(reader.name) + " over what stood at its path",
                                            std::chrono::seconds(10));
                found = reader.read(dir.path(), path);
            }
            EXPECT_FALSE(found);
            EXPECT_EQ(typeOf(path), expectedType) << "what stood there was replaced";
        }
    }
}
