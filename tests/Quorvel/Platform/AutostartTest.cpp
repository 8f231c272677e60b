/*
 * Checks the desktop entry that starts the program at login: how its Exec argument is quoted, and
 * how the entry is written, read back, switched off and removed. Entries live in temporary
 * folders, so the user's own one is never touched. The last test changes the environment of the
 * whole process and puts it back.
 */
#include "Quorvel/Platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Quorvel;

TEST(Autostart, ExecArgumentsAreQuotedAndEscapedPerTheDesktopEntryRules) {
    struct Case {
        QString path;
        QString exec;
    };
    // Two layers of escaping add up. Quoting puts a backslash before a double quote, backtick,
    // dollar or backslash, then the file's string rule doubles that backslash: $HOME turns into
    // \$HOME and then \\$HOME. A percent sign is doubled because a single one starts a field code.
    const Case cases[] = {
        {QStringLiteral("/usr/bin/quorvel"), QStringLiteral(R"("/usr/bin/quorvel")")},
        {QStringLiteral("/home/a b/Quorvel App/quorvel"),
         QStringLiteral(R"("/home/a b/Quorvel App/quorvel")")},
        {QStringLiteral(R"(/opt/"q"/$HOME/`x`)"), QStringLiteral(R"("/opt/\\"q\\"/\\$HOME/\\`x\\`")")},
        // A literal backslash takes four in the file.
        {QStringLiteral(R"(/opt/back\slash)"), QStringLiteral(R"("/opt/back\\\\slash")")},
        {QStringLiteral("/opt/100%/quorvel"), QStringLiteral(R"("/opt/100%%/quorvel")")},
        {QStringLiteral("/opt/new\nline"), QStringLiteral(R"("/opt/new\nline")")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(Autostart::quoteExecArgument(c.path), c.exec);
    }
}

TEST(Autostart, EnableWritesTheEntryAndDisableRemovesIt) {
    QTemporaryDir dir;
    // Neither config nor autostart exists yet, so enabling has to create both folders.
    QString folder = dir.filePath(QStringLiteral("config/autostart"));
    Autostart autostart(folder, QStringLiteral("/opt/my apps/quorvel"));
    EXPECT_EQ(autostart.entryPath(), folder + QStringLiteral("/quorvel.desktop"));
    EXPECT_FALSE(autostart.isEnabled());
    EXPECT_TRUE(autostart.setEnabled(false)); // nothing to remove is fine

    ASSERT_TRUE(autostart.setEnabled(true));
    EXPECT_TRUE(autostart.isEnabled());
    QFile file(autostart.entryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray entry = file.readAll();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // The newline on both sides makes the match a whole line, so a longer key or value does not
    // pass.
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nName=Quorvel\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/my apps/quorvel\"\n"));
    file.close();

    ASSERT_TRUE(autostart.setEnabled(false));
    EXPECT_FALSE(autostart.isEnabled());
    EXPECT_FALSE(file.exists());
}

TEST(Autostart, AnEntrySwitchedOffByTheDesktopReadsAsDisabled) {
    QTemporaryDir dir;
    Autostart autostart(dir.path(), QStringLiteral("/usr/bin/quorvel"));
    // The file is there in both rounds, so its existence alone must not read as enabled.
    // Truncating drops the previous round's line, which leaves each key to be tested alone.
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        QFile file(autostart.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[Desktop Entry]\nType=Application\nExec=quorvel\n") + line + "\n");
        file.close();
        EXPECT_FALSE(autostart.isEnabled()) << line;
    }
}

TEST(Autostart, RefusesToWriteWithoutAnAbsoluteExecutableAndFindsTheRunningOne) {
    QTemporaryDir dir;
    // A bare name, which is not an absolute path.
    Autostart autostart(dir.path(), QStringLiteral("quorvel"));
    QString error;
    EXPECT_FALSE(autostart.setEnabled(true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(autostart.isEnabled());

    QString running = Autostart::runningExecutable();
    EXPECT_TRUE(QDir::isAbsolutePath(running));
    // Tied to the name of the test binary: renaming that target breaks this check.
    EXPECT_TRUE(running.endsWith(QStringLiteral("platform_tests")));
}

TEST(Autostart, DefaultFolderHonoursXdgConfigHome) {
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // qgetenv returns an empty array for an unset variable as well as an empty one, so whether it
    // was set is kept apart.
    bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(Autostart::defaultFolder(), QStringLiteral("/tmp/cfg/autostart"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Autostart::defaultFolder(), QDir::homePath() + QStringLiteral("/.config/autostart"));
    if (had) qputenv("XDG_CONFIG_HOME", saved);
}
