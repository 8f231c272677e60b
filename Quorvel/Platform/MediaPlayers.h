#pragma once
// The desktop's media players as the Now Playing service needs them: which
// players run, what each one plays, and the transport and seek commands.
// Every call is asynchronous and answers on the main thread; nothing here
// ever starts a player. Change notices (a player appeared, vanished or
// changed state) let the service read again instead of polling.
#include "QuorvelKit/Media/MprisReading.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Quorvel {

class MediaPlayers : public QObject {
    Q_OBJECT
public:
    enum class Command { playPause, next, previous };
    // What a player said to a command: done, or a short reason for the user.
    struct Outcome {
        bool ok = true;
        QString error;
    };
    using Done = std::function<void(Outcome)>;

    using QObject::QObject;
    ~MediaPlayers() override = default;

    // Begins following the players; later calls do nothing.
    virtual void start() = 0;
    // The running players' bus names, the most recently changed first.
    virtual QStringList players() const = 0;
    bool anyRunning() const { return !players().isEmpty(); }
    // Reads every running player; a player that does not answer in time is
    // left out.
    virtual void readAll(std::function<void(std::vector<QuorvelKit::MprisPlayerState>)> done) = 0;
    virtual void send(const QString& busName, Command command, Done done) = 0;
    // Moves to an absolute position in the track `trackId` (an object path);
    // players without track ids are moved by an offset instead.
    virtual void setPosition(const QString& busName, const QString& trackId, qint64 micros, Done done) = 0;
    virtual void seekBy(const QString& busName, qint64 offsetMicros, Done done) = 0;
    // Opens the desktop's default music player; false when there is none.
    virtual bool openMusicApp() = 0;

    // The session bus's players.
    static std::unique_ptr<MediaPlayers> sessionBus();

Q_SIGNALS:
    // A player appeared or vanished.
    void playersChanged();
    // A player reported a change of state, metadata or position.
    void playerChanged(const QString& busName);
};

} // namespace Quorvel
