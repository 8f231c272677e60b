// The keyring over libsecret. Kept apart from Qt-heavy code: glib's headers
// use names (such as "signals") that Qt would otherwise turn into macros.
#include "Quorvel/Platform/Keyring.h"

#include <libsecret/secret.h>

#include <QLoggingCategory>

#include <mutex>

namespace Quorvel {

Q_LOGGING_CATEGORY(lcKeyring, "quorvel.keyring")

namespace {

// Items match on the two attributes alone (DONT_MATCH_NAME), so an item
// written by another tool with the same service and account is the same
// item. The service names are reverse-DNS names of this application.
const SecretSchema* schema() {
    // Search, store and removal all pass this one schema, so they agree on what identifies an
    // item. The entry with a null name ends the attribute list.
    static const SecretSchema s = {
        "app.quorvel.Secret",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &s;
}

// The attribute set for one call. The table frees its keys and values with g_free, so even the
// literals are duplicated, and the toUtf8() temporaries would not outlive their statement. Copying
// is disabled because a second owner would drop the same reference twice.
struct Attributes {
    GHashTable* table;
    Attributes(const QString& service, const QString& account)
        : table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)) {
        g_hash_table_insert(table, g_strdup("service"), g_strdup(service.toUtf8().constData()));
        g_hash_table_insert(table, g_strdup("account"), g_strdup(account.toUtf8().constData()));
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

// Logs the failure's domain and message (never a secret) and clears it.
KeyringBackend::Status failed(GError*& error, const char* what) {
    // `error` may be null when a call failed without giving a reason; the result is unavailable
    // all the same. It is taken by reference so that the caller's pointer is null afterwards.
    if (error) {
        qCWarning(lcKeyring) << what << "failed:" << error->message;
        g_clear_error(&error);
    }
    return KeyringBackend::Status::unavailable;
}

// Each public operation holds the mutex throughout and calls libsecret synchronously, so it can
// block its thread, for instance while the user is asked to unlock the keyring. read and update
// reach an item through withFirstItem and the kept connection; add and remove use libsecret's
// password functions, which need no service_.
class SecretServiceKeyring final : public KeyringBackend {
public:
    ~SecretServiceKeyring() override {
        if (service_) g_object_unref(service_);
    }

    std::optional<QByteArray> read(const QString& service, const QString& account, Status* status) override {
        std::lock_guard lock(mutex_);
        // Stands when the search matches nothing, as withFirstItem then leaves the status alone.
        Status result = Status::notFound;
        std::optional<QByteArray> secret;
        // LOAD_SECRETS fetches the value along with the item; without it secret_item_get_secret
        // would have nothing to return.
        withFirstItem(service, account, SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
                      result, [&](SecretItem* item) {
                          SecretValue* value = secret_item_get_secret(item);
                          if (!value) {
                              result = Status::unavailable;
                              return;
                          }
                          gsize length = 0;
                          const gchar* data = secret_value_get(value, &length);
                          // Copied by length, since a secret may hold zero bytes, and before the
                          // unref, which may free `data`.
                          secret = QByteArray(data, qsizetype(length));
                          secret_value_unref(value);
                          result = Status::ok;
                      });
        if (status) *status = result;
        return secret;
    }

    // Changes an existing item only. notFound is the answer on which Keyring::save goes on to add.
    Status update(const QString& service, const QString& account, const QByteArray& secret) override {
        std::lock_guard lock(mutex_);
        Status result = Status::notFound;
        // The old value is replaced unread, so LOAD_SECRETS is not asked for.
        withFirstItem(service, account, SECRET_SEARCH_UNLOCK, result, [&](SecretItem* item) {
            SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
            GError* error = nullptr;
            bool ok = secret_item_set_secret_sync(item, value, nullptr, &error);
            secret_value_unref(value);
            result = ok ? Status::ok : failed(error, "updating a keyring item");
        });
        return result;
    }

    Status add(const QString& service, const QString& account, const QString& label,
               const QByteArray& secret) override {
        std::lock_guard lock(mutex_);
        Attributes attributes(service, account);
        SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
        GError* error = nullptr;
        // The binary variant takes the length from `value`, so zero bytes in the secret survive.
        // An item in the default collection with the same attributes is replaced.
        bool ok = secret_password_storev_binary_sync(schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                                     label.toUtf8().constData(), value, nullptr, &error);
        secret_value_unref(value);
        return ok ? Status::ok : failed(error, "adding a keyring item");
    }

    Status remove(const QString& service, const QString& account) override {
        std::lock_guard lock(mutex_);
        Attributes attributes(service, account);
        GError* error = nullptr;
        bool removed = secret_password_clearv_sync(schema(), attributes.table, nullptr, &error);
        // False comes back both when nothing matched and when the call failed; only `error` tells
        // them apart, so it is tested first.
        if (error) return failed(error, "removing a keyring item");
        return removed ? Status::ok : Status::notFound;
    }

private:
    SecretService* connection(Status& status) {
        // The caller must hold mutex_. After a failure service_ stays null, so the next read or
        // update tries to connect again; after a success the one reference is kept until the
        // destructor.
        if (service_) return service_;
        GError* error = nullptr;
        service_ = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        if (!service_) status = failed(error, "connecting to the Secret Service");
        return service_;
    }

    // Runs `fn` at most once, on an unlocked item, and leaves `status` untouched when nothing
    // matches, so callers set it to notFound beforehand. The item is valid only during `fn`.
    template <class Fn>
    void withFirstItem(const QString& service, const QString& account, SecretSearchFlags flags,
                       Status& status, Fn&& fn) {
        SecretService* secretService = connection(status);
        if (!secretService) return;
        Attributes attributes(service, account);
        GError* error = nullptr;
        // Neither caller passes SECRET_SEARCH_ALL, so libsecret returns one match at most.
        GList* items =
            secret_service_search_sync(secretService, schema(), attributes.table, flags, nullptr, &error);
        if (error) {
            status = failed(error, "searching the keyring");
            g_list_free_full(items, g_object_unref);
            return;
        }
        // A locked item that could not be unlocked is no item we may use.
        for (GList* it = items; it; it = it->next) {
            auto* item = static_cast<SecretItem*>(it->data);
            // Reported as unavailable, not notFound: otherwise Keyring::save would try to add an
            // item that already exists.
            if (secret_item_get_locked(item)) {
                status = Status::unavailable;
                continue;
            }
            fn(item);
            break;
        }
        // Drops the list and the reference held on each item; a null list is fine.
        g_list_free_full(items, g_object_unref);
    }

    std::mutex mutex_; // one call at a time: the connection is made lazily
    SecretService* service_ = nullptr;
};

} // namespace

// Does not contact the service yet; the first read or update connects.
std::unique_ptr<KeyringBackend> Keyring::secretService() {
    return std::make_unique<SecretServiceKeyring>();
}

} // namespace Quorvel
