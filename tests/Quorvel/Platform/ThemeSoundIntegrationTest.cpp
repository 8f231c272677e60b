// Event sounds through the session's real sound server: a burst of alert
// sounds (a thousand agent events in about three seconds) must not flood
// it, whatever goes wrong is said once on standard error, not once an
// event, and the end-to-end record lists only what the server took.
#include "Quorvel/Platform/ThemeSound.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/SinkInputEvents.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Quorvel;

TEST(ThemeSoundIntegration, ABurstOfAlertSoundsPlaysOneAtATimeAndSaysAFailureOnce) {
    QuorvelTest::SinkInputEvents server;
    QUORVEL_NEEDS(server.start(), "sound");
    QTemporaryDir dir;
    const QString errPath = dir.filePath(QStringLiteral("stderr.txt"));
    // Standard error as the process writes it, libraries' lines included.
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(QFile::encodeName(errPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 1000; ++i) {
        ThemeSound::playUnlessBusy(QStringLiteral("complete"));
        // Paces the burst as agents send it.
        QTest::qWait(3);
    }
    ThemeSound::waitUntilHandedOver();
    const double seconds = double(burst.elapsed()) / 1000;
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QFile err(errPath);
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QByteArray& line : err.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) lines << QString::fromUtf8(line);
    EXPECT_LE(lines.size(), 1) << lines.size() << " lines, the first: "
                               << (lines.isEmpty() ? std::string() : lines.first().toStdString());
    // One after the other, not a thousand: the sound lasts about a second,
    // so a burst that a busy machine stretches is still a few sounds.
    EXPECT_GE(server.opened(), 1);
    EXPECT_LE(server.opened(), 2 + int(seconds)) << "in " << seconds << " s";
}

// A sound the theme lacks never reaches the server and is not recorded;
// the next one is, and the server was handed exactly it.
TEST(ThemeSoundIntegration, TheRecordListsOnlyWhatTheSoundServerTook) {
    QuorvelTest::SinkInputEvents server;
    QUORVEL_NEEDS(server.start(), "sound");
    QTemporaryDir hook;
    qputenv("QUORVEL_TEST_HOOK_DIR", QFile::encodeName(hook.path()));
    ThemeSound::play(QStringLiteral("no-such-sound-in-any-theme"));
    ThemeSound::play(QStringLiteral("bell"));
    ThemeSound::waitUntilHandedOver();
    qunsetenv("QUORVEL_TEST_HOOK_DIR");
    QFile record(hook.filePath(QStringLiteral("sounds.txt")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll().toStdString(), "bell\n");
    EXPECT_TRUE(QuorvelTest::waitFor([&] { return server.opened() >= 1; }, 15000));
    EXPECT_EQ(server.opened(), 1);
}
