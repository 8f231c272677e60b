#pragma once
// One page of a provider's subscription list turned into records and the
// facts needed to fetch the next page. Throws SalesParseError.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QuorvelKit/Revenue/SalesParsers.h"
#include "QuorvelKit/Revenue/Subscriptions.h"

namespace QuorvelKit {

struct SubscriptionPage {
    std::vector<SubscriptionRecord> subs;
    bool hasMore = false;              // Stripe: more pages follow
    std::optional<std::string> lastID; // Stripe: the last element's id, record or not
    std::int64_t count = 0;            // elements in the page's list, skipped ones included
    friend bool operator==(const SubscriptionPage&, const SubscriptionPage&) = default;
};

namespace SalesSubscriptions {

// One page of Stripe's subscriptions list (fills subs, hasMore, lastID, count).
SubscriptionPage stripe(std::string_view body);
// One page of Dodo Payments' subscriptions list (fills subs and count); plans
// are named from `names` (product id to name), else "Subscription".
SubscriptionPage dodo(std::string_view body, const std::map<std::string, std::string>& names);

} // namespace SalesSubscriptions

} // namespace QuorvelKit
