/*
 * Maps the providers to their stored words and titles, and turns the ways a request can fail into
 * error values with a sentence for the user. The named factories go through one private
 * constructor, which fills in that sentence at once.
 */
#include "QuorvelKit/Revenue/RevenueProvider.h"

#include "QuorvelKit/Revenue/SalesParsers.h"

#include <charconv>

namespace QuorvelKit {

// Must stay the inverse of fromRaw. Anything but dodo comes out as "stripe", so a new provider
// needs its own case here and in title.
std::string_view SalesProviders::rawValue(SalesProvider provider) {
    return provider == SalesProvider::dodo ? "dodo" : "stripe";
}

// The match is exact: "Stripe" gives none.
std::optional<SalesProvider> SalesProviders::fromRaw(std::string_view raw) {
    if (raw == "stripe") return SalesProvider::stripe;
    if (raw == "dodo") return SalesProvider::dodo;
    return std::nullopt;
}

std::string_view SalesProviders::title(SalesProvider provider) {
    return provider == SalesProvider::dodo ? "Dodo Payments" : "Stripe";
}

SalesFetchError::SalesFetchError(Kind kind, int status, std::string message)
    : kind_(kind), status_(status), message_(std::move(message)) {
    // Stored because what() hands out a pointer into it and must not throw; set last, since
    // description() reads the other members.
    text_ = description();
}

SalesFetchError SalesFetchError::http(int status) {
    return {Kind::http, status, {}};
}
SalesFetchError SalesFetchError::api(std::string message) {
    return {Kind::api, 0, std::move(message)};
}
SalesFetchError SalesFetchError::badKey() {
    return {Kind::badKey, 0, {}};
}
SalesFetchError SalesFetchError::notJSON() {
    return {Kind::notJSON, 0, {}};
}
SalesFetchError SalesFetchError::unusableKey() {
    return {Kind::unusableKey, 0, {}};
}

SalesFetchError SalesFetchError::fromParse(const SalesParseError& error) {
    if (error.kind() == SalesParseError::Kind::apiError) return api(error.message());
    return notJSON();
}

std::string SalesFetchError::description() const {
    switch (kind_) {
    case Kind::http: {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, status_).ptr;
        return "Server answered " + std::string(digits, end);
    }
    case Kind::api:
        return message_;
    case Kind::badKey:
        return "Key was rejected";
    case Kind::notJSON:
        return "Unexpected answer from the server";
    case Kind::unusableKey:
        return "The key holds a line break: paste it again";
    }
    return {};
}

} // namespace QuorvelKit
