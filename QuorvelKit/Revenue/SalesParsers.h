#pragma once
// Payment providers' replies turned into plain records: a page of Stripe
// balance transactions or of Dodo Payments payments, one Dodo Payments
// payment and one product. Every reader here follows the same rules (see
// JsonReader): exact keys, null is a wrong type, integers from numbers,
// bools or digit strings, objects and lists of objects only when they are.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "QuorvelKit/Revenue/SalesEntry.h"

namespace QuorvelKit {

// The failure of a reply parser: the provider's own error message, or a
// body that is not a JSON object.
class SalesParseError : public std::exception {
public:
    enum class Kind { apiError, notJSON };

    static SalesParseError apiError(std::string message) { return {Kind::apiError, std::move(message)}; }
    static SalesParseError notJSON() { return {Kind::notJSON, {}}; }

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override {
        return kind_ == Kind::notJSON ? "not JSON" : message_.c_str();
    }

    friend bool operator==(const SalesParseError& a, const SalesParseError& b) {
        return a.kind_ == b.kind_ && a.message_ == b.message_;
    }

private:
    SalesParseError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
    Kind kind_;
    std::string message_;
};

// The envelope rules the provider reply readers share.
namespace SalesReply {
// The reply's top-level object; throws notJSON when it is none.
nlohmann::json parseTop(std::string_view body);
// As parseTop for a Stripe reply, which also throws an "error" object's
// "message" (else "Stripe error") as an apiError.
nlohmann::json stripeTop(std::string_view body);
// The provider's own error text ("message", else "error"), thrown as an
// apiError when the reply carries one as a string.
void throwMessage(const nlohmann::json& top);
// Dodo's list of objects under "items" (or "data"), or null when there is
// none; a missing or empty list throws the reply's error text if it has one.
const nlohmann::json* dodoList(const nlohmann::json& top);
// The provider time (SalesTotals::providerTime) written under `key`; none
// when the key is missing, holds no text, or its text is no such time.
std::optional<Date> timeAt(const nlohmann::json& object, std::string_view key);
} // namespace SalesReply

// One parsed page of money movements.
struct SalesPage {
    CurrencyTotals totals;             // signed sums per upper-case code over every counted item
    std::int64_t count = 0;            // elements in the reply's list, counted or not
    bool hasMore = false;              // Stripe says more pages follow
    std::optional<std::string> lastID; // the last element's id, entry or not
    std::vector<SalesEntry> entries;

    friend bool operator==(const SalesPage&, const SalesPage&) = default;
};

// The facts of one Dodo Payments payment.
struct SalesPaymentDetail {
    struct Item {
        std::string productID;
        std::int64_t quantity = 1;
        friend bool operator==(const Item&, const Item&) = default;
    };

    std::optional<std::string> country;
    std::optional<std::int64_t> tax;
    std::optional<std::int64_t> settlementAmount;
    std::optional<std::string> settlementCurrency;
    std::optional<std::int64_t> settlementTax;
    std::vector<Item> products;

    // Settlement amount minus settlement tax when the payment settled in
    // `currency` (any case); none otherwise, or when the difference does not
    // fit in 64 bits.
    std::optional<std::int64_t> net(std::string_view currency) const;

    // Stored form: "country", "tax", "settlementAmount", "settlementCurrency",
    // "settlementTax" written only when present; "products" always, as
    // objects with "productID" and "quantity".
    nlohmann::json toJson() const;
    // Optional keys may be missing or null; "products" and both keys of each
    // of its objects are required. None when the value does not decode.
    static std::optional<SalesPaymentDetail> fromJson(const nlohmann::json& value);

    friend bool operator==(const SalesPaymentDetail&, const SalesPaymentDetail&) = default;
};

namespace SalesTotals {

// One page of Stripe balance transactions. Throws SalesParseError.
SalesPage stripe(std::string_view body);
// One page of Dodo Payments payments. Throws SalesParseError.
SalesPage dodo(std::string_view body);
// One Dodo Payments payment object. Throws SalesParseError.
SalesPaymentDetail dodoDetail(std::string_view body);
// The name of one Dodo Payments product object; none on any problem.
std::optional<std::string> dodoProductName(std::string_view body);

// Reading rules shared by the provider parsers.
// A buyer's country: upper-cased, kept only when it is two ASCII letters.
std::optional<std::string> countryCode(std::string_view text);
// A provider time: an ISO 8601 internet date-time with a "Z" or "+hh:mm"
// zone, with or without fractional seconds.
std::optional<Date> providerTime(std::string_view text);

} // namespace SalesTotals

} // namespace QuorvelKit
