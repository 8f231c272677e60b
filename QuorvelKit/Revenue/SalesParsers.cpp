/*
 * Reads Stripe and Dodo Payments replies into pages of signed entries with totals per currency,
 * and one payment's detail into a record that can be stored as JSON and read back. Page and detail
 * readers first check the envelope and throw when the body is no object or the reply is recognised
 * as an error; after that, list items lacking a needed field are skipped without failing the page.
 * An item enters the totals once its amount and currency are usable, but becomes an entry only if
 * its time is readable too, so totals can cover more than the entries. Count and last id describe
 * the raw list, skipped items included.
 */
#include "QuorvelKit/Revenue/SalesParsers.h"

#include <cmath>

#include "QuorvelKit/Base/InternetDate.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

namespace QuorvelKit {

namespace SalesReply {

nlohmann::json parseTop(std::string_view body) {
    auto top = JsonReader::parseObject(body);
    if (!top) throw SalesParseError::notJSON();
    return std::move(*top);
}

nlohmann::json stripeTop(std::string_view body) {
    auto top = parseTop(body);
    // Only an object under "error" marks a failed reply; a value of another type there is ignored.
    if (const auto* error = JsonReader::object(top, "error"))
        throw SalesParseError::apiError(JsonReader::text(*error, "message").value_or("Stripe error"));
    return top;
}

void throwMessage(const nlohmann::json& top) {
    const auto* message = JsonReader::firstPresent(top, "message", "error");
    // Returns normally when there is no text to throw, so each caller needs its own outcome for
    // that case: dodoList returns what it has, dodoDetail throws a general error.
    if (message && message->is_string()) throw SalesParseError::apiError(message->get<std::string>());
}

const nlohmann::json* dodoList(const nlohmann::json& top) {
    // The returned pointer points into `top`, which must outlive it.
    const auto* listValue = JsonReader::firstPresent(top, "items", "data");
    const auto* list = listValue && JsonReader::isListOfObjects(*listValue) ? listValue : nullptr;
    // A list with elements is returned without looking for an error text. An empty list without
    // such a text comes back as an empty list, not as null.
    if (!list || list->empty()) throwMessage(top);
    return list;
}

std::optional<Date> timeAt(const nlohmann::json& object, std::string_view key) {
    const auto text = JsonReader::text(object, key);
    return text ? SalesTotals::providerTime(*text) : std::nullopt;
}

} // namespace SalesReply

namespace {

using Json = JsonReader::Json;

using SalesReply::parseTop;

bool isSaleType(std::string_view type) {
    return type == "charge" || type == "payment";
}
bool isRefundType(std::string_view type) {
    return type == "refund" || type == "payment_refund";
}

// Minus the magnitude; none for the one value whose magnitude has no
// signed 64-bit form.
std::optional<std::int64_t> negatedMagnitude(std::int64_t amount) {
    if (amount == INT64_MIN) return std::nullopt;
    // Both 500 and -500 become -500, so a refund lowers the totals whichever sign the provider
    // sent.
    return amount < 0 ? amount : -amount;
}

std::optional<std::int64_t> storedInteger(const Json& value) {
    // A float must be whole: 2.0 goes on to the integer reader, 2.5 is refused here.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::trunc(d) != d) return std::nullopt;
    }
    // Stricter than the reply readers, which also take bools and digit strings.
    return JsonReader::integerValue(value, JsonReader::kNumbersOnly);
}

} // namespace

namespace SalesTotals {

std::optional<std::string> countryCode(std::string_view text) {
    std::string code = asciiUpper(text);
    // The length is in bytes: "de" becomes "DE" and "DEU" is refused, while a single two-byte
    // UTF-8 letter passes here and fails the letter check below.
    if (code.size() != 2) return std::nullopt;
    for (char c : code)
        if (c < 'A' || c > 'Z') return std::nullopt;
    return code;
}

std::optional<Date> providerTime(std::string_view text) {
    return InternetDate::parse(text, InternetDate::Fraction::optional, InternetDate::Offset::withColon);
}

SalesPage stripe(std::string_view body) {
    const Json top = SalesReply::stripeTop(body);

    SalesPage page;
    // A missing list is no error for Stripe: the page stays empty and only the "has_more" flag is
    // still read.
    const Json* list = JsonReader::objects(top, "data");
    if (list) {
        for (const Json& element : *list) {
            const auto type = JsonReader::text(element, "type");
            const auto amount = JsonReader::integer(element, "amount");
            const auto currency = JsonReader::text(element, "currency");
            // These three are required before the item touches the totals. The category may be
            // absent, in which case its comparisons below are simply false.
            if (!type || !amount || !currency) continue;
            const auto category = JsonReader::text(element, "reporting_category");

            SalesEntry::Kind kind;
            std::optional<std::int64_t> signedAmount;
            // The type is tested before the category, so a "charge" is a sale whatever its
            // category says. Sales keep the sign they came with.
            if (isSaleType(*type)) {
                kind = SalesEntry::Kind::sale;
                signedAmount = amount;
            } else if (isRefundType(*type) || category == "refund") {
                kind = SalesEntry::Kind::refund;
                signedAmount = negatedMagnitude(*amount);
            } else if (category == "dispute" || category == "dispute_reversal") {
                // As signed by the provider: a lost dispute takes money out, a
                // reversal brings it back.
                kind = SalesEntry::Kind::dispute;
                signedAmount = amount;
            } else {
                // Other movements, payouts for example, enter neither the totals nor the entries.
                continue;
            }
            // Reached with no amount only for a refund whose magnitude cannot be represented.
            if (!signedAmount) continue;

            const std::string code = asciiUpper(*currency);
            if (!add(page.totals, code, *signedAmount)) continue; // the item is dropped, the totals stay

            const auto created = JsonReader::integer(element, "created");
            // The totals already hold this amount, so an item without a time still counts there.
            if (!created) continue;

            std::optional<std::string> country;
            std::optional<std::string> product;
            // Stripe sends the source as an object only when it was expanded; a plain id string
            // leaves the country empty.
            if (const Json* source = JsonReader::object(element, "source")) {
                const Json* billing = JsonReader::object(*source, "billing_details");
                const Json* address = billing ? JsonReader::object(*billing, "address") : nullptr;
                const Json* methodDetails = JsonReader::object(*source, "payment_method_details");
                const Json* card = methodDetails ? JsonReader::object(*methodDetails, "card") : nullptr;
                auto countryText = address ? JsonReader::text(*address, "country") : std::nullopt;
                // The billing address comes first and the card's country only fills in when the
                // address has none. A billing country that is not two letters gives no country,
                // without asking the card.
                if (!countryText && card) countryText = JsonReader::text(*card, "country");
                if (countryText) country = countryCode(*countryText);
                product = JsonReader::text(*source, "description");
            }
            // Refunds and disputes take a product only from their source; the item's own
            // description stands in for sales alone.
            if (!product && kind == SalesEntry::Kind::sale)
                product = JsonReader::text(element, "description");
            // An empty name becomes none, so the product breakdown files the sale under its
            // fallback label.
            if (product && product->empty()) product.reset();

            // Only a sale above zero is marked paid. A zero charge still becomes an entry but
            // stays out of the breakdowns and the paid count.
            page.entries.emplace_back(
                Date::fromUnix(static_cast<double>(*created)), code, *signedAmount,
                kind == SalesEntry::Kind::sale && *signedAmount > 0, JsonReader::text(element, "id"), kind,
                JsonReader::integer(element, "net"), std::move(country), std::move(product));
        }
        page.count = static_cast<std::int64_t>(list->size());
        // The id is taken even if the last item was skipped, so it still marks where the page
        // ended. The check matters because back() on an empty list is undefined.
        if (!list->empty()) page.lastID = JsonReader::text(list->back(), "id");
    }
    // A missing flag reads as no further pages.
    page.hasMore = JsonReader::boolean(top, "has_more").value_or(false);
    return page;
}

SalesPage dodo(std::string_view body) {
    const Json top = parseTop(body);
    const Json* list = SalesReply::dodoList(top);

    SalesPage page;
    // No list and no error text gives an empty page rather than a failure.
    if (!list) return page;
    for (const Json& element : *list) {
        const auto status = JsonReader::text(element, "status");
        if (!status) continue;
        const std::string word = asciiLower(*status);
        // Letter case in the status is ignored, and payments in any other state are left out of
        // the totals as well.
        if (word != "succeeded" && word != "success" && word != "paid") continue;
        const Json* amountValue = JsonReader::firstPresent(element, "total_amount", "amount");
        const auto amount = amountValue ? JsonReader::integerValue(*amountValue) : std::nullopt;
        if (!amount) continue;
        const auto currency = JsonReader::text(element, "currency");
        if (!currency) continue;
        const std::string code = asciiUpper(*currency);
        if (!add(page.totals, code, *amount)) continue;

        const auto created = SalesReply::timeAt(element, "created_at");
        if (!created) continue;
        // Each entry is a paid sale, whatever its amount. Country and product are not set from the
        // list; dodoDetail reads the country and product ids from the single payment.
        page.entries.emplace_back(*created, code, *amount, true, JsonReader::text(element, "payment_id"),
                                  SalesEntry::Kind::sale);
    }
    // The more-pages flag keeps its default of false here, so it says nothing about further Dodo
    // Payments pages.
    page.count = static_cast<std::int64_t>(list->size());
    if (!list->empty()) page.lastID = JsonReader::text(list->back(), "payment_id");
    return page;
}

SalesPaymentDetail dodoDetail(std::string_view body) {
    const Json top = parseTop(body);
    // The id's presence is what tells a payment from an error reply. If the reply has no error
    // text, the general error below is thrown instead.
    if (!JsonReader::has(top, "payment_id")) {
        SalesReply::throwMessage(top);
        throw SalesParseError::apiError("Unexpected answer from Dodo");
    }

    SalesPaymentDetail detail;
    if (const Json* billing = JsonReader::object(top, "billing"))
        if (auto country = JsonReader::text(*billing, "country")) detail.country = countryCode(*country);
    if (const Json* cart = JsonReader::objects(top, "product_cart")) {
        for (const Json& line : *cart) {
            auto productID = JsonReader::text(line, "product_id");
            if (!productID) continue;
            const auto quantity = JsonReader::integer(line, "quantity");
            // A missing, zero or negative quantity counts as 1; 3 stays 3.
            detail.products.push_back({std::move(*productID), quantity && *quantity >= 2 ? *quantity : 1});
        }
    }
    // Missing amounts stay empty instead of becoming 0, so net() can tell an unsettled payment
    // from one settled at zero.
    detail.tax = JsonReader::integer(top, "tax");
    detail.settlementAmount = JsonReader::integer(top, "settlement_amount");
    detail.settlementTax = JsonReader::integer(top, "settlement_tax");
    if (auto currency = JsonReader::text(top, "settlement_currency"))
        detail.settlementCurrency = asciiUpper(*currency);
    return detail;
}

std::optional<std::string> dodoProductName(std::string_view body) {
    const auto top = JsonReader::parseObject(body);
    // Unlike the other reply readers this one does not throw: a bad body, a missing name and an
    // empty name all give none.
    if (!top) return std::nullopt;
    auto name = JsonReader::text(*top, "name");
    if (!name || name->empty()) return std::nullopt;
    return name;
}

} // namespace SalesTotals

std::optional<std::int64_t> SalesPaymentDetail::net(std::string_view currency) const {
    // Only the argument is upper-cased. The stored code must already be upper case, as dodoDetail
    // makes it; fromJson keeps it as written.
    if (!settlementAmount || !settlementCurrency || *settlementCurrency != asciiUpper(currency))
        return std::nullopt;
    std::int64_t result = 0;
    // 1000 with a tax of 190 gives 810; a missing tax counts as 0.
    if (__builtin_sub_overflow(*settlementAmount, settlementTax.value_or(0), &result)) return std::nullopt;
    return result;
}

nlohmann::json SalesPaymentDetail::toJson() const {
    Json out = Json::object();
    if (country) out["country"] = *country;
    if (tax) out["tax"] = *tax;
    if (settlementAmount) out["settlementAmount"] = *settlementAmount;
    if (settlementCurrency) out["settlementCurrency"] = *settlementCurrency;
    if (settlementTax) out["settlementTax"] = *settlementTax;
    // Written even when there are no products, because fromJson refuses a value without this
    // array.
    Json items = Json::array();
    for (const auto& item : products)
        items.push_back({{"productID", item.productID}, {"quantity", item.quantity}});
    out["products"] = std::move(items);
    return out;
}

std::optional<SalesPaymentDetail> SalesPaymentDetail::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    SalesPaymentDetail detail;
    // An optional key may be missing or null; any other value must have its type.
    auto optionalText = [&](std::string_view key, std::optional<std::string>& out) {
        // A missing or null key leaves the field empty and succeeds; false means a wrong type.
        const Json* v = JsonReader::value(value, key);
        if (!v || v->is_null()) return true;
        if (!v->is_string()) return false;
        out = v->get<std::string>();
        return true;
    };
    auto optionalInteger = [&](std::string_view key, std::optional<std::int64_t>& out) {
        const Json* v = JsonReader::value(value, key);
        if (!v || v->is_null()) return true;
        // A value that is no whole number leaves the field empty and reports failure, so it is not
        // mistaken for an absent one.
        out = storedInteger(*v);
        return out.has_value();
    };
    // One bad field rejects the whole record, so a caller does not get a partly filled one.
    if (!optionalText("country", detail.country) || !optionalInteger("tax", detail.tax) ||
        !optionalInteger("settlementAmount", detail.settlementAmount) ||
        !optionalText("settlementCurrency", detail.settlementCurrency) ||
        !optionalInteger("settlementTax", detail.settlementTax))
        return std::nullopt;
    const Json* items = JsonReader::value(value, "products");
    if (!items || !items->is_array()) return std::nullopt;
    for (const Json& item : *items) {
        const auto productID = JsonReader::text(item, "productID");
        const Json* quantityValue = JsonReader::value(item, "quantity");
        const auto quantity = quantityValue ? storedInteger(*quantityValue) : std::nullopt;
        // A single bad item also rejects the record. Quantities are kept as stored, without the
        // minimum of 1 that dodoDetail applies.
        if (!productID || !quantity) return std::nullopt;
        detail.products.push_back({*productID, *quantity});
    }
    return detail;
}

} // namespace QuorvelKit
