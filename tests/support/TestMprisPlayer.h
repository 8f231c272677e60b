#pragma once
// A small media player for tests: it serves the MPRIS 2 player interface
// on a bus connection of its own (a separate process's view of the bus),
// announces its changes with PropertiesChanged, and records every command
// it receives. Tests make it play, pause, change track, refuse commands or
// vanish from the bus.
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace QuorvelTest {

struct TestTrack {
    QString title;
    QString artist;
    QString album;
    qint64 lengthMicros = 0;
    QString artUrl;
    QString trackId; // an object path
};

class TestMprisPlayer : public QDBusVirtualObject {
    Q_OBJECT
public:
    // Connects privately under `connectionName` and claims
    // "org.mpris.MediaPlayer2.<name>".
    TestMprisPlayer(const QString& name, const QString& connectionName, QObject* parent = nullptr);
    ~TestMprisPlayer() override;

    bool isRegistered() const { return registered_; }
    QString busName() const { return busName_; }

    void setTracks(std::vector<TestTrack> tracks);
    void setStatus(const QString& status); // "Playing", "Paused", "Stopped"
    void setPositionMicros(qint64 micros);
    void setCanControl(bool can);
    void setCanSeek(bool can);
    // One of CanPlay, CanPause, CanGoNext, CanGoPrevious (all true at
    // first, and false while CanControl is), announced as a player does.
    void setCan(const QString& property, bool can);
    // Every method call is answered with this error while it is set.
    void setRefusal(const QString& errorName) { refusal_ = errorName; }
    // Leaves the bus (as a player that quits).
    void vanish();

    QString status() const { return status_; }
    int trackIndex() const { return index_; }
    qint64 positionMicros() const { return position_; }
    // "PlayPause", "Next", "SetPosition /path 50000000", ...
    const QStringList& calls() const { return calls_; }

    QVariantMap playerProperties() const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

Q_SIGNALS:
    void called(const QString& call);

private:
    QVariantMap metadata() const;
    bool able(const QString& property) const;
    void announce(const QVariantMap& changed);

    QString connectionName_;
    QDBusConnection bus_;
    QString busName_;
    bool registered_ = false;
    std::vector<TestTrack> tracks_;
    int index_ = 0;
    QString status_ = QStringLiteral("Stopped");
    qint64 position_ = 0;
    bool canControl_ = true;
    bool canSeek_ = true;
    QVariantMap abilities_; // what setCan turned off or on again
    QString refusal_;
    QStringList calls_;
};

} // namespace QuorvelTest
