#include "Quorvel/Features/Voice/VoiceKey.h"

namespace Quorvel {

bool saveVoiceKey(const QString& key, KeyringBackend& keyring) {
    return Keyring::save(keyring, QLatin1String(VoiceKey::service), QLatin1String(VoiceKey::account),
                         QLatin1String(VoiceKey::label), key.trimmed().toUtf8());
}

std::optional<QString> loadVoiceKey(KeyringBackend& keyring) {
    auto data = keyring.read(QLatin1String(VoiceKey::service), QLatin1String(VoiceKey::account));
    if (!data) return std::nullopt;
    QString key = QString::fromUtf8(*data); // invalid bytes become U+FFFD
    if (key.isEmpty()) return std::nullopt;
    return key;
}

} // namespace Quorvel
