/*
 * Carries a key between text and one keyring item, with saving and loading addressing it by the
 * same service and account constants.
 */
#include "Quorvel/Features/Voice/VoiceKey.h"

#include "Quorvel/Foundation/HeaderValue.h"

namespace Quorvel {

bool saveVoiceKey(const QString& key, KeyringBackend& keyring) {
    const std::optional<QByteArray> secret = HeaderValue::stored(key);
    // Returns before Keyring::save, so a refused key leaves whatever was stored before in place.
    if (!secret) return false;
    return Keyring::save(keyring, QLatin1String(VoiceKey::kService), QLatin1String(VoiceKey::kAccount),
                         QLatin1String(VoiceKey::kLabel), *secret);
}

std::optional<QString> loadVoiceKey(KeyringBackend& keyring) {
    auto data = keyring.read(QLatin1String(VoiceKey::kService), QLatin1String(VoiceKey::kAccount));
    if (!data) return std::nullopt;
    QString key = QString::fromUtf8(*data); // invalid bytes become U+FFFD
    if (key.isEmpty()) return std::nullopt;
    return key;
}

} // namespace Quorvel
