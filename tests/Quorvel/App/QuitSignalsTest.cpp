// The session's end signals become one quit on the main loop; a signal the
// process was started with ignored stays ignored, and a program the
// application starts still ends on them.
#include "Quorvel/App/QuitSignals.h"
#include "tests/support/WaitFor.h"

#include <QProcess>

#include <csignal>
#include <vector>

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

// The mask of signals a /proc status line ("SigBlk:", "SigIgn:") lists.
unsigned long long maskOf(const QByteArray& status, const QByteArray& field) {
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().toULongLong(nullptr, 16);
    return ~0ull;
}

bool inMask(unsigned long long mask, int signal) {
    return (mask >> (signal - 1)) & 1u;
}

} // namespace

TEST(QuitSignals, ASignalQuitsOnTheMainLoopIgnoredOnesStayIgnoredAndChildrenKeepTheDefaults) {
    // Started as a shell starts a background job: Ctrl+C ignored.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &ignore, &previous), 0);

    ASSERT_TRUE(QuitSignals::install());
    std::vector<int> quits;
    QuitSignals::watch([&](int signal) { quits.push_back(signal); });

    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN) << "an ignored Ctrl+C was taken over";
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_NE(now.sa_handler, SIG_DFL);

    // The process lives on; the main loop hears of it.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(QuorvelTest::waitFor([&] { return !quits.empty(); }));
    EXPECT_EQ(quits, std::vector<int>{SIGTERM});

    // A program started now may be ended by the session as before: none of
    // the signals is blocked or ignored in it.
    QProcess child;
    child.start(QStringLiteral("/bin/cat"), {QStringLiteral("/proc/self/status")});
    ASSERT_TRUE(child.waitForFinished(10000));
    const QByteArray status = child.readAllStandardOutput();
    for (const int signal : {SIGTERM, SIGHUP}) {
        EXPECT_FALSE(inMask(maskOf(status, "SigBlk:"), signal)) << signal;
        EXPECT_FALSE(inMask(maskOf(status, "SigIgn:"), signal)) << signal;
    }
    sigaction(SIGINT, &previous, nullptr);
}
