/*
 * Guards one set of scopes with a lock taken inside each method that touches it; a contains
 * followed by an insert is therefore two separate steps.
 */
#include "Quorvel/Tools/Revenue/SalesPermissions.h"

namespace Quorvel {

std::string_view SalesPermissions::rawValue(Scope scope) {
    switch (scope) {
    case Scope::stripeCharges:
        return "stripeCharges";
    case Scope::stripeSubscriptions:
        return "stripeSubscriptions";
    case Scope::stripeProducts:
        return "stripeProducts";
    }
    // Reached only by a value outside the enum.
    return "stripeCharges";
}

bool SalesPermissions::contains(Scope scope) const {
    std::lock_guard guard(lock_);
    return set_.count(scope) > 0;
}

void SalesPermissions::insert(Scope scope) {
    std::lock_guard guard(lock_);
    set_.insert(scope);
}

void SalesPermissions::clear() {
    std::lock_guard guard(lock_);
    set_.clear();
}

// Returned by value, so the caller can go through it without the lock.
std::set<SalesPermissions::Scope> SalesPermissions::copy() const {
    std::lock_guard guard(lock_);
    return set_;
}

} // namespace Quorvel
