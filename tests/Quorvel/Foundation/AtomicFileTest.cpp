#include "Quorvel/Foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Quorvel;

TEST(AtomicFile, ReplacesTheWholeFileWithTheGivenModeDespiteTheUmask) {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("deep/er/file.json"));
    mode_t old = ::umask(0077);
    ASSERT_TRUE(AtomicFile::write(path, "first", 0644));
    ::umask(old);
    ASSERT_TRUE(AtomicFile::write(path, "second", 0600));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("deep/er"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("file.json")});
}

TEST(AtomicFile, FailureLeavesTheOldFileAndReportsWhy) {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("f"));
    ASSERT_TRUE(AtomicFile::write(path, "old"));
    QString error;
    // The target is a folder: rename cannot replace it.
    QDir().mkpath(dir.filePath(QStringLiteral("g")));
    EXPECT_FALSE(AtomicFile::write(dir.filePath(QStringLiteral("g")), "new", 0600, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("f")});
}

// Writers killed at any moment: a history or list file that could not be
// decoded is kept aside and then replaced, over and over. Whenever the
// writer dies, the path holds one complete version, never a part of one and
// never nothing, and the next open sweeps the temporaries it left.
namespace {

QByteArray version(char fill) {
    return QByteArray(256 * 1024, fill) + "\n";
}

// The child run: `QUORVEL_ATOMIC_WRITER` names the path; it keeps the old
// bytes aside and writes the other version, forever or `rounds` times.
bool runAsWriter() {
    const char* path = std::getenv("QUORVEL_ATOMIC_WRITER");
    if (!path) return false;
    const int rounds =
        std::atoi(std::getenv("QUORVEL_ATOMIC_ROUNDS") ? std::getenv("QUORVEL_ATOMIC_ROUNDS") : "0");
    const QString target = QString::fromLocal8Bit(path);
    for (int n = 0; rounds == 0 || n < rounds; ++n) {
        if (AtomicFile::copyAside(target, QStringLiteral("unreadable")).isEmpty()) ::_exit(3);
        if (!AtomicFile::write(target, version(n % 2 ? 'a' : 'b'))) ::_exit(4);
    }
    return true;
}

QByteArray selfPath() {
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return {};
    return self;
}

void expectOneCompleteVersion(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the path was left empty";
    const QByteArray now = file.readAll();
    EXPECT_TRUE(now == version('a') || now == version('b')) << "a torn file of " << now.size() << " bytes";
}

void expectNoTemporaries(const QString& folder, const QString& path) {
    AtomicFile::removeStaleTemporaries(path);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden), QStringList());
}

} // namespace

TEST(AtomicFileKill, KilledAtEachRenameOrLinkLeavesOldOrNew) {
    if (runAsWriter()) return;
    if (::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs strace";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    int killed = 0;
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(AtomicFile::write(path, version('a')));
        const QByteArray command =
            "QUORVEL_ATOMIC_WRITER='" + QFile::encodeName(path) +
            "' QUORVEL_ATOMIC_ROUNDS=2 strace -f -qq -o /dev/null "
            "-e inject=link,linkat,unlink,unlinkat,rename,renameat,renameat2:signal=SIGKILL:when=" +
            QByteArray::number(k) + " '" + selfPath() +
            "' --gtest_filter=AtomicFileKill.KilledAtEachRenameOrLinkLeavesOldOrNew >/dev/null 2>&1";
        if (::system(command.constData()) != 0) ++killed;
        expectOneCompleteVersion(path);
        expectNoTemporaries(dir.path(), path);
    }
    EXPECT_GT(killed, 0); // the injection took effect
}

TEST(AtomicFileKill, RandomKillsNeverTearOrEmptyThePath) {
    if (runAsWriter()) return;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    ASSERT_TRUE(AtomicFile::write(path, version('a')));
    std::srand(20261216);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("QUORVEL_ATOMIC_WRITER", QFile::encodeName(path).constData(), 1);
            const QByteArray self = selfPath();
            ::execl(self.constData(), self.constData(),
                    "--gtest_filter=AtomicFileKill.RandomKillsNeverTearOrEmptyThePath",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::usleep(useconds_t(20'000 + std::rand() % 60'000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        expectOneCompleteVersion(path);
    }
    expectNoTemporaries(dir.path(), path);
    // Only this test's own asides are left beside the file.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name == QStringLiteral("history.json") ||
                    name.startsWith(QStringLiteral("history.json.unreadable")))
            << name.toStdString();
}
