#pragma once
// The Stripe permissions the current restricted key was refused, so later
// requests leave out what needs them. One process-wide set behind a lock;
// it lives in memory only and is emptied when the keys change.
#include <mutex>
#include <set>
#include <string_view>

namespace Quorvel {

class SalesPermissions {
public:
    enum class Scope { stripeCharges, stripeSubscriptions, stripeProducts };
    static std::string_view rawValue(Scope scope);

    static SalesPermissions& shared();

    bool contains(Scope scope) const;
    void insert(Scope scope);
    void clear();
    std::set<Scope> copy() const;

private:
    mutable std::mutex lock_;
    std::set<Scope> set_;
};

} // namespace Quorvel
