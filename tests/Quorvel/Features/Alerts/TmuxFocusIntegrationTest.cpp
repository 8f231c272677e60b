// An agent in a pane of a real tmux server (on a socket folder of the
// test's own): its card offers Open, and the tap selects the pane's window.
#include "Quorvel/Features/Alerts/TerminalFocus.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

QString tmux(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("tmux"), arguments);
    EXPECT_TRUE(p.waitForFinished(5000)) << arguments.join(' ').toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct TmuxServer {
    QTemporaryDir sockets;
    QByteArray before = qgetenv("TMUX_TMPDIR");
    TmuxServer() {
        // tmux, ours and the app's, finds its server through this folder.
        qputenv("TMUX_TMPDIR", sockets.path().toUtf8());
        qunsetenv("TMUX");
    }
    ~TmuxServer() {
        QProcess::execute(QStringLiteral("tmux"), {QStringLiteral("kill-server")});
        if (before.isNull())
            qunsetenv("TMUX_TMPDIR");
        else
            qputenv("TMUX_TMPDIR", before);
    }
};

} // namespace

TEST(TmuxFocusIntegration, AnAgentInATmuxPaneOffersOpenAndTheTapSelectsIt) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("tmux")).isEmpty())
        << "tmux is installed by bootstrap";
    TmuxServer server;
    tmux({"new-session", "-d", "-s", "agents", "-x", "80", "-y", "24", "sleep 120"});
    const QString agentWindow = tmux({"display-message", "-p", "-t", "agents", "#{window_id}"});
    const QString tty = tmux({"display-message", "-p", "-t", "agents", "#{pane_tty}"});
    bool ok = false;
    const int serverPid = tmux({"display-message", "-p", "-t", "agents", "#{pid}"}).toInt(&ok);
    ASSERT_TRUE(ok);
    // The user has moved on to another window of the session.
    tmux({"new-window", "-t", "agents", "sleep 120"});
    ASSERT_NE(tmux({"display-message", "-p", "-t", "agents", "#{window_id}"}), agentWindow);

    // What the hook saw: the agent's terminal, hosted by the tmux server.
    QuorvelKit::AgentEvent event;
    event.app = "tmux: server";
    event.appPID = serverPid;
    event.tty = tty.toStdString();
    event.terminal = "tmux";
    EXPECT_TRUE(TerminalFocus::agentAppRunning(event));

    TerminalFocus::focusAgent(event);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return tmux({"display-message", "-p", "-t", "agents", "#{window_id}"}) == agentWindow;
        },
        10000));
}
