/*
 * Finds the Konsole tab whose shell runs on a given terminal and makes it the current one in its
 * window, over the session bus. selectKonsoleSession gets the windows by introspection, asks each
 * for its sessions, asks each session for its process id, and compares that process's terminal
 * with the wanted one. Every step is a blocking call with its own time limit. A window or session
 * that does not answer is skipped, and the search goes on.
 */
#include "Quorvel/Platform/TerminalTabs.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamReader>

namespace Quorvel::TerminalTabs {

namespace {

const QString windowInterface = QStringLiteral("org.kde.konsole.Window");
const QString sessionInterface = QStringLiteral("org.kde.konsole.Session");

// Gives nullopt for an error reply or a timeout, but an empty list when a method succeeds and
// returns nothing. The final setCurrentSession call counts on that difference.
std::optional<QList<QVariant>> call(const QString& service, const QString& path, const QString& interface,
                                    const QString& method, const QList<QVariant>& arguments, int timeoutMs) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // A Konsole that has gone must not be started again by the bus.
    message.setAutoStartService(false);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    return reply.arguments();
}

// The numeric child nodes of `path`, from its introspection.
QStringList childIds(const QString& service, const QString& path, int timeoutMs) {
    const auto reply = call(service, path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                            QStringLiteral("Introspect"), {}, timeoutMs);
    if (!reply || reply->isEmpty()) return {};
    const QString xml = reply->first().toString();
    // An answer of more than 1,048,576 characters is dropped unparsed, which bounds the work one
    // reply can cause.
    if (xml.size() > (1 << 20)) return {};
    QStringList ids;
    QXmlStreamReader reader(xml);
    // The root element is at depth 1, so a node named "1" directly inside it is seen at depth 2
    // and kept; a node nested in that one is at depth 3 and passed over.
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // Direct children of the introspected node only.
            if (depth == 2 && reader.name() == QLatin1String("node")) {
                const QString name = reader.attributes().value(QLatin1String("name")).toString();
                bool numeric = false;
                name.toInt(&numeric);
                if (numeric) ids << name;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Malformed XML yields no ids at all, not even those read before the error.
    if (reader.hasError()) return {};
    return ids;
}

} // namespace

QString konsoleService(std::int32_t pid) {
    return QStringLiteral("org.kde.konsole-%1").arg(pid);
}

// The time limit holds for each call, not for the search: two windows with three sessions each can
// take 1 + 2 + 6 + 1 = 10 calls.
bool selectKonsoleSession(const QString& service, const QString& tty, const TerminalOf& terminalOf,
                          int timeoutMs) {
    if (tty.isEmpty() || !terminalOf) return false;
    for (const QString& window : childIds(service, QStringLiteral("/Windows"), timeoutMs)) {
        const QString windowPath = QStringLiteral("/Windows/") + window;
        const auto sessions =
            call(service, windowPath, windowInterface, QStringLiteral("sessionList"), {}, timeoutMs);
        if (!sessions || sessions->isEmpty()) continue;
        for (const QString& session : sessions->first().toStringList()) {
            bool numeric = false;
            // The id's text builds the object path, while setCurrentSession takes the integer.
            const int id = session.toInt(&numeric);
            if (!numeric) continue;
            const auto pid = call(service, QStringLiteral("/Sessions/") + session, sessionInterface,
                                  QStringLiteral("processId"), {}, timeoutMs);
            if (!pid || pid->isEmpty()) continue;
            bool ok = false;
            const int shell = pid->first().toInt(&ok);
            if (!ok || shell <= 0 || terminalOf(shell) != tty) continue;
            // The first match ends the search, and the result tells whether Konsole accepted the
            // switch.
            return call(service, windowPath, windowInterface, QStringLiteral("setCurrentSession"),
                        {QVariant(id)}, timeoutMs)
                .has_value();
        }
    }
    return false;
}

} // namespace Quorvel::TerminalTabs
