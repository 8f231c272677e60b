/*
 * Exercises the settings store against real files: values written by one store are read back by
 * another on the same path, and damaged, oversized or unreadable files are put there to see what
 * opening does. Opening is also the repair step: it moves a damaged file aside under a stamped
 * name, keeps the good entries and removes stale temporaries, while set and remove save later
 * changes. To prove what reached the disk, tests open a second store or read the raw bytes, since
 * the first store also answers from memory.
 */
#include "Quorvel/Foundation/UserDefaults.h"

#include "Quorvel/Foundation/Clock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QJsonObject>
#include <cstdlib>

using namespace Quorvel;

namespace {

struct UserDefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    // Built from dir, so dir must stay declared before it. The Quorvel folder does not exist yet:
    // a test that skips writeFile leaves its creation to the store.
    QString path = dir.filePath(QStringLiteral("Quorvel/defaults.json"));

    // A failed ASSERT here returns from this helper only; the calling test goes on. The file is
    // closed on return, so a store opened next sees all the bytes.
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(dir.filePath(QStringLiteral("Quorvel")));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened gives the same empty result as an empty one.
    QByteArray readFile() {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Lists plain files only, so a folder that was moved aside does not appear here.
    QStringList asideFiles() {
        return QDir(dir.filePath(QStringLiteral("Quorvel")))
            .entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files);
    }
};

} // namespace

TEST_F(UserDefaultsTest, EveryTypeRoundTripsThroughTheFileAndStaysApart) {
    // A double near 1.7 billion has steps of about 0.0000002, so the literal's last digits are
    // rounded here already; the later check compares with this rounded value.
    QuorvelKit::Date date = QuorvelKit::Date::fromUnix(1'700'000'000.123456789);
    {
        // This store is destroyed before the next one opens, so the values checked below must come
        // from the file.
        UserDefaults d(path);
        d.set(QStringLiteral("flag"), false);
        d.set(QStringLiteral("count"), 3);
        // The first whole number a double cannot hold: passed through one, it would come back as
        // 9007199254740992.
        d.set(QStringLiteral("big"), qint64(9'007'199'254'740'993)); // 2^53 + 1
        d.set(QStringLiteral("delay"), 0.1 + 0.2);
        d.set(QStringLiteral("whole"), 3.0);
        d.set(QStringLiteral("text"), "🤖 naïve");
        d.set(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        d.set(QStringLiteral("dict"), QJsonObject{{QStringLiteral("k"), 1}});
        d.set(QStringLiteral("when"), date);
    }
    UserDefaults d(path);
    // The getter returns an optional, so a stored false has to be compared by value; EXPECT_FALSE
    // would pass for an absent entry too.
    EXPECT_EQ(d.boolValue(QStringLiteral("flag")), false);
    EXPECT_EQ(d.intValue(QStringLiteral("count")), 3);
    EXPECT_EQ(d.intValue(QStringLiteral("big")), 9'007'199'254'740'993);
    EXPECT_EQ(d.doubleValue(QStringLiteral("delay")), 0.1 + 0.2); // bit for bit
    // JSON has a single number type and may write 3.0 as 3, so the kind has to survive separately
    // from the digits.
    EXPECT_EQ(d.type(QStringLiteral("whole")), UserDefaults::Type::real);
    EXPECT_EQ(d.stringValue(QStringLiteral("text")), QStringLiteral("🤖 naïve"));
    EXPECT_EQ(d.stringListValue(QStringLiteral("list")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(d.dictionaryValue(QStringLiteral("dict"))->value(QStringLiteral("k")).toInt(), 1);
    ASSERT_TRUE(d.dateValue(QStringLiteral("when")));
    EXPECT_EQ(d.dateValue(QStringLiteral("when"))->unixSeconds, date.unixSeconds);

    // Types are kept apart: a bool is no number, a number is no text, a
    // date is no double, and a text list is only a list of texts.
    EXPECT_FALSE(d.intValue(QStringLiteral("flag")));
    EXPECT_FALSE(d.doubleValue(QStringLiteral("flag")));
    EXPECT_FALSE(d.boolValue(QStringLiteral("count")));
    EXPECT_FALSE(d.stringValue(QStringLiteral("count")));
    EXPECT_FALSE(d.doubleValue(QStringLiteral("when")));
    EXPECT_FALSE(d.dateValue(QStringLiteral("delay")));
    EXPECT_FALSE(d.arrayValue(QStringLiteral("dict")));
    EXPECT_FALSE(d.intValue(QStringLiteral("delay"))); // 0.3 is no whole number
    EXPECT_EQ(d.intValue(QStringLiteral("whole")), 3); // 3.0 is
    // A whole number can be read as a double, while the opposite direction works only when nothing
    // is lost: 3.0 reads as 3, but 0.1 + 0.2 reads as nothing.
    EXPECT_EQ(d.doubleValue(QStringLiteral("count")), 3.0);

    // Absent and wrong type both read as nothing, but contains() tells them apart.
    EXPECT_FALSE(d.boolValue(QStringLiteral("missing")));
    EXPECT_FALSE(d.contains(QStringLiteral("missing")));
    EXPECT_TRUE(d.contains(QStringLiteral("count")));
    EXPECT_TRUE(d.value(QStringLiteral("missing")).isUndefined());
    EXPECT_EQ(d.value(QStringLiteral("count")).toInt(), 3);
}

TEST_F(UserDefaultsTest, ReadsHandWrittenFilesEntryByEntry) {
    writeFile(R"({
        "a": {"type": "bool", "value": true},
        "b": {"type": "string", "value": "0.3"},
        "c": {"type": "array", "value": ["x", 1]},
        "d": {"type": "int", "value": 5}
    })");
    UserDefaults d(path);
    EXPECT_EQ(d.boolValue(QStringLiteral("a")), true);
    EXPECT_FALSE(d.doubleValue(QStringLiteral("b"))); // a number written as text is not a number
    EXPECT_TRUE(d.arrayValue(QStringLiteral("c")));
    // The entry is a valid array, but its second element is the number 1, so it is not a list of
    // texts.
    EXPECT_FALSE(d.stringListValue(QStringLiteral("c")));
    EXPECT_EQ(d.intValue(QStringLiteral("d")), 5);
    // Asking for the wrong type is not damage: every entry's value fits its own declared type, so
    // the file stays where it is.
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(UserDefaultsTest, WritesAtomicallyWithPrivateModeAndSignalsRealChangesOnly) {
    UserDefaults d(path);
    QSignalSpy spy(&d, &UserDefaults::changed);
    d.set(QStringLiteral("theme"), "neon");
    d.set(QStringLiteral("theme"), "neon"); // same value: no signal, no write
    d.set(QStringLiteral("theme"), 1);      // same key, other type: a change
    d.remove(QStringLiteral("theme"));
    d.remove(QStringLiteral("theme")); // nothing to remove
    // The three changes are the first "neon", the switch to 1 and the first remove; the repeated
    // set and the repeated remove add none.
    ASSERT_EQ(spy.count(), 3);
    for (const auto& args : spy)
        EXPECT_EQ(args.at(0).toString(), QStringLiteral("theme"));

    // The remove above left the store without entries, so this gives the file one known entry to
    // look at.
    d.set(QStringLiteral("x"), true);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No helper made this folder in this test, so its mode is the one the store chose.
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("Quorvel"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Only the file itself is left in the folder: no temporary files.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Quorvel"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("defaults.json")});
    // On disk each key maps to an object that holds a type name beside the value.
    auto json = QJsonDocument::fromJson(readFile()).object();
    EXPECT_EQ(json.value(QStringLiteral("x")).toObject().value(QStringLiteral("type")).toString(),
              QStringLiteral("bool"));
    EXPECT_FALSE(json.contains(QStringLiteral("theme")));
    EXPECT_TRUE(d.lastWriteSucceeded());
}

TEST_F(UserDefaultsTest, RefusesValuesJsonCannotHold) {
    UserDefaults d(path);
    // A good value goes in first, to show that a refused one leaves it alone instead of replacing
    // or removing it.
    d.set(QStringLiteral("n"), 1.5);
    d.set(QStringLiteral("n"), std::nan(""));
    d.set(QStringLiteral("n"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(d.doubleValue(QStringLiteral("n")), 1.5);
    d.set(QStringLiteral("t"), QuorvelKit::Date::fromUnix(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(d.contains(QStringLiteral("t")));
}

TEST_F(UserDefaultsTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    auto clock =
        std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'700'000'000)); // 2023-11-14 22:13:20Z
    // The clock stands still at this time, so the stamp in the name of a moved file is known in
    // advance.
    Clock::install(clock);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Three ways to be unusable: JSON cut off inside a string, valid JSON whose top level is no
    // object, and no bytes at all.
    const Case cases[] = {
        {"truncated", R"({"theme": {"type": "string", "value": "ne)"},
        {"not an object", R"([1, 2, 3])"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.bytes);
        {
            UserDefaults d(path);
            EXPECT_TRUE(d.keys().isEmpty());
            // The damaged file has left the path by now, so this write creates a new one there.
            d.set(QStringLiteral("fresh"), true);
        }
        QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        QFile moved(dir.filePath(QStringLiteral("Quorvel/")) + aside.first());
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        EXPECT_EQ(moved.readAll(), c.bytes); // the user's bytes survive
        moved.close();
        // Each case runs at the same frozen second; clearing the moved file keeps the expected
        // count at one for the next case.
        moved.remove();
        EXPECT_TRUE(UserDefaults(path).boolValue(QStringLiteral("fresh")).value_or(false));
    }
    // Two corrupt files in the same second do not overwrite each other.
    writeFile("garbage one");
    UserDefaults first(path);
    writeFile("garbage two");
    UserDefaults second(path);
    QStringList aside = asideFiles();
    EXPECT_EQ(aside.size(), 2);
    // One of the two has the plain stamp, 1700000000 seconds written as UTC; the other needs a
    // different name, or the count above would be 1.
    EXPECT_TRUE(aside.contains(QStringLiteral("defaults.json.corrupt-20231114T221320Z")));
    Clock::install(nullptr);
}

TEST_F(UserDefaultsTest, MalformedEntriesAreSkippedAndTheOriginalIsKept) {
    // Only "good" is usable. The others lack a type, name an unknown one, hold text or a fraction
    // under "int", or are no object at all.
    QByteArray original = R"({
        "good": {"type": "double", "value": 0.3},
        "noType": {"value": 1},
        "badType": {"type": "float", "value": 1},
        "mismatch": {"type": "int", "value": "7"},
        "fraction": {"type": "int", "value": 7.5},
        "plain": 12
    })";
    writeFile(original);
    {
        UserDefaults d(path);
        EXPECT_EQ(d.keys(), QStringList{QStringLiteral("good")});
        EXPECT_EQ(d.doubleValue(QStringLiteral("good")), 0.3);
    }
    QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    QFile moved(dir.filePath(QStringLiteral("Quorvel/")) + aside.first());
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    // The copy is compared byte for byte, so the entries the store dropped can still be found in
    // it.
    EXPECT_EQ(moved.readAll(), original);
    // The good entries were saved at once.
    EXPECT_EQ(UserDefaults(path).doubleValue(QStringLiteral("good")), 0.3);
}

TEST_F(UserDefaultsTest, SomethingUnreadableInThePlaceOfTheFileIsMovedAsideWhole) {
    // A folder where the file should be: it cannot be read, even by root.
    QDir().mkpath(path);
    // With a file inside, the test can tell a folder that was moved from one that was deleted and
    // made again.
    QFile inside(path + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("data");
    inside.close();
    {
        UserDefaults d(path);
        EXPECT_TRUE(d.keys().isEmpty());
        d.set(QStringLiteral("fresh"), 1);
        EXPECT_TRUE(d.lastWriteSucceeded());
    }
    // Listed with QDir::Dirs because asideFiles() would leave a folder out.
    QStringList asideFolders = QDir(dir.filePath(QStringLiteral("Quorvel")))
                                   .entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Dirs);
    ASSERT_EQ(asideFolders.size(), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Quorvel/")) + asideFolders.first() +
                              QStringLiteral("/keep.txt")));
    EXPECT_EQ(UserDefaults(path).intValue(QStringLiteral("fresh")), 1);
}

TEST_F(UserDefaultsTest, UnreadableFileIsNeverOverwritten) {
    // Permission bits do not stop root, so the file would be readable and the case could not
    // arise.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    writeFile(R"({"keep": {"type": "bool", "value": true}})");
    // Neither readable nor movable: the folder is read-only too.
    ::chmod(QFile::encodeName(path).constData(), 0);
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("Quorvel"))).constData(), 0500);
    {
        UserDefaults d(path);
        d.set(QStringLiteral("other"), 1);
        EXPECT_EQ(d.intValue(QStringLiteral("other")), 1); // kept in memory
        EXPECT_FALSE(d.lastWriteSucceeded());
    }
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("Quorvel"))).constData(), 0700);
    ::chmod(QFile::encodeName(path).constData(), 0600);
    // The modes are put back first: without them this read would return nothing, and the temporary
    // folder could not be cleaned up.
    EXPECT_TRUE(readFile().contains("keep"));
}

TEST(UserDefaultsPath, HonoursXdgConfigHome) {
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/xdg-config-test");
    EXPECT_EQ(UserDefaults::standardPath(), QStringLiteral("/tmp/xdg-config-test/Quorvel/defaults.json"));
    // The XDG rules accept absolute paths only, so a relative one counts as unset and the path
    // falls back to .config in the home folder.
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(UserDefaults::standardPath(),
              QDir::homePath() + QStringLiteral("/.config/Quorvel/defaults.json"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserDefaults::standardPath(),
              QDir::homePath() + QStringLiteral("/.config/Quorvel/defaults.json"));
    // The variable is unset at this point, so only a value that existed before has to be put back.
    if (!saved.isNull()) qputenv("XDG_CONFIG_HOME", saved);
}

TEST_F(UserDefaultsTest, AnOversizedFileCountsAsDamaged) {
    // Valid, and far larger than any settings file: read whole it would cost
    // memory in proportion; it is moved aside unread instead.
    const QByteArray big = R"({"pad": {"type": "string", "value": ")" + QByteArray(17 << 20, 'x') + R"("}})";
    // The padding alone is 17 << 20 bytes, that is 17,825,792 or 17 MiB.
    writeFile(big);
    UserDefaults d(path);
    EXPECT_TRUE(d.keys().isEmpty());
    ASSERT_EQ(asideFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("Quorvel/")) + asideFiles().first()).size(), big.size());
}

TEST_F(UserDefaultsTest, ALinkedFileStaysALinkAndStaleTemporariesGo) {
    const QString real = dir.filePath(QStringLiteral("dotfiles/defaults.json"));
    QDir().mkpath(dir.filePath(QStringLiteral("dotfiles")));
    QDir().mkpath(dir.filePath(QStringLiteral("Quorvel")));
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"kept": {"type": "bool", "value": true}})");
    }
    ASSERT_TRUE(QFile::link(real, path));
    // A child that exits at once and is reaped gives a process number that no longer belongs to a
    // running process, so a temporary named after it has no living owner.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const QString stale = path + QStringLiteral(".tmp-%1-0").arg(child); // as earlier versions named them
    {
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"partial");
    }
    UserDefaults d(path);
    // Checked before any set: opening the store is enough to remove the leftover.
    EXPECT_FALSE(QFile::exists(stale));
    d.set(QStringLiteral("fresh"), 2);
    EXPECT_TRUE(d.lastWriteSucceeded());
    // Renaming a new file over the link itself would have replaced it with a plain file, so the
    // write has to land on the target.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    // Opened by its real path, the target must hold both the entry it started with and the new
    // one.
    UserDefaults again(real);
    EXPECT_EQ(again.boolValue(QStringLiteral("kept")), true);
    EXPECT_EQ(again.intValue(QStringLiteral("fresh")), 2);
}

// The repair of a file with malformed entries, killed at every step that
// changes a name (strace stops the process with SIGKILL at the k-th such
// call): the path always holds the old or the new complete content, and the
// next start leaves no temporary file behind.
TEST_F(UserDefaultsTest, KilledWhileRepairingThePathHoldsOldOrNewContent) {
    // This test plays two parts. Without the variable it drives the loop below; with it, it is the
    // child process started there, which opens the store once and returns.
    if (!std::getenv("QUORVEL_DEFAULTS_REPAIR")) {
        if (::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs strace";
    } else {
        UserDefaults d(QString::fromLocal8Bit(std::getenv("QUORVEL_DEFAULTS_REPAIR")));
        return; // the helper run: opening the store repairs the file
    }
    const QByteArray damaged =
        R"({"good": {"type": "int", "value": 1}, "bad": {"type": "float", "value": 1}})";
    char self[4096] = {};
    // readlink adds no terminating zero, so one byte of the zeroed buffer is held back for it.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // Limits the child to this one test, so it does not run the rest of the program.
    const QByteArray filter =
        "--gtest_filter=UserDefaultsTest.KilledWhileRepairingThePathHoldsOldOrNewContent";
    int killed = 0;
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        // The round before ended with a repaired file and a copy set aside; each kill has to start
        // from the damaged file alone.
        QDir(dir.filePath(QStringLiteral("Quorvel"))).removeRecursively();
        writeFile(damaged);
        const QByteArray command =
            "QUORVEL_DEFAULTS_REPAIR='" + QFile::encodeName(path) +
            "' strace -f -qq -o /dev/null "
            "-e inject=link,linkat,unlink,unlinkat,rename,renameat,renameat2:signal=SIGKILL:when=" +
            QByteArray::number(k) + " '" + self + "' " + filter + " >/dev/null 2>&1";
        const int status = ::system(command.constData());
        // Once k is larger than the number of matching calls, nothing is killed and the child ends
        // normally, so later rounds may add nothing to the count.
        if (status != 0) ++killed;
        // Read before any store is opened here, since opening one would finish the repair and hide
        // what the kill left.
        const QByteArray now = readFile();
        const QJsonObject object = QJsonDocument::fromJson(now).object();
        ASSERT_FALSE(now.isEmpty()) << "the path was left empty";
        EXPECT_TRUE(now == damaged ||
                    (object.contains(QStringLiteral("good")) && !object.contains(QStringLiteral("bad"))))
            << now.constData();
        // The next start finishes the repair and sweeps what the kill left.
        { UserDefaults d(path); }
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Quorvel")))
                      .entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden),
                  QStringList());
        EXPECT_FALSE(QJsonDocument::fromJson(readFile()).object().contains(QStringLiteral("bad")));
    }
    EXPECT_GT(killed, 0); // the injection took effect at least once
}
