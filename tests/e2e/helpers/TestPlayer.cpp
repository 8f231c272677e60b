// A media player for the end-to-end runs: it claims
// org.mpris.MediaPlayer2.<name> on the session bus, plays one track and
// writes every command it receives, one a line, to a log file.
// Usage: quorvel_test_player NAME TITLE ARTIST ART_URL LOG_FILE
#include "TestMprisPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: quorvel_test_player NAME TITLE ARTIST ART_URL LOG_FILE\n");
        return 2;
    }
    QuorvelTest::TestMprisPlayer player(args[1], QStringLiteral("test-player"));
    if (!player.isRegistered()) {
        std::fprintf(stderr, "quorvel_test_player: could not claim the bus name\n");
        return 1;
    }
    player.setTracks({{args[2], args[3], QStringLiteral("Test Album"), 215'000'000, args[4],
                       QStringLiteral("/org/quorvel/test/track/1")},
                      {QStringLiteral("Second Song"), args[3], QStringLiteral("Test Album"), 180'000'000,
                       args[4], QStringLiteral("/org/quorvel/test/track/2")}});
    player.setPositionMicros(30'000'000);
    player.setStatus(QStringLiteral("Playing"));
    const QString logPath = args[5];
    QObject::connect(&player, &QuorvelTest::TestMprisPlayer::called, &app,
                     [logPath, &player](const QString& call) {
                         QFile log(logPath);
                         if (log.open(QIODevice::Append | QIODevice::Text)) {
                             QTextStream(&log) << call << "\n";
                         }
                     });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
