/*
 * Plays the part of an MPRIS media player on the session bus, with tracks, status and abilities
 * set by the test. State changes go out as D-Bus signals, whether the test makes them through the
 * setters or a client through handleMessage(), which shares setStatus() and setPositionMicros()
 * with the test. registered_ gates the signals: once vanish() has run, setters still change the
 * state but send nothing.
 */
#include "TestMprisPlayer.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace QuorvelTest {

namespace {
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

TestMprisPlayer::TestMprisPlayer(const QString& name, const QString& connectionName, QObject* parent)
    : QDBusVirtualObject(parent), connectionName_(connectionName),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)),
      busName_(QStringLiteral("org.mpris.MediaPlayer2.") + name) {
    // The object goes up before the name is claimed, so a client that reacts to the name appearing
    // already finds something to talk to.
    registered_ =
        bus_.isConnected() && bus_.registerVirtualObject(kPath, this) && bus_.registerService(busName_);
}

TestMprisPlayer::~TestMprisPlayer() {
    vanish();
}

void TestMprisPlayer::vanish() {
    // Lets a test call vanish() itself and the destructor call it again without effect.
    if (!registered_) return;
    registered_ = false;
    bus_.unregisterService(busName_);
    bus_.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(connectionName_);
}

QVariantMap TestMprisPlayer::metadata() const {
    QVariantMap m;
    // No current track, as with an empty list, gives empty metadata. The sign is checked before
    // the cast, which would turn -1 into a huge index.
    if (index_ < 0 || size_t(index_) >= tracks_.size()) return m;
    const TestTrack& t = tracks_[size_t(index_)];
    // The C++ type decides the D-Bus type: the track id must travel as an object path and the
    // length below as a 64-bit integer, as MPRIS clients expect, not as a string or a 32-bit
    // number.
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(t.trackId)));
    m.insert(QStringLiteral("xesam:title"), t.title);
    m.insert(QStringLiteral("xesam:artist"), QStringList{t.artist});
    m.insert(QStringLiteral("xesam:album"), t.album);
    m.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong(t.lengthMicros)));
    if (!t.artUrl.isEmpty()) m.insert(QStringLiteral("mpris:artUrl"), t.artUrl);
    return m;
}

bool TestMprisPlayer::able(const QString& property) const {
    // An ability the test has not set counts as true, but without CanControl each one reads false,
    // even one set to true.
    return canControl_ && abilities_.value(property, true).toBool();
}

QVariantMap TestMprisPlayer::playerProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), status_},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Position"), QVariant::fromValue(qlonglong(position_))},
        {QStringLiteral("CanControl"), canControl_},
        {QStringLiteral("CanSeek"), canSeek_},
        {QStringLiteral("CanPlay"), able(QStringLiteral("CanPlay"))},
        {QStringLiteral("CanPause"), able(QStringLiteral("CanPause"))},
        {QStringLiteral("CanGoNext"), able(QStringLiteral("CanGoNext"))},
        {QStringLiteral("CanGoPrevious"), able(QStringLiteral("CanGoPrevious"))},
        {QStringLiteral("Rate"), 1.0},
        {QStringLiteral("Volume"), 1.0},
    };
}

void TestMprisPlayer::announce(const QVariantMap& changed) {
    if (!registered_) return;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
    // The signal's three arguments are the interface, the changed values and the names of
    // invalidated properties, here none.
    signal << kPlayer << changed << QStringList();
    bus_.send(signal);
}

void TestMprisPlayer::setTracks(std::vector<TestTrack> tracks) {
    tracks_ = std::move(tracks);
    // Starts at the first track; status and position stay as they were.
    index_ = 0;
    announce({{QStringLiteral("Metadata"), metadata()}});
}

void TestMprisPlayer::setStatus(const QString& status) {
    status_ = status;
    announce({{QStringLiteral("PlaybackStatus"), status_}});
}

void TestMprisPlayer::setPositionMicros(qint64 micros) {
    position_ = micros;
    if (!registered_) return;
    // MPRIS reports a jump in position with Seeked, not with PropertiesChanged.
    QDBusMessage seeked = QDBusMessage::createSignal(kPath, kPlayer, QStringLiteral("Seeked"));
    seeked << qlonglong(micros);
    bus_.send(seeked);
}

void TestMprisPlayer::setCanControl(bool can) {
    canControl_ = can;
    announce({{QStringLiteral("CanControl"), can}});
}

void TestMprisPlayer::setCan(const QString& property, bool can) {
    abilities_.insert(property, can);
    // Announces the effective value, so setting an ability to true while CanControl is off
    // announces false.
    announce({{property, able(property)}});
}

void TestMprisPlayer::setCanSeek(bool can) {
    canSeek_ = can;
    announce({{QStringLiteral("CanSeek"), can}});
}

QString TestMprisPlayer::introspect(const QString&) const {
    return QStringLiteral("<interface name=\"org.mpris.MediaPlayer2.Player\"/>");
}

// Returning true means a reply has been sent here; false leaves the message to Qt. Property reads
// are answered before the recording and refusal below, so they neither show up in calls_ nor get
// refused.
bool TestMprisPlayer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    const auto args = message.arguments();
    if (message.interface() == kProperties) {
        if (member == QLatin1String("GetAll")) {
            const QString iface = args.value(0).toString();
            QVariantMap props;
            // An interface other than these two gets an empty map, not an error.
            if (iface == kPlayer)
                props = playerProperties();
            else if (iface == kRoot)
                props = {{QStringLiteral("Identity"), QStringLiteral("Test Player")}};
            connection.send(message.createReply(QVariant(props)));
            return true;
        }
        if (member == QLatin1String("Get")) {
            const QVariant v = playerProperties().value(args.value(1).toString());
            if (!v.isValid()) {
                connection.send(
                    message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property")));
                return true;
            }
            // Get must reply with a D-Bus variant; without the QDBusVariant wrapper the bare value
            // would be sent.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(v))));
            return true;
        }
        return false;
    }
    if (message.interface() != kPlayer) return false;
    QString call = member;
    for (const QVariant& a : args) {
        // Object paths are unpacked by hand because toString() gives no text for them. SetPosition
        // with path /t/1 and 5000000 is recorded as "SetPosition /t/1 5000000".
        if (a.canConvert<QDBusObjectPath>() && a.userType() == qMetaTypeId<QDBusObjectPath>())
            call += QLatin1Char(' ') + a.value<QDBusObjectPath>().path();
        else
            call += QLatin1Char(' ') + a.toString();
    }
    // Recorded and signalled before the refusal check and before the call takes effect, so refused
    // calls are listed too, and a directly connected slot still sees the old state.
    calls_ << call;
    Q_EMIT called(call);
    if (!refusal_.isEmpty()) {
        connection.send(message.createErrorReply(refusal_, QStringLiteral("refused by the test")));
        return true;
    }
    if (member == QLatin1String("PlayPause")) {
        // Any status other than Playing, Stopped included, turns into Playing.
        setStatus(status_ == QLatin1String("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing"));
    } else if (member == QLatin1String("Play")) {
        setStatus(QStringLiteral("Playing"));
    } else if (member == QLatin1String("Pause")) {
        setStatus(QStringLiteral("Paused"));
    } else if (member == QLatin1String("Next") || member == QLatin1String("Previous")) {
        if (!tracks_.empty()) {
            const int n = int(tracks_.size());
            // Adding n - 1 steps back without a negative remainder: with 3 tracks, Previous from 0
            // gives (0 + 2) % 3 = 2, and Next from 2 gives 3 % 3 = 0.
            index_ = (index_ + (member == QLatin1String("Next") ? 1 : n - 1)) % n;
            position_ = 0;
            announce({{QStringLiteral("Metadata"), metadata()}});
        }
    } else if (member == QLatin1String("SetPosition")) {
        setPositionMicros(args.value(1).toLongLong());
    } else if (member == QLatin1String("Seek")) {
        // Seek takes an offset, unlike SetPosition, and stops at the start: from 2000000, an
        // offset of -5000000 gives 0.
        setPositionMicros(std::max<qint64>(0, position_ + args.value(0).toLongLong()));
    }
    // Sent last, so the signals for a change leave before the reply to the call that caused it.
    connection.send(message.createReply());
    return true;
}

} // namespace QuorvelTest
