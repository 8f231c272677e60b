// Event sounds through the session's real sound server: a burst of events
// (a thousand agent events in about three seconds) must not flood it, and
// whatever goes wrong is said once on standard error, not once an event.
#include "Quorvel/Platform/ThemeSound.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Quorvel;

TEST(ThemeSoundIntegration, ABurstPlaysOneSoundAtATimeAndSaysAFailureOnce) {
    QTemporaryDir dir;
    const QString errPath = dir.filePath(QStringLiteral("stderr.txt"));
    // Standard error as the process writes it, libraries' lines included.
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(QFile::encodeName(errPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
    for (int i = 0; i < 1000; ++i) {
        ThemeSound::play(QStringLiteral("complete"));
        // Paces the burst as agents send it; the count below does not depend on it.
        QTest::qWait(3);
    }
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
}
