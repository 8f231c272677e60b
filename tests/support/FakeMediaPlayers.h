/*
 * Keeps the players in a list the test edits and writes each request down as text. A view reads
 * the list through players() or readAll() and sends its commands; play() swaps the list and
 * signals the change. Callbacks run before the call that took them returns.
 */
#pragma once
// Players as the test sets them, for views over the player layer without a
// session bus: reads answer at once and what would be sent is recorded.
#include "Quorvel/Platform/MediaPlayers.h"

#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvel::Testing {

class FakePlayers : public MediaPlayers {
public:
    std::vector<QuorvelKit::MprisPlayerState> states;
    QStringList sent;
    void start() override {}
    QStringList players() const override {
        QStringList out;
        for (const auto& s : states)
            out << QString::fromStdString(s.busName);
        return out;
    }
    void readAll(std::function<void(std::vector<QuorvelKit::MprisPlayerState>)> done) override {
        done(states);
    }
    void send(const QString& bus, Command c, Done done) override {
        // "a.b" with next is recorded as "a.b Next"; whatever is neither playPause nor next
        // becomes Previous. The states stay as they were.
        sent << bus + (c == Command::playPause ? " PlayPause" : c == Command::next ? " Next" : " Previous");
        done({true, {}});
    }
    void setPosition(const QString&, const QString& id, qint64 micros, Done done) override {
        sent << QStringLiteral("SetPosition %1 %2").arg(id).arg(micros);
        // The bus name is ignored, so every listed player moves, and no playersChanged follows.
        for (auto& st : states)
            st.positionMicros = micros;
        done({true, {}});
    }
    void seekBy(const QString&, qint64 offset, Done done) override {
        sent << QStringLiteral("Seek %1").arg(offset);
        done({true, {}});
    }
    bool openMusicApp() override {
        sent << QStringLiteral("open");
        return true;
    }
    void play(const char* bus, const char* title, bool playing, qint64 positionMicros = 65'000'000) {
        QuorvelKit::MprisPlayerState s;
        s.busName = bus;
        s.playbackStatus = playing ? "Playing" : "Paused";
        s.metadata["xesam:title"] = std::string(title);
        s.metadata["xesam:artist"] = std::vector<std::string>{"The Examples"};
        s.metadata["xesam:album"] = std::string("Roads at Night");
        s.metadata["mpris:length"] = std::int64_t(210'000'000);
        s.metadata["mpris:trackid"] = std::string("/t/1");
        s.positionMicros = positionMicros;
        s.canControl = s.canSeek = true;
        // Replaced before the signal, so a slot that reads at once finds this player, by default
        // at 65 of 210 seconds.
        states = {s};
        Q_EMIT playersChanged();
    }
};

} // namespace Quorvel::Testing
