#pragma once
// Secrets (service keys, sign-in tokens, the text-to-speech key) live in the
// desktop's Secret Service keyring as items with the attributes `service`
// and `account`. There is no clear-text fallback: when the keyring is not
// available, saving fails and reading finds nothing.
//
// Calls are synchronous and may block on D-Bus (or on an unlock prompt):
// call them where blocking is acceptable.
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace Quorvel {

class KeyringBackend {
public:
    enum class Status {
        ok,
        notFound,    // no item has these attributes
        unavailable, // no Secret Service, a locked collection, a refused prompt, a D-Bus error
    };

    virtual ~KeyringBackend() = default;

    // The secret of the item (service, account).
    virtual std::optional<QByteArray> read(const QString& service, const QString& account,
                                           Status* status = nullptr) = 0;
    // Replaces the secret of the existing item, keeping the item and its
    // label; NotFound when there is none.
    virtual Status update(const QString& service, const QString& account, const QByteArray& secret) = 0;
    // Creates an item with `label` in the default collection.
    virtual Status add(const QString& service, const QString& account, const QString& label,
                       const QByteArray& secret) = 0;
    // Deletes every item with these attributes; NotFound when there was none.
    virtual Status remove(const QString& service, const QString& account) = 0;
};

struct Keyring {
    // The backend everyone uses: the Secret Service unless a test installed
    // another one. Installing nullptr restores the Secret Service.
    static KeyringBackend& shared();
    static void install(std::shared_ptr<KeyringBackend> backend);
    // A new backend over the session's Secret Service (libsecret).
    static std::unique_ptr<KeyringBackend> secretService();

    // Updates the item when it exists, else adds it with `label`. True when
    // the secret is stored.
    static bool save(KeyringBackend& backend, const QString& service, const QString& account,
                     const QString& label, const QByteArray& secret);
};

} // namespace Quorvel
