/*
 * Keeps secrets in a map that a test can fill and inspect directly, and answers with the same
 * status values as a real backend, so callers' fallback paths can be driven without a keyring
 * service.
 */
#pragma once
// An in-memory keyring for unit tests: items by (service, account), with
// labels, and counters to see whether an item was updated or added.
#include "Quorvel/Platform/Keyring.h"

#include <map>
#include <utility>

namespace QuorvelTest {

class FakeKeyring : public Quorvel::KeyringBackend {
public:
    struct Item {
        QString label;
        QByteArray secret;
    };
    std::map<std::pair<QString, QString>, Item> items;
    // While false, all four operations report unavailable and leave items and counters untouched.
    bool available = true;
    int updates = 0;
    int adds = 0;

    std::optional<QByteArray> read(const QString& service, const QString& account, Status* status) override {
        auto set = [&](Status s) {
            if (status) *status = s;
        };
        // The comma runs set first, then returns the empty optional.
        if (!available) return set(Status::unavailable), std::nullopt;
        auto it = items.find({service, account});
        if (it == items.end()) return set(Status::notFound), std::nullopt;
        set(Status::ok);
        return it->second.secret;
    }
    Status update(const QString& service, const QString& account, const QByteArray& secret) override {
        if (!available) return Status::unavailable;
        auto it = items.find({service, account});
        if (it == items.end()) return Status::notFound;
        // Counted only once the item is found; its label stays as it was.
        ++updates;
        it->second.secret = secret;
        return Status::ok;
    }
    Status add(const QString& service, const QString& account, const QString& label,
               const QByteArray& secret) override {
        if (!available) return Status::unavailable;
        // Replacing counts too: adding the same pair twice leaves one item but adds at 2.
        ++adds;
        items[{service, account}] = Item{label, secret};
        return Status::ok;
    }
    Status remove(const QString& service, const QString& account) override {
        if (!available) return Status::unavailable;
        // erase returns 0 or 1 here, so a second removal gives notFound.
        return items.erase({service, account}) ? Status::ok : Status::notFound;
    }
};

} // namespace QuorvelTest
