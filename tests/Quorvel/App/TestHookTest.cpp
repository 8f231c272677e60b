/*
 * Runs TestHook on small windows and checks what it reports: accessible texts of shown widgets,
 * the file written from them, pointer targets and the ping socket. The hook is configured through
 * an environment variable, which must be set before start() is called. The ping is served by the
 * event loop of the thread that runs the test, so nothing answers until the test processes events.
 */
#include "Quorvel/App/TestHook.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Quorvel;

TEST(TestHook, ListsTheAccessibleTextsOfVisibleWidgetsOnly) {
    QWidget window;
    window.setAccessibleName("Panel");
    auto* layout = new QVBoxLayout(&window);
    auto* shown = new QLabel(&window);
    shown->setAccessibleName("Tokens today");
    shown->setAccessibleDescription("12.3k. 1.2M since\nMar 7");
    auto* hidden = new QLabel(&window);
    hidden->setAccessibleName("Hidden card");
    auto* silent = new QLabel("no accessible text", &window);
    layout->addWidget(shown);
    layout->addWidget(hidden);
    layout->addWidget(silent);
    hidden->hide();

    EXPECT_TRUE(TestHook::visibleTexts(&window).isEmpty()); // the window itself is not shown yet
    window.show();
    const QStringList lines = TestHook::visibleTexts(&window);
    // A line is name, tab, description. The window has no description, so its line ends at the
    // tab. The third label shows text but has no accessible name, so it is left out. The line
    // break before "Mar 7" becomes a space.
    EXPECT_EQ(lines, (QStringList{"Panel\t", "Tokens today\t12.3k. 1.2M since Mar 7"}));

    QTemporaryDir folder;
    ASSERT_TRUE(TestHook::writeNow(folder.path()));
    QFile file(folder.filePath(TestHook::kFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    const QPoint at = shown->mapToGlobal(QPoint(0, 0));
    const QString place =
        QString("@%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(shown->width()).arg(shown->height());
    EXPECT_TRUE(written.contains(("Tokens today\t12.3k. 1.2M since Mar 7\t" + place + "\n").toUtf8()))
        << written.toStdString();
}

TEST(TestHook, IsOffWithoutTheEnvironment) {
    qunsetenv(TestHook::kEnvironment);
    EXPECT_TRUE(TestHook::directory().isEmpty());
    // Counted beforehand because the application may already own timers; the hook must add none.
    const auto timers = qApp->findChildren<QTimer*>().size();
    TestHook::start();
    EXPECT_EQ(qApp->findChildren<QTimer*>().size(), timers);
}

// The explorer measures how long the interface thread was busy by how long
// the ping takes: it must be answered by that thread and by no other.
TEST(TestHook, ThePingIsAnsweredByTheInterfaceThreadAlone) {
    QTemporaryDir folder;
    qputenv(TestHook::kEnvironment, folder.path().toUtf8());
    TestHook::start();
    qunsetenv(TestHook::kEnvironment);
    const QByteArray path = folder.filePath(TestHook::kPingName).toUtf8();
    ASSERT_TRUE(QFile::exists(folder.filePath(TestHook::kPingName)));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for a closing zero byte, which the zero-initialised address
    // already holds.
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // The kernel queues a connection to a listening local socket, so connect and write succeed
    // before the hook's side has run.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::write(fd, "pq", 2), 2);

    pollfd answer{fd, POLLIN, 0};
    // The interface thread has not run its loop since: nothing came back.
    EXPECT_EQ(::poll(&answer, 1, 200), 0);
    QByteArray echoed;
    const QDeadlineTimer deadline(5000);
    // A blocking read here would hang, as this thread must also produce the answer. Each pass runs
    // the loop briefly, then polls without waiting. Bytes are collected because a stream may
    // deliver them separately.
    while (echoed.size() < 2 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (::poll(&answer, 1, 0) == 1) {
            char buffer[8];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            echoed.append(buffer, n);
        }
    }
    ::close(fd);
    EXPECT_EQ(echoed, QByteArray("pq"));
}

// The pointer targets the hook lists: named, shown and enabled widgets a
// click acts on, a field through the editor it hands its focus to.
TEST(TestHook, ListsTheNamedPointerTargets) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Save"), &window);
    button->setAccessibleName(QStringLiteral("Save"));
    auto* label = new QLabel(QStringLiteral("Total"), &window);
    label->setAccessibleName(QStringLiteral("Total"));
    auto* unnamed = new QPushButton(&window);
    auto* field = new QWidget(&window);
    field->setAccessibleName(QStringLiteral("City"));
    field->setMinimumSize(120, 24);
    auto* editor = new QLineEdit(field);
    field->setFocusProxy(editor);
    auto* off = new QPushButton(QStringLiteral("Off"), &window);
    off->setAccessibleName(QStringLiteral("Off"));
    off->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(label), static_cast<QWidget*>(unnamed),
                       field, static_cast<QWidget*>(off)})
        layout->addWidget(w);
    window.show();
    // The label takes no click, the second button has no name and the last is disabled. The field
    // is listed itself, not the editor behind its focus proxy.
    EXPECT_EQ(TestHook::pointerTargets(&window), (QList<QWidget*>{button, field}));
}
