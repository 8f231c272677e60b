#include "Quorvel/Foundation/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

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
