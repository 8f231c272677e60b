#pragma once
// The Stripe permissions the current restricted key was refused, so later
// requests leave out what needs them. One set per run, made with the revenue
// store and handed to the provider client; behind a lock, in memory only,
// and emptied when the keys change.
#include <mutex>
#include <set>
#include <string_view>

namespace Quorvel {

class SalesPermissions {
public:
    enum class Scope { stripeCharges, stripeSubscriptions, stripeProducts };
    static std::string_view rawValue(Scope scope);

    bool contains(Scope scope) const;
    void insert(Scope scope);
    void clear();
    std::set<Scope> copy() const;

private:
    mutable std::mutex lock_;
    std::set<Scope> set_;
};

} // namespace Quorvel
