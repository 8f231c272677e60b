// One Quorvel per session on the harness's private session bus: the first
// claim owns the name and answers OpenURLs and Toggle, a second claim on
// another connection is told it is second, and the name is free again once
// the first is gone.
#include "tests/support/SessionPromise.h"
#include "Quorvel/Platform/Freedesktop/DBusAppInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

// A call from another process, as a desktop shortcut or a second start
// would make it; the test's event loop keeps running meanwhile.
struct BusCall {
    explicit BusCall(const QString& method, const QStringList& args = {}) {
        process.start("dbus-send", QStringList{"--session", "--print-reply", "--dest=app.quorvel.Quorvel",
                                               "/app/quorvel", "app.quorvel.Quorvel." + method} +
                                       args);
    }
    // True when the call was answered without an error.
    bool answered() {
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 5000)) return false;
        error = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    QProcess process;
    QString error;
};

TEST(AppInstanceIntegration, FirstClaimAnswersAndASecondClaimIsToldItIsSecond) {
    QUORVEL_NEEDS(QDBusConnection::sessionBus().isConnected(), "bus");
    std::unique_ptr<DBusAppInstance> first = DBusAppInstance::claim();
    ASSERT_EQ(first->role(), AppInstance::Role::primary);
    QList<QUrl> received;
    int toggles = 0;
    first->setRequests({
        .openUrls = [&](const QList<QUrl>& urls) { received += urls; },
        .toggle = [&] { ++toggles; },
    });

    // A second start on a connection of its own.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second-start");
    ASSERT_TRUE(other.isConnected());
    {
        std::unique_ptr<DBusAppInstance> second = DBusAppInstance::claim(other);
        EXPECT_EQ(second->role(), AppInstance::Role::secondary);
    }
    EXPECT_EQ(QDBusConnection::sessionBus().interface()->serviceOwner("app.quorvel.Quorvel").value(),
              QDBusConnection::sessionBus().baseService())
        << "the second claim must leave the name with the first";

    // URLs: only the well-formed ones arrive, in order.
    BusCall open("OpenURLs", {"array:string:quorvel://oauth?code=abc,--flag,/tmp/x,https://quorvel.app/a"});
    ASSERT_TRUE(open.answered()) << open.error.toStdString();
    EXPECT_EQ(received, (QList<QUrl>{QUrl("quorvel://oauth?code=abc"), QUrl("https://quorvel.app/a")}));

    // An empty hand-over (a second start without URLs) is answered and
    // delivers nothing.
    received.clear();
    BusCall empty("OpenURLs", {"array:string:"});
    ASSERT_TRUE(empty.answered()) << empty.error.toStdString();
    EXPECT_TRUE(received.isEmpty());

    // Too many words: refused whole.
    QStringList many;
    for (int i = 0; i <= DBusAppInstance::kMaxWords; ++i)
        many << QStringLiteral("quorvel://x/%1").arg(i);
    BusCall flood("OpenURLs", {"array:string:" + many.join(',')});
    EXPECT_FALSE(flood.answered());
    EXPECT_TRUE(received.isEmpty());

    BusCall toggle("Toggle");
    ASSERT_TRUE(toggle.answered()) << toggle.error.toStdString();
    EXPECT_EQ(toggles, 1);

    // The first one ends: the next claim owns the name.
    first.reset();
    std::unique_ptr<DBusAppInstance> next = DBusAppInstance::claim(other);
    EXPECT_EQ(next->role(), AppInstance::Role::primary);
    next.reset();
    QDBusConnection::disconnectFromBus("second-start");
}

} // namespace
