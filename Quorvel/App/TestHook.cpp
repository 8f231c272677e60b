/*
 * Publishes what the visible widgets say about themselves, so that another process can follow the
 * interface through files and a socket. A repeating timer walks the widget trees, compares the
 * result with what was last written and rewrites a file only on a difference. URLs and launch
 * steps are recorded as they happen instead, each into a list kept in memory and written out
 * whole. The starting and recording functions ask for the folder first and do nothing without one.
 */
#include "Quorvel/App/TestHook.h"

#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Foundation/AtomicFile.h"
#include "Quorvel/Foundation/UrlIntake.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace Quorvel::TestHook {

namespace {

// Often enough for a test to wait on, rare enough to cost nothing.
constexpr int kIntervalMs = 400;

// Line breaks are replaced after name and description are joined, so one widget stays on one line:
// the name "Save", a break and "all" with the description "Now" gives "Save all", a tab and "Now".
// Tabs inside the texts are kept.
QString lineOf(const QWidget* widget, bool geometry) {
    QString line = widget->accessibleName();
    line += QLatin1Char('\t');
    line += widget->accessibleDescription();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (geometry) {
        // Where it is on the screen, so a test can point at it.
        const QPoint at = widget->mapToGlobal(QPoint(0, 0));
        line += QStringLiteral("\t@%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(widget->width()).arg(widget->height());
    }
    return line;
}

// Lists a widget before its children. A hidden child is skipped with everything below it, and a
// child that is a window is left to collectAll, which would otherwise list it twice.
void collect(const QWidget* widget, QStringList& lines, bool geometry) {
    if (!widget->accessibleName().isEmpty() || !widget->accessibleDescription().isEmpty())
        lines << lineOf(widget, geometry);
    for (const QObject* child : widget->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (w && !w->isWindow() && w->isVisible()) collect(w, lines, geometry);
    }
}

QStringList collectAll(bool geometry) {
    QStringList lines;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) collect(window, lines, geometry);
    return lines;
}

// Echoes what each client writes, from the interface thread's own event
// loop.
void startPing(const QString& folder) {
    const QString path = QDir(folder).filePath(QLatin1String(kPingName));
    // A run that crashed can leave its socket file behind, and listening on that path would then
    // fail.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(qApp);
    // Limits the socket to the current user; it has to be set before listen to take effect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        qWarning("quorvel: the test hook could not listen at %s", qPrintable(path));
        delete server;
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        // Takes every waiting connection. Each socket belongs to the server and deletes itself on
        // disconnect, so finished clients do not pile up until exit.
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [socket] { socket->write(socket->readAll()); });
        }
    });
}

} // namespace

QString directory() {
    return qEnvironmentVariable(kEnvironment);
}

QStringList visibleTexts(const QWidget* root) {
    QStringList lines;
    if (root && root->isVisible()) collect(root, lines, false);
    return lines;
}

QStringList visibleTexts() {
    return collectAll(false);
}

namespace {
// Looks only at what is below `widget`, never at `widget` itself. The walk goes on below a widget
// that is unnamed or disabled, since a target may sit inside it.
void collectTargets(const QWidget* widget, QList<QWidget*>& out) {
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisible()) continue;
        const bool listed = !w->accessibleName().isEmpty() || !w->accessibleDescription().isEmpty();
        const QWidget* acting = w;
        // Follows the focus proxies to the last one. With A handing its focus to B and B to C, A
        // counts when A or C is a pointer target; B is not asked here.
        while (acting->focusProxy())
            acting = acting->focusProxy();
        if (listed && w->isEnabled() && !w->rect().isEmpty() &&
            (Keyboard::isPointerTarget(w) || Keyboard::isPointerTarget(acting)))
            out << w;
        collectTargets(w, out);
    }
}
} // namespace

QList<QWidget*> pointerTargets(const QWidget* root) {
    QList<QWidget*> out;
    if (root && root->isVisible()) collectTargets(root, out);
    return out;
}

namespace {
bool write(const QString& folder, const QStringList& lines) {
    QByteArray data = lines.join(QLatin1Char('\n')).toUtf8();
    data += '\n';
    return AtomicFile::write(QDir(folder).filePath(QLatin1String(kFileName)), data, 0600);
}
} // namespace

bool writeNow(const QString& folder) {
    return write(folder, collectAll(true));
}

QString keyboardLine() {
    const QWidget* focus = QApplication::focusWidget();
    // Climbs to the nearest named ancestor but stops at the window, whose title-like name would
    // say nothing about the control.
    while (focus && !focus->isWindow() && focus->accessibleName().isEmpty() && focus->accessibleDescription().isEmpty())
        focus = focus->parentWidget();
    if (!focus || focus->isWindow()) return QString();
    return lineOf(focus, true);
}

void start() {
    static bool started = false;
    const QString folder = directory();
    if (started || folder.isEmpty()) return;
    // Set only once a folder is known, so a call without one does not use up the single start.
    started = true;
    auto* timer = new QTimer(qApp);
    // The state sits behind shared pointers because the timer's lambda outlives this function and
    // cannot change its own copies.
    auto last = std::make_shared<QStringList>();
    // Starts without a value rather than with an empty string: an empty first line then still
    // counts as a change and creates the file.
    auto lastKeyboard = std::make_shared<std::optional<QString>>();
    QObject::connect(timer, &QTimer::timeout, timer, [folder, last, lastKeyboard] {
        const QString keyboard = keyboardLine();
        if (keyboard != *lastKeyboard) {
            const QByteArray data = keyboard.isEmpty() ? QByteArray() : keyboard.toUtf8() + '\n';
            // The new line is remembered only after a successful write, so a failed one is tried
            // again 400 ms later. The keyboard comes before the texts because their comparison
            // returns early.
            if (AtomicFile::write(QDir(folder).filePath(QLatin1String(kKeyboardFileName)), data, 0600))
                *lastKeyboard = keyboard;
        }
        // Places are part of the comparison, so a widget that only moved also causes a rewrite.
        QStringList now = collectAll(true);
        if (now == *last) return;
        if (write(folder, now)) *last = std::move(now);
    });
    timer->start(kIntervalMs);
    startPing(folder);
}

void recordUrls(UrlIntake& intake) {
    const QString folder = directory();
    if (folder.isEmpty()) return;
    auto urls = std::make_shared<QStringList>();
    // The file is written whole from the list each time, so a URL whose write failed appears with
    // the next one that succeeds.
    QObject::connect(&intake, &UrlIntake::received, &intake, [folder, urls](const QUrl& url) {
        *urls << url.toString();
        QByteArray data = urls->join(QLatin1Char('\n')).toUtf8();
        data += '\n';
        if (!AtomicFile::write(QDir(folder).filePath(QLatin1String(kUrlsFileName)), data, 0600))
            qWarning("quorvel: the test hook could not write %s", kUrlsFileName);
    });
}

void recordLaunch(const QString& line) {
    const QString folder = directory();
    if (folder.isEmpty()) return;
    // Kept for the life of the process: the second call writes the first line again, followed by
    // its own.
    static QStringList lines;
    lines << line;
    QByteArray data = lines.join(QLatin1Char('\n')).toUtf8();
    data += '\n';
    if (!AtomicFile::write(QDir(folder).filePath(QLatin1String(kLaunchFileName)), data, 0600))
        qWarning("quorvel: the test hook could not write %s", kLaunchFileName);
}

} // namespace Quorvel::TestHook
