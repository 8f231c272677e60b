#include "Quorvel/Platform/ThemeSound.h"

#include <canberra.h>

#include <QDir>
#include <QFile>

namespace Quorvel::ThemeSound {

namespace {
Player& installed() {
    static Player player;
    return player;
}

void playWithCanberra(const QString& eventId) {
    // One context for the process, made on first use on the main thread.
    static ca_context* context = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS) return static_cast<ca_context*>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Quorvel", nullptr);
        return c;
    }();
    if (!context) return;
    const QByteArray id = eventId.toUtf8();
    ca_context_play(context, 0, CA_PROP_EVENT_ID, id.constData(), nullptr);
}
} // namespace

// End-to-end runs (which have no sound device) read what played from the
// test hook's folder.
void recordForEndToEndTests(const QString& eventId) {
    static const QString folder = qEnvironmentVariable("QUORVEL_TEST_HOOK_DIR");
    if (folder.isEmpty()) return;
    QFile file(QDir(folder).filePath(QStringLiteral("sounds.txt")));
    if (file.open(QIODevice::Append | QIODevice::Text)) file.write(eventId.toUtf8() + '\n');
}

void play(const QString& eventId) {
    recordForEndToEndTests(eventId);
    if (installed())
        installed()(eventId);
    else
        playWithCanberra(eventId);
}

void install(Player player) {
    installed() = std::move(player);
}

} // namespace Quorvel::ThemeSound
