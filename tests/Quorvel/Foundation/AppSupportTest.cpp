/*
 * Points XDG_DATA_HOME at temporary places and checks what appSupportDirectory() returns and does
 * on disk. A missing folder is made for the user alone, an existing one keeps its mode and
 * contents, and the path comes back even if no folder can be made there. The variable belongs to
 * the whole process, so each test sets it through a guard that puts the old value back at the end
 * of its scope.
 */
#include "Quorvel/Foundation/AppSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Quorvel;

namespace {
// A path that can't be examined gives 0, which matches none of the expected modes.
mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

struct ScopedEnv {
    const char* name;
    QByteArray saved;
    // Kept apart from saved because qgetenv() gives an empty array both for an unset variable and
    // for an empty one.
    bool had;
    ScopedEnv(const char* n, const QByteArray& value)
        : name(n), saved(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had)
            qputenv(name, saved);
        else
            qunsetenv(name);
    }
};
} // namespace

TEST(AppSupport, CreatesTheFolderAndParentsPrivatelyAndLeavesAnExistingOneAlone) {
    QTemporaryDir dir;
    QString base = dir.filePath(QStringLiteral("a/b/share"));
    ScopedEnv env("XDG_DATA_HOME", QFile::encodeName(base));

    QString folder = appSupportDirectory();
    EXPECT_EQ(folder, base + QStringLiteral("/Quorvel"));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(modeOf(folder), 0700u);

    // Existing: same path, mode and contents untouched.
    ::chmod(QFile::encodeName(folder).constData(), 0750);
    QFile marker(folder + QStringLiteral("/note.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(appSupportDirectory(), folder);
    EXPECT_EQ(modeOf(folder), 0750u);
    EXPECT_TRUE(marker.exists());

    // Computed again on every use.
    QDir(folder).removeRecursively();
    EXPECT_EQ(appSupportDirectory(), folder);
    EXPECT_TRUE(QDir(folder).exists());
}

TEST(AppSupport, DefaultsToLocalShareAndReturnsThePathEvenWhenItCannotBeCreated) {
    {
        // An empty variable counts as unset, so the home folder's default applies.
        ScopedEnv env("XDG_DATA_HOME", "");
        EXPECT_EQ(appSupportDirectory(), QDir::homePath() + QStringLiteral("/.local/share/Quorvel"));
    }
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where a folder would have to be.
    ScopedEnv env("XDG_DATA_HOME", QFile::encodeName(blocker.fileName()));
    QString folder = appSupportDirectory();
    EXPECT_EQ(folder, blocker.fileName() + QStringLiteral("/Quorvel"));
    EXPECT_FALSE(QDir(folder).exists());
}
