// The clipboard history against the real X clipboard of the session's
// display: a copy made by another client (xclip) is recorded, a copy marked
// secret is not, and copying an entry back puts its text on the clipboard.
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

using QuorvelTest::waitFor;

// Runs xclip with `args`, feeding `input`; xclip stays behind as the
// selection's owner until someone else takes it.
void xclipIn(const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.start(QStringLiteral("xclip"), args);
    ASSERT_TRUE(p.waitForStarted(5000));
    p.write(input);
    p.closeWriteChannel();
    // xclip forks to serve the selection; the parent ends at once.
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Reads the clipboard with xclip while this process keeps answering
// selection requests.
QByteArray xclipOut() {
    QProcess p;
    p.start(QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return p.readAllStandardOutput();
}

} // namespace

TEST(ClipboardIntegration, RecordsCopiesSkipsSecretsAndCopiesBack) {
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen")) << "needs the session's display";
    QTemporaryDir dir;
    SystemClipboardAccess access;
    LiveStatus live;
    ClipboardStore store(access, {}, live, dir.filePath("clipboard.json"));
    store.start();

    xclipIn({QStringLiteral("-selection"), QStringLiteral("clipboard")}, "copied with xclip");
    ASSERT_TRUE(waitFor([&] { return !store.items().empty(); })) << "no copy recorded";
    EXPECT_EQ(store.items()[0].text, "copied with xclip");

    const int seen = store.changeCount();
    xclipIn({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
             QStringLiteral("x-kde-passwordManagerHint")},
            "secret");
    ASSERT_TRUE(waitFor([&] { return store.changeCount() > seen; })) << "the second copy was not seen";
    EXPECT_EQ(store.items().size(), 1u);

    xclipIn({QStringLiteral("-selection"), QStringLiteral("clipboard")}, "another");
    ASSERT_TRUE(waitFor([&] { return store.items().size() == 2; }));
    const auto first = store.items()[1];
    ASSERT_TRUE(store.copy(first));
    EXPECT_EQ(store.items()[0].text, "copied with xclip");
    EXPECT_EQ(xclipOut(), QByteArray("copied with xclip"));
    QCoreApplication::processEvents();
    EXPECT_EQ(store.items().size(), 2u); // the copy-back is not recorded again
    store.flushSave();
}
