/*
 * Reads one page of Stripe or Dodo Payments subscription JSON into SubscriptionRecord values. Each
 * page function parses the body, passes every list entry to its provider's record function and
 * keeps the records that come back. An entry without an id or creation time, or with an amount
 * that has no 64-bit value, is skipped while the page goes on. Provider words are mapped to the
 * shared status and interval enums here, so later code need not know the provider's spelling.
 * Nothing in these functions catches exceptions, so a parse error reaches the caller.
 */
#include "QuorvelKit/Revenue/SubscriptionParsers.h"

#include "QuorvelKit/Base/JsonReader.h"

namespace QuorvelKit {

namespace {

using Json = JsonReader::Json;
using Status = SubscriptionRecord::Status;
using Interval = SubscriptionRecord::Interval;

// Matches the words exactly as sent. A missing or unlisted word, such as "incomplete", becomes
// pending, which SubscriptionRecord::paying never counts as revenue.
Status stripeStatus(const std::optional<std::string>& word) {
    if (!word) return Status::pending;
    if (*word == "active") return Status::active;
    if (*word == "trialing") return Status::trialing;
    if (*word == "past_due" || *word == "unpaid") return Status::pastDue;
    if (*word == "paused") return Status::paused;
    if (*word == "canceled" || *word == "incomplete_expired") return Status::cancelled;
    return Status::pending;
}

Status dodoStatus(const std::optional<std::string>& text) {
    if (!text) return Status::pending;
    // Dodo words are compared in lower case, so "Active" and "active" give the same status.
    const std::string word = asciiLower(*text);
    if (word == "active") return Status::active;
    if (word == "on_hold" || word == "past_due") return Status::pastDue;
    if (word == "paused") return Status::paused;
    if (word == "cancelled" || word == "expired" || word == "failed") return Status::cancelled;
    return Status::pending;
}

// An integer that may default: none when the key holds a number outside the
// 64-bit range (the caller drops the item rather than put a default in place
// of a real, unusable amount).
std::optional<std::int64_t> integerOr(const Json& object, std::string_view key, std::int64_t fallback) {
    // This test must come before the read, where an unusable number could otherwise be taken for a
    // missing one and get the fallback.
    if (JsonReader::integerOutOfRange(object, key)) return std::nullopt;
    return JsonReader::integer(object, key).value_or(fallback);
}

// Reads one Stripe subscription; none when it must be skipped.
std::optional<SubscriptionRecord> stripeRecord(const Json& entry) {
    const auto id = JsonReader::text(entry, "id");
    const auto created = JsonReader::integer(entry, "created");
    if (!id || !created) return std::nullopt;

    // Starting values for a subscription whose prices leave them out; the price lines below
    // replace them where they hold the matching keys.
    std::string currency = JsonReader::text(entry, "currency").value_or("usd");
    std::int64_t amount = 0;
    Interval interval = Interval::month;
    std::int64_t intervalCount = 1;
    std::string plan;

    const Json* items = JsonReader::object(entry, "items");
    const Json* lines = items ? JsonReader::objects(*items, "data") : nullptr;
    if (lines) {
        for (const Json& line : *lines) {
            const Json* price = JsonReader::object(line, "price");
            // A line without a price object adds nothing, but the other lines still count.
            if (!price) continue;
            const auto unit = integerOr(*price, "unit_amount", 0);
            const auto quantity = integerOr(line, "quantity", 1);
            std::int64_t lineAmount = 0;
            // Sums unit price times quantity over the lines: 1000 × 3 and 500 × 1 make 3500. A
            // missing price counts as 0 and a missing quantity as 1. The checked built-ins catch
            // overflow in the product as well as in the running sum.
            if (!unit || !quantity || __builtin_mul_overflow(*unit, *quantity, &lineAmount) ||
                __builtin_add_overflow(amount, lineAmount, &amount))
                return std::nullopt; // a price with no 64-bit value: drop the subscription
            if (auto priceCurrency = JsonReader::text(*price, "currency"))
                currency = std::move(*priceCurrency);
            if (const Json* recurring = JsonReader::object(*price, "recurring")) {
                const auto word = JsonReader::text(*recurring, "interval").value_or("month");
                // An interval word outside day, week, month and year is treated as month.
                interval = SubscriptionRecord::intervalFromRaw(word).value_or(Interval::month);
                intervalCount = JsonReader::integer(*recurring, "interval_count").value_or(1);
            }
            // The first line that yields a name decides the plan. The product's name is preferred,
            // and the price's nickname is used when there is no product object or it has no name.
            if (plan.empty()) {
                const Json* product = JsonReader::object(*price, "product");
                if (auto name = product ? JsonReader::text(*product, "name") : std::nullopt)
                    plan = std::move(*name);
                else if (auto nickname = JsonReader::text(*price, "nickname"))
                    plan = std::move(*nickname);
            }
        }
    }

    const Status status = stripeStatus(JsonReader::text(entry, "status"));
    std::optional<Date> cancelledAt;
    // An end date is kept only for a cancelled status, so a cancellation date on a subscription
    // that is still active does not end it early.
    if (status == Status::cancelled) {
        auto ended = JsonReader::integer(entry, "ended_at");
        // The actual end wins over the cancellation date. With neither, the record has no end date
        // and paying excludes it through its status.
        if (!ended) ended = JsonReader::integer(entry, "canceled_at");
        if (ended) cancelledAt = Date::fromUnix(static_cast<double>(*ended));
    }
    return SubscriptionRecord(*id, "stripe", status, amount, currency, interval, intervalCount,
                              plan.empty() ? "Subscription" : plan,
                              Date::fromUnix(static_cast<double>(*created)), cancelledAt);
}

std::optional<SubscriptionRecord> dodoRecord(const Json& entry,
                                             const std::map<std::string, std::string>& names) {
    const auto id = JsonReader::text(entry, "subscription_id");
    const auto created = SalesReply::timeAt(entry, "created_at");
    if (!id || !created) return std::nullopt;

    const Status status = dodoStatus(JsonReader::text(entry, "status"));
    const std::string intervalWord =
        asciiLower(JsonReader::text(entry, "payment_frequency_interval").value_or("Month"));
    const Interval interval = SubscriptionRecord::intervalFromRaw(intervalWord).value_or(Interval::month);

    // The end date is read from "cancelled_at" whenever that key is present,
    // even when it holds null; only without it from "expires_at".
    std::optional<Date> end;
    const Json* endValue = JsonReader::firstPresent(entry, "cancelled_at", "expires_at");
    if (endValue && endValue->is_string())
        end = SalesTotals::providerTime(endValue->get_ref<const std::string&>());

    const auto amount = integerOr(entry, "recurring_pre_tax_amount", 0);
    // Drops the entry for an amount outside the 64-bit range; an absent amount has already become
    // 0 and is kept.
    if (!amount) return std::nullopt;
    const std::string currency = JsonReader::text(entry, "currency").value_or("USD");
    const std::int64_t count = JsonReader::integer(entry, "payment_frequency_count").value_or(1);
    const auto product = names.find(JsonReader::text(entry, "product_id").value_or(""));
    const std::string plan = product == names.end() ? "Subscription" : product->second;

    std::optional<Date> cancelledAt;
    // A cancelled record with no readable end date ends at its creation, so paying is false for it
    // at any moment. For any other status the end date read above is not used.
    if (status == Status::cancelled) cancelledAt = end.value_or(*created);
    return SubscriptionRecord(*id, "dodo", status, *amount, currency, interval, count, plan, *created,
                              cancelledAt);
}

} // namespace

namespace SalesSubscriptions {

SubscriptionPage stripe(std::string_view body) {
    const Json top = SalesReply::stripeTop(body);

    SubscriptionPage page;
    if (const Json* list = JsonReader::objects(top, "data")) {
        for (const Json& entry : *list)
            if (auto record = stripeRecord(entry)) page.subs.push_back(std::move(*record));
        page.count = static_cast<std::int64_t>(list->size());
        // Taken from the raw list and not from page.subs, so paging can continue from the right
        // element even when the last entry was skipped. An empty list leaves it unset.
        if (!list->empty()) page.lastID = JsonReader::text(list->back(), "id");
    }
    // Without the flag the page counts as the last one, which lets a loop over pages end.
    page.hasMore = JsonReader::boolean(top, "has_more").value_or(false);
    return page;
}

SubscriptionPage dodo(std::string_view body, const std::map<std::string, std::string>& names) {
    const Json top = SalesReply::parseTop(body);
    const Json* list = SalesReply::dodoList(top);

    SubscriptionPage page;
    // A reply in which no list is found gives an empty page with a count of 0, not an error.
    if (!list) return page;
    for (const Json& entry : *list)
        if (auto record = dodoRecord(entry, names)) page.subs.push_back(std::move(*record));
    // Counts raw entries, so a page whose entries were all skipped still differs from an empty
    // one.
    page.count = static_cast<std::int64_t>(list->size());
    return page;
}

} // namespace SalesSubscriptions

} // namespace QuorvelKit
