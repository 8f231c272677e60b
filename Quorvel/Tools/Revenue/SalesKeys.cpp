/*
 * Stores, reads and removes one key per provider in the shared keyring. Each operation addresses
 * the item by the same pair, kService and account(), so changing either would leave keys already
 * stored out of reach. The label is only passed along when saving and plays no part in finding a
 * key.
 */
#include "Quorvel/Tools/Revenue/SalesKeys.h"

#include "Quorvel/Foundation/HeaderValue.h"
#include "Quorvel/Platform/Keyring.h"

namespace Quorvel {

using QuorvelKit::SalesProvider;
using QuorvelKit::SalesProviders;

QString SalesKeys::label(SalesProvider provider) {
    return QStringLiteral("Quorvel ") + QString::fromUtf8(SalesProviders::title(provider).data()) +
           QStringLiteral(" key");
}

QString SalesKeys::account(SalesProvider provider) {
    return QString::fromUtf8(SalesProviders::rawValue(provider).data());
}

std::optional<QString> SalesKeys::read(SalesProvider provider) {
    const auto bytes = Keyring::shared().read(QString::fromUtf8(kService), account(provider));
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    return QString::fromUtf8(*bytes); // invalid sequences become U+FFFD
}

bool SalesKeys::save(const QString& key, SalesProvider provider) {
    const std::optional<QByteArray> secret = HeaderValue::stored(key);
    if (!secret) return false;
    return Keyring::save(Keyring::shared(), QString::fromUtf8(kService), account(provider), label(provider),
                         *secret);
}

bool SalesKeys::remove(SalesProvider provider) {
    return Keyring::shared().remove(QString::fromUtf8(kService), account(provider)) !=
           KeyringBackend::Status::unavailable;
}

// Reads the keyring anew for each provider on every call, so a saved or removed key shows in the
// next result. A key that read() reports as absent is left out.
std::vector<SalesProvider> SalesKeys::connectedProviders() {
    std::vector<SalesProvider> list;
    for (SalesProvider provider : SalesProviders::kAllCases)
        if (read(provider)) list.push_back(provider);
    return list;
}

} // namespace Quorvel
