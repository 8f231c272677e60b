#pragma once
// MediaPlayers over MPRIS 2 on a D-Bus bus: players are the names under
// "org.mpris.MediaPlayer2."; NameOwnerChanged tells when one comes or
// goes, PropertiesChanged and Seeked when one changes. Calls carry
// NO_AUTO_START and a time limit, so a vanished or hung player can neither
// be started nor stall the caller.
#include "Quorvel/Platform/MediaPlayers.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>

namespace Quorvel {

class MprisPlayers : public MediaPlayers {
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 2000;

    explicit MprisPlayers(QDBusConnection bus, QObject* parent = nullptr);
    void start() override;
    QStringList players() const override { return order_; }
    void readAll(std::function<void(std::vector<QuorvelKit::MprisPlayerState>)> done) override;
    void send(const QString& busName, Command command, Done done) override;
    void setPosition(const QString& busName, const QString& trackId, qint64 micros, Done done) override;
    void seekBy(const QString& busName, qint64 offsetMicros, Done done) override;
    bool openMusicApp() override;

    // One player's state from a GetAll reply of the player interface.
    static QuorvelKit::MprisPlayerState stateFrom(const QString& busName, const QVariantMap& properties);

private Q_SLOTS:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& message);
    void seeked(const QDBusMessage& message);

private:
    void appeared(const QString& name, const QString& owner);
    void touched(const QString& owner);
    void call(const QString& busName, const QString& member, const QList<QVariant>& args, Done done);

    QDBusConnection bus_;
    bool started_ = false;
    QStringList order_;              // bus names, most recently changed first
    QHash<QString, QString> owners_; // unique name → bus name
};

} // namespace Quorvel
