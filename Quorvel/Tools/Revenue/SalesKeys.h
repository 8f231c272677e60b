#pragma once
// The payment providers' read-only keys, one keyring item each under the
// service "app.quorvel.sales" with the provider's word as account. Nothing
// is kept anywhere else and nothing is logged.
#include "QuorvelKit/Revenue/RevenueProvider.h"

#include <QString>

#include <optional>
#include <vector>

namespace Quorvel {

class KeyringBackend;

struct SalesKeys {
    static constexpr const char* kService = "app.quorvel.sales";

    // "Quorvel Stripe key", "Quorvel Dodo Payments key".
    static QString label(QuorvelKit::SalesProvider provider);
    static QString account(QuorvelKit::SalesProvider provider);

    // The stored key, or none when absent, empty or the keyring refuses.
    static std::optional<QString> read(QuorvelKit::SalesProvider provider);
    // Trims white space and line breaks at both ends and stores the rest
    // (an all-blank key is stored empty and then reads as absent). A key
    // holding a line break or another control character inside is refused
    // (HeaderValue::key), never stored. True when stored.
    static bool save(const QString& key, QuorvelKit::SalesProvider provider);
    // Removing a key that is not stored is no error. False only when the
    // keyring refused the deletion, so the key may still be there.
    static bool remove(QuorvelKit::SalesProvider provider);
    // The providers with a stored key, Stripe first.
    static std::vector<QuorvelKit::SalesProvider> connectedProviders();
};

} // namespace Quorvel
