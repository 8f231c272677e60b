/*
 * Follows the media players on a D-Bus connection, reads their state and sends them commands.
 * start() subscribes to the bus signals and then asks for the names already there; both routes end
 * in appeared(), which keeps the list of players with the most recently changed first. Later
 * signals from a player move it to the front and announce the change without carrying the new
 * values, so a listener fetches them with readAll(). Calls to players are asynchronous and report
 * through callbacks from the event loop. The object needs start() before it knows any player.
 */
#include "Quorvel/Platform/Freedesktop/MprisPlayers.h"

#include <gio/gio.h>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMetaType>

#include <memory>

namespace Quorvel {

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kDBus = QStringLiteral("org.freedesktop.DBus");

bool isPlayer(const QString& name) {
    return QuorvelKit::MprisReading::isPlayerBusName(name.toStdString());
}

QDBusMessage methodCall(const QString& service, const QString& path, const QString& interface,
                        const QString& member) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, member);
    // A player that is not running must never be started by a call.
    m.setAutoStartService(false);
    return m;
}

// Turns a D-Bus value into the plain variant used outside Qt. Signed integers of each listed width
// become int64 and unsigned ones uint64, so a reader can tell them apart; types not handled here
// become monostate, which stands for no value.
QuorvelKit::MprisValue valueFrom(const QVariant& v, int depth = 0) {
    const int type = v.metaType().id();
    switch (type) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return std::int64_t(v.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return std::uint64_t(v.toULongLong());
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString().toStdString();
    case QMetaType::QStringList: {
        std::vector<std::string> out;
        for (const QString& s : v.toStringList())
            out.push_back(s.toStdString());
        return out;
    }
    default:
        break;
    }
    if (type == qMetaTypeId<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path().toStdString();
    // Unwraps at most two nested variants: a string inside two wrappers is reached at depth 2 and
    // returned, while a third wrapper fails the depth test and ends as monostate. This keeps a
    // deeply nested value from driving the recursion.
    if (type == qMetaTypeId<QDBusVariant>() && depth < 2)
        return valueFrom(v.value<QDBusVariant>().variant(), depth + 1);
    if (type == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        // QtDBus hands over containers it has not demarshalled as a QDBusArgument. The signature
        // is checked first, because the cast is only meaningful for a matching type.
        if (arg.currentSignature() == QLatin1String("as")) {
            std::vector<std::string> out;
            for (const QString& s : qdbus_cast<QStringList>(arg))
                out.push_back(s.toStdString());
            return out;
        }
    }
    return std::monostate{};
}

// A nested dictionary may arrive as a ready map or still marshalled, so both forms are accepted.
// Anything else, including a missing property, gives an empty map.
QVariantMap mapFrom(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QVariantMap) return v.toMap();
    if (v.metaType().id() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentSignature() == QLatin1String("a{sv}")) return qdbus_cast<QVariantMap>(arg);
    }
    return {};
}

// Reduces bus errors to three short texts; the player's own error message is not passed on.
QString shortError(const QDBusError& error) {
    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ||
        error.type() == QDBusError::TimedOut)
        return QStringLiteral("The player did not answer");
    if (error.type() == QDBusError::ServiceUnknown) return QStringLiteral("The player has quit");
    return QStringLiteral("The player refused the command");
}

} // namespace

MprisPlayers::MprisPlayers(QDBusConnection bus, QObject* parent)
    : MediaPlayers(parent), bus_(std::move(bus)) {}

void MprisPlayers::start() {
    // A second call would subscribe again, and each signal would then be delivered twice.
    if (started_) return;
    started_ = true;
    // The subscriptions come before the ListNames call, so a player that starts while the list is
    // on its way is still noticed.
    bus_.connect(kDBus, QStringLiteral("/org/freedesktop/DBus"), kDBus, QStringLiteral("NameOwnerChanged"),
                 this, SLOT(nameOwnerChanged(QString, QString, QString)));
    // The empty service name matches any sender; touched() later drops signals from connections
    // that are not known players.
    bus_.connect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QDBusMessage)));
    bus_.connect(QString(), kPath, kPlayer, QStringLiteral("Seeked"), this, SLOT(seeked(QDBusMessage)));

    QDBusMessage list =
        methodCall(kDBus, QStringLiteral("/org/freedesktop/DBus"), kDBus, QStringLiteral("ListNames"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(list, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) return;
        for (const QString& name : reply.value()) {
            if (!isPlayer(name)) continue;
            // Signals carry the sender's unique name, such as :1.42, and not its well-known name,
            // so the owner of each listed player is needed to match them up.
            QDBusMessage owner = methodCall(kDBus, QStringLiteral("/org/freedesktop/DBus"), kDBus,
                                            QStringLiteral("GetNameOwner"));
            owner << name;
            auto* ow = new QDBusPendingCallWatcher(bus_.asyncCall(owner, kCallTimeoutMs), this);
            connect(ow, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher* o) {
                o->deleteLater();
                QDBusPendingReply<QString> r = *o;
                // An error here means the name lost its owner since the listing or the bus did not
                // answer; the player is then left out.
                if (!r.isError()) appeared(name, r.value());
            });
        }
    });
}

// Can run twice for one player, once from the listing and once from NameOwnerChanged. Removing the
// name before prepending keeps it in the list once: with A, B in the list, B appearing gives B, A.
void MprisPlayers::appeared(const QString& name, const QString& owner) {
    if (owner.isEmpty()) return;
    owners_.insert(owner, name);
    order_.removeAll(name);
    order_.prepend(name);
    Q_EMIT playersChanged();
}

void MprisPlayers::nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner) {
    if (!isPlayer(name)) return;
    // The old owner goes first in either case. When a name passes straight from one connection to
    // another, both owners are given, and signals from the old one must no longer count for this
    // player.
    if (!oldOwner.isEmpty()) owners_.remove(oldOwner);
    if (newOwner.isEmpty()) {
        if (order_.removeAll(name) > 0) Q_EMIT playersChanged();
        return;
    }
    appeared(name, newOwner);
}

// Maps the sender back to its bus name and moves that player to the front. An unknown sender
// changes nothing and emits nothing.
void MprisPlayers::touched(const QString& owner) {
    const auto it = owners_.constFind(owner);
    if (it == owners_.constEnd()) return;
    const QString name = it.value();
    order_.removeAll(name);
    order_.prepend(name);
    Q_EMIT playerChanged(name);
}

void MprisPlayers::propertiesChanged(const QDBusMessage& message) {
    const auto args = message.arguments();
    // The first argument names the interface whose properties changed; changes on other interfaces
    // of the same object do not reorder the players.
    if (args.isEmpty() || args.first().toString() != kPlayer) return;
    touched(message.service());
}

void MprisPlayers::seeked(const QDBusMessage& message) {
    touched(message.service());
}

QuorvelKit::MprisPlayerState MprisPlayers::stateFrom(const QString& busName, const QVariantMap& properties) {
    QuorvelKit::MprisPlayerState s;
    s.busName = busName.toStdString();
    const QVariant status = properties.value(QStringLiteral("PlaybackStatus"));
    if (status.metaType().id() == QMetaType::QString) s.playbackStatus = status.toString().toStdString();
    const QVariantMap metadata = mapFrom(properties.value(QStringLiteral("Metadata")));
    // The map iterates in key order, so the keys' names decide which entries fall within the
    // limit, not the order in which the player sent them.
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) {
        // A player that sends thousands of keys gets only the first few read.
        if (s.metadata.size() >= 64) break;
        s.metadata[it.key().toStdString()] = valueFrom(it.value());
    }
    const auto position = valueFrom(properties.value(QStringLiteral("Position")));
    // Only a signed integer counts as a position. With any other type, or none, the field keeps
    // its default.
    if (const auto* p = std::get_if<std::int64_t>(&position)) s.positionMicros = *p;
    // True only for a real boolean true. A missing CanSeek therefore reads as false, whereas a
    // missing CanPlay, read through able below, counts as true.
    const auto flag = [&](const char* key) {
        const QVariant v = properties.value(QLatin1String(key));
        return v.metaType().id() == QMetaType::Bool && v.toBool();
    };
    s.canControl = flag("CanControl");
    s.canSeek = flag("CanSeek");
    // Only a plain false holds a command back; a player that leaves the
    // property out (or sends another type) is asked and answers itself.
    const auto able = [&](const char* key) {
        const QVariant v = properties.value(QLatin1String(key));
        return v.metaType().id() != QMetaType::Bool || v.toBool();
    };
    s.canPlay = able("CanPlay");
    s.canPause = able("CanPause");
    s.canGoNext = able("CanGoNext");
    s.canGoPrevious = able("CanGoPrevious");
    return s;
}

void MprisPlayers::readAll(std::function<void(std::vector<QuorvelKit::MprisPlayerState>)> done) {
    // A copy, because signals may reorder or shorten order_ while replies are pending, and each
    // reply finds its slot by index.
    const QStringList names = order_;
    struct Pending {
        std::vector<std::optional<QuorvelKit::MprisPlayerState>> states;
        int left = 0;
        std::function<void(std::vector<QuorvelKit::MprisPlayerState>)> done;
    };
    auto pending = std::make_shared<Pending>();
    pending->states.resize(size_t(names.size()));
    pending->left = int(names.size());
    pending->done = std::move(done);
    // Runs once, when the last reply is in. Empty slots are skipped and the rest keep the order of
    // the names: if B of A, B, C times out, the caller gets A, C.
    const auto finish = [pending] {
        std::vector<QuorvelKit::MprisPlayerState> out;
        for (auto& s : pending->states)
            if (s) out.push_back(std::move(*s));
        pending->done(std::move(out));
    };
    // With no players there is no reply to wait for, so the callback runs before readAll returns.
    if (names.isEmpty()) {
        finish();
        return;
    }
    for (int i = 0; i < names.size(); ++i) {
        QDBusMessage m = methodCall(names[i], kPath, kProperties, QStringLiteral("GetAll"));
        m << kPlayer;
        auto* w = new QDBusPendingCallWatcher(bus_.asyncCall(m, kCallTimeoutMs), this);
        connect(w, &QDBusPendingCallWatcher::finished, this,
                [pending, finish, i, name = names[i]](QDBusPendingCallWatcher* call) {
                    call->deleteLater();
                    QDBusPendingReply<QVariantMap> reply = *call;
                    if (!reply.isError()) pending->states[size_t(i)] = stateFrom(name, reply.value());
                    // Counted down for failed replies too; otherwise one silent player would keep
                    // the callback from ever running.
                    if (--pending->left == 0) finish();
                });
    }
}

// Common path of all player commands. The watcher belongs to this object, so destroying the object
// first means the callback is not called.
void MprisPlayers::call(const QString& busName, const QString& member, const QList<QVariant>& args,
                        Done done) {
    QDBusMessage m = methodCall(busName, kPath, kPlayer, member);
    m.setArguments(args);
    auto* w = new QDBusPendingCallWatcher(bus_.asyncCall(m, kCallTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                QDBusPendingReply<> reply = *call;
                if (!done) return;
                if (reply.isError())
                    done({false, shortError(reply.error())});
                else
                    done({true, {}});
            });
}

void MprisPlayers::send(const QString& busName, Command command, Done done) {
    // Any command other than playPause and next is sent as Previous.
    const QString member = command == Command::playPause ? QStringLiteral("PlayPause")
                           : command == Command::next    ? QStringLiteral("Next")
                                                         : QStringLiteral("Previous");
    call(busName, member, {}, std::move(done));
}

void MprisPlayers::setPosition(const QString& busName, const QString& trackId, qint64 micros, Done done) {
    // The wrapped types fix the D-Bus signature: an object path and a signed 64-bit integer, as
    // SetPosition takes them.
    call(busName, QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(trackId)), QVariant::fromValue(qlonglong(micros))},
         std::move(done));
}

void MprisPlayers::seekBy(const QString& busName, qint64 offsetMicros, Done done) {
    call(busName, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(offsetMicros))}, std::move(done));
}

bool MprisPlayers::openMusicApp() {
    // Tries the default application for MP3 first, then the one for Ogg Vorbis. The returned
    // reference is owned here and released after the launch, whether that worked or not.
    GAppInfo* app = g_app_info_get_default_for_type("audio/mpeg", FALSE);
    if (!app) app = g_app_info_get_default_for_type("audio/x-vorbis+ogg", FALSE);
    if (!app) return false;
    const gboolean launched = g_app_info_launch(app, nullptr, nullptr, nullptr);
    g_object_unref(app);
    return launched;
}

std::unique_ptr<MediaPlayers> MediaPlayers::sessionBus() {
    return std::make_unique<MprisPlayers>(QDBusConnection::sessionBus());
}

} // namespace Quorvel
