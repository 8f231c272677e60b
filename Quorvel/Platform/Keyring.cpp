/*
 * Chooses the process-wide keyring backend under a lock, an installed one before the system one
 * that is made on first use, and saves secrets by updating first and adding only when no item
 * exists.
 */
#include "Quorvel/Platform/Keyring.h"

#include <mutex>

namespace Quorvel {

namespace {
struct SharedBackend {
    std::mutex mutex;
    std::shared_ptr<KeyringBackend> installed;
    std::shared_ptr<KeyringBackend> system;
};

SharedBackend& sharedBackend() {
    static auto* shared = new SharedBackend; // outlives every static that may use it
    return *shared;
}
} // namespace

// The lock covers the choice alone, not the use of the result: a reference to an installed backend
// lasts only while something still owns that backend.
KeyringBackend& Keyring::shared() {
    auto& shared = sharedBackend();
    std::lock_guard lock(shared.mutex);
    if (shared.installed) return *shared.installed;
    if (!shared.system) shared.system = secretService();
    return *shared.system;
}

void Keyring::install(std::shared_ptr<KeyringBackend> backend) {
    auto& shared = sharedBackend();
    std::lock_guard lock(shared.mutex);
    shared.installed = std::move(backend);
}

bool Keyring::save(KeyringBackend& backend, const QString& service, const QString& account,
                   const QString& label, const QByteArray& secret) {
    auto status = backend.update(service, account, secret);
    // Only notFound leads to an add; an unavailable keyring makes the save fail at once.
    if (status == KeyringBackend::Status::notFound) status = backend.add(service, account, label, secret);
    return status == KeyringBackend::Status::ok;
}

} // namespace Quorvel
