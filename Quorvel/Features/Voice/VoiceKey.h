#pragma once
// The text-to-speech service key, kept in the keyring as the item with
// service "app.quorvel.voice" and account "elevenlabs".
#include "Quorvel/Platform/Keyring.h"

#include <QString>

#include <optional>

namespace Quorvel {

namespace VoiceKey {
inline constexpr const char* kService = "app.quorvel.voice";
inline constexpr const char* kAccount = "elevenlabs";
inline constexpr const char* kLabel = "Quorvel ElevenLabs key";
} // namespace VoiceKey

// Trims white space and line breaks at both ends and stores the rest (also
// when empty), updating the existing item or else adding one. A key holding
// a control character inside is refused (HeaderValue::key). True when it is
// stored.
bool saveVoiceKey(const QString& key, KeyringBackend& keyring = Keyring::shared());
// The stored key as stored (not trimmed); nothing when there is no item,
// the keyring fails, or the stored key is empty.
std::optional<QString> loadVoiceKey(KeyringBackend& keyring = Keyring::shared());

} // namespace Quorvel
