/*
 * Reads sales, payment details, refunds, disputes and subscriptions from Stripe and Dodo. Requests
 * go through get(), which returns the body of a successful reply or throws, and the bodies are
 * then mostly read by parsers wrapped in parsed(). The list functions loop over pages and join the
 * results. For Stripe, the caller's SalesPermissions remembers what a key was refused, so
 * stripeSales() and subscriptions() ask for less on later calls. These objects and the name store
 * are held by reference across waits, so they must outlive the running task.
 */
#include "Quorvel/Tools/Revenue/SalesAPI.h"

#include "Quorvel/Foundation/HeaderValue.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Revenue/SalesDetailStore.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "QuorvelKit/Base/InternetDate.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Revenue/SalesTotals.h"
#include "QuorvelKit/Revenue/SubscriptionParsers.h"

#include <QNetworkRequest>

#include <cmath>
#include <ctime>
#include <set>

namespace Quorvel {

using namespace QuorvelKit;
using Scope = SalesPermissions::Scope;

namespace SalesAPI {

namespace {

QByteArray number(std::int64_t value) {
    return QByteArray::number(static_cast<qlonglong>(value));
}

// "2024-05-01T00:00:00Z".
QByteArray isoSeconds(Date date) {
    // Rounding down keeps the start from moving later, also before 1970: -0.5 becomes -1, where a
    // plain cast would give 0.
    const std::time_t t = static_cast<std::time_t>(std::floor(date.unixSeconds));
    std::tm tm{};
    // The text ends in a literal Z, so the fields must be in UTC and not in local time.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return QByteArray(text);
}

// Converts a parser's error into SalesFetchError, the type get() throws for bad replies, so
// callers handle one kind of failure. Other exceptions pass through unchanged.
template <typename Parse> auto parsed(Parse parse) -> decltype(parse()) {
    try {
        return parse();
    } catch (const SalesParseError& error) {
        throw SalesFetchError::fromParse(error);
    }
}

// An exception_ptr can be inspected only by throwing it again. The pointer must not be null, since
// rethrowing a null one is undefined. A time-out or any other foreign exception gives false.
bool isBadKey(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SalesFetchError& e) {
        return e.kind() == SalesFetchError::Kind::badKey;
    } catch (...) {
        return false;
    }
}

} // namespace

QUrl stripeHost() {
    return RevenueHttp::host(UserDefaults::standard(), QStringLiteral("sales.stripe.host"),
                             "https://api.stripe.com");
}

QUrl dodoHost() {
    return RevenueHttp::host(UserDefaults::standard(), QStringLiteral("sales.dodo.host"),
                             "https://live.dodopayments.com");
}

QCoro::Task<QByteArray> get(QUrl url, QString key, CancelFlag cancel) {
    // Status 0 stands for a request that was never made, as it does in HttpResult.
    if (!url.isValid()) throw SalesFetchError::http(0);
    // Whatever the keyring holds: a key with a line break is never sent.
    const std::optional<QByteArray> authorization = HeaderValue::from(key, QByteArrayLiteral("Bearer "));
    if (!authorization) throw SalesFetchError::unusableKey();
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", *authorization);
    request.setRawHeader("Accept", QByteArray("application/json"));
    const HttpResult result = co_await RevenueHttp::send(request, QByteArray("GET"), {}, kTimeoutMs, cancel);
    // Both statuses become badKey, the one kind that stripeSales() and subscriptions() treat as a
    // missing permission and answer with a smaller request.
    if (result.status == 401 || result.status == 403) throw SalesFetchError::badKey();
    if (result.status >= 200 && result.status <= 299) co_return result.body;
    // The parser runs here only for the error message the body may carry; its normal result is
    // dropped. If the body holds no such message, the plain status is thrown below.
    try {
        (void)SalesTotals::stripe(RevenueHttp::bodyText(result.body));
    } catch (const SalesParseError& error) {
        if (error.kind() == SalesParseError::Kind::apiError) throw SalesFetchError::api(error.message());
    }
    throw SalesFetchError::http(result.status);
}

// Follows Stripe's cursor paging: the last id of one page is sent as starting_after for the next.
// A failure on a later page throws away the pages already read, so the caller gets either a result
// or an exception, not both.
QCoro::Task<SalesFetch> stripeBalance(QString key, Date since, bool expand, CancelFlag cancel, int pageCap) {
    std::vector<CurrencyTotals> totals;
    SalesFetch fetch;
    std::optional<std::string> cursor;
    int pages = 0;
    // Read once before the loop, so a settings change between pages cannot send the cursor to
    // another host.
    const QUrl host = stripeHost();
    while (true) {
        throwIfCancelled(cancel);
        std::vector<std::pair<QByteArray, QByteArray>> query;
        // The bound is in whole seconds and is rounded down, so 1700000000.9 is sent as 1700000000
        // and sales from that first second are included.
        query.emplace_back(QByteArray("created[gte]"),
                           number(static_cast<std::int64_t>(std::floor(since.unixSeconds))));
        query.emplace_back(QByteArray("limit"), number(kPageSize));
        if (expand) query.emplace_back(QByteArray("expand[]"), QByteArray("data.source"));
        if (cursor) query.emplace_back(QByteArray("starting_after"), QByteArray::fromStdString(*cursor));
        const QByteArray body = co_await get(
            RevenueHttp::address(host, QByteArray("/v1/balance_transactions"), query), key, cancel);
        ++pages;
        SalesPage page = parsed([&] { return SalesTotals::stripe(RevenueHttp::bodyText(body)); });
        totals.push_back(std::move(page.totals));
        fetch.entries.insert(fetch.entries.end(), std::make_move_iterator(page.entries.begin()),
                             std::make_move_iterator(page.entries.end()));
        // Going on needs a last id, because without a cursor the next request would return the
        // first page again. With a cap of 3, pages 1 and 2 may continue and page 3 ends the loop
        // even if more are reported; what was read so far is returned without an error.
        if (page.hasMore && page.lastID && pages < pageCap) {
            cursor = page.lastID;
            continue;
        }
        break;
    }
    fetch.totals = SalesTotals::merge(totals);
    co_return fetch;
}

// Asks for the expanded sources first, unless they are known to be refused, and falls back to the
// plain list once when the key is rejected. A failure of that second request goes to the caller.
QCoro::Task<SalesFetch> stripeSales(SalesPermissions& permissions, QString key, Date since, CancelFlag cancel,
                                    int pageCap) {
    const bool expand = !permissions.contains(Scope::stripeCharges);
    std::exception_ptr failure;
    try {
        co_return co_await stripeBalance(key, since, expand, cancel, pageCap);
    } catch (...) {
        // A coroutine cannot await inside a catch block, so the exception is kept and the second
        // request is made after it.
        failure = std::current_exception();
    }
    // Only the key's own refusal marks the permission as missing: a time-out
    // or a server fault says nothing about what the key may read.
    if (!expand || !isBadKey(failure)) std::rethrow_exception(failure);
    // Recorded before the second request, so the next call skips the expansion even if this one
    // fails.
    permissions.insert(Scope::stripeCharges);
    co_return co_await stripeBalance(key, since, false, cancel, pageCap);
}

QCoro::Task<SalesFetch> dodoPayments(QString key, Date since, CancelFlag cancel, int pageCap) {
    std::vector<CurrencyTotals> totals;
    SalesFetch fetch;
    const QByteArray start = isoSeconds(since);
    const QUrl host = dodoHost();
    // Dodo's pages are numbered from 0, so no cursor is carried from one request to the next.
    for (int page = 0;; ++page) {
        throwIfCancelled(cancel);
        std::vector<std::pair<QByteArray, QByteArray>> query;
        query.emplace_back(QByteArray("created_at_gte"), start);
        query.emplace_back(QByteArray("page_size"), number(kPageSize));
        query.emplace_back(QByteArray("page_number"), number(page));
        const QUrl url = RevenueHttp::address(host, QByteArray("/payments"), query);
        const QByteArray body = co_await get(url, key, cancel);
        SalesPage parsedPage = parsed([&] { return SalesTotals::dodo(RevenueHttp::bodyText(body)); });
        totals.push_back(std::move(parsedPage.totals));
        fetch.entries.insert(fetch.entries.end(), std::make_move_iterator(parsedPage.entries.begin()),
                             std::make_move_iterator(parsedPage.entries.end()));
        // A page that is not full is taken as the last one. When the payments fill their pages
        // exactly, one more request is made and its empty page ends the loop. With a cap of 2,
        // page 1 stops because 1 + 1 reaches it.
        if (parsedPage.count < kPageSize || page + 1 >= pageCap) break;
    }
    fetch.totals = SalesTotals::merge(totals);
    co_return fetch;
}

// Tries a key by fetching the sales since the start of the user's day. A key that does not work
// shows up as an exception; empty totals only mean that nothing was sold yet. For Stripe this can
// also record a refused permission.
QCoro::Task<CurrencyTotals> test(SalesPermissions& permissions, SalesProvider provider, QString key,
                                 Date now) {
    const Date start = currentCalendar().startOfDay(now);
    // (Two awaits in one conditional expression miscompile: keep them apart.)
    SalesFetch fetch;
    if (provider == SalesProvider::dodo)
        fetch = co_await dodoPayments(key, start);
    else
        fetch = co_await stripeSales(permissions, key, start);
    co_return fetch.totals;
}

QCoro::Task<SalesPaymentDetail> dodoPayment(QString key, QString id, CancelFlag cancel) {
    const QByteArray segment = RevenueHttp::segment(id);
    // An empty segment would leave "/payments/", which does not name a single payment, so the id
    // is refused before anything is sent.
    if (segment.isEmpty()) throw SalesFetchError::http(0);
    const QByteArray body =
        co_await get(RevenueHttp::address(dodoHost(), QByteArray("/payments/") + segment), key, cancel);
    co_return parsed([&] { return SalesTotals::dodoDetail(RevenueHttp::bodyText(body)); });
}

// Returns the raw body and leaves parsing to the caller, unlike dodoPayment().
QCoro::Task<QByteArray> dodoProduct(QString key, QString id, CancelFlag cancel) {
    const QByteArray segment = RevenueHttp::segment(id);
    if (segment.isEmpty()) throw SalesFetchError::http(0);
    co_return co_await get(RevenueHttp::address(dodoHost(), QByteArray("/products/") + segment), key, cancel);
}

// Reads one page of refunds and then one page of disputes, both limited to the same window before
// `now`. If either request fails, the whole call fails and nothing partial is returned.
QCoro::Task<std::vector<SalesIssue>> dodoList(QString key, Date now, CancelFlag cancel) {
    const QByteArray start = isoSeconds(now.adding(-kIssueWindow));
    std::vector<SalesIssue> issues;
    const QUrl host = dodoHost();
    static const QByteArray paths[] = {QByteArray("/refunds"), QByteArray("/disputes")};
    for (const QByteArray& path : paths) {
        throwIfCancelled(cancel);
        std::vector<std::pair<QByteArray, QByteArray>> query;
        query.emplace_back(QByteArray("created_at_gte"), start);
        query.emplace_back(QByteArray("page_size"), number(kPageSize));
        const QUrl url = RevenueHttp::address(host, path, query);
        const QByteArray body = co_await get(url, key, cancel);
        const bool refunds = path == QByteArray("/refunds");
        auto found = parsed([&] {
            return refunds ? SalesIssue::dodoRefunds(RevenueHttp::bodyText(body))
                           : SalesIssue::dodoDisputes(RevenueHttp::bodyText(body));
        });
        issues.insert(issues.end(), found.begin(), found.end());
    }
    co_return issues;
}

QCoro::Task<std::vector<SubscriptionRecord>> stripeSubscriptions(QString key, bool expand,
                                                                 CancelFlag cancel) {
    std::vector<SubscriptionRecord> records;
    std::optional<std::string> cursor;
    const QUrl host = stripeHost();
    for (int pages = 1;; ++pages) {
        throwIfCancelled(cancel);
        std::vector<std::pair<QByteArray, QByteArray>> query;
        // Stripe leaves canceled subscriptions out of this list unless a status is given.
        query.emplace_back(QByteArray("status"), QByteArray("all"));
        query.emplace_back(QByteArray("limit"), number(kPageSize));
        if (expand) query.emplace_back(QByteArray("expand[]"), QByteArray("data.items.data.price.product"));
        if (cursor) query.emplace_back(QByteArray("starting_after"), QByteArray::fromStdString(*cursor));
        const QByteArray body =
            co_await get(RevenueHttp::address(host, QByteArray("/v1/subscriptions"), query), key, cancel);
        SubscriptionPage page =
            parsed([&] { return SalesSubscriptions::stripe(RevenueHttp::bodyText(body)); });
        records.insert(records.end(), page.subs.begin(), page.subs.end());
        // The count starts at 1, so it already includes the page just read: with a cap of 3, pages
        // 1 and 2 may go on and page 3 ends the loop.
        if (page.hasMore && page.lastID && pages < kSubscriptionPageCap) {
            cursor = page.lastID;
            continue;
        }
        break;
    }
    co_return records;
}

namespace {

// The "product_id" texts of the list under "items" (else "data").
std::vector<std::string> productIds(const QByteArray& body) {
    std::vector<std::string> ids;
    const auto top = JsonReader::parseObject(RevenueHttp::bodyText(body));
    if (!top) return ids;
    const auto* list = JsonReader::firstPresent(*top, "items", "data");
    if (!list || !JsonReader::isListOfObjects(*list)) return ids;
    // Items without an id are skipped and repeated ids are kept; the caller removes the
    // duplicates.
    for (const auto& element : *list)
        if (auto id = JsonReader::text(element, "product_id")) ids.push_back(*id);
    return ids;
}

} // namespace

// Works in two passes over the same bodies. Product names can be looked up only when the ids from
// all pages are known, so the pages are stored first and parsed into records once the names have
// arrived.
QCoro::Task<std::vector<SubscriptionRecord>> dodoSubscriptions(QString key, SalesDetailStore& names,
                                                               CancelFlag cancel) {
    std::vector<QByteArray> bodies;
    const QUrl host = dodoHost();
    for (int page = 0; page < kSubscriptionPageCap; ++page) {
        throwIfCancelled(cancel);
        std::vector<std::pair<QByteArray, QByteArray>> query;
        query.emplace_back(QByteArray("page_size"), number(kPageSize));
        query.emplace_back(QByteArray("page_number"), number(page));
        const QUrl url = RevenueHttp::address(host, QByteArray("/subscriptions"), query);
        const QByteArray body = co_await get(url, key, cancel);
        bodies.push_back(body);
        // Parsed without names, only to learn how many items the page holds and to stop early on a
        // body that cannot be read. The records of this pass are dropped.
        const SubscriptionPage first =
            parsed([&] { return SalesSubscriptions::dodo(RevenueHttp::bodyText(body), {}); });
        if (first.count < kPageSize) break;
    }
    // Many subscriptions share a product, so each id is asked for once: "p1", "p1", "p2" leads to
    // a lookup of "p1" and "p2".
    std::set<std::string> unique;
    for (const auto& body : bodies)
        for (auto& id : productIds(body))
            unique.insert(std::move(id));
    const auto nameMap =
        co_await names.names(std::vector<std::string>(unique.begin(), unique.end()), key, cancel);
    std::vector<SubscriptionRecord> records;
    for (const auto& body : bodies) {
        SubscriptionPage page =
            parsed([&] { return SalesSubscriptions::dodo(RevenueHttp::bodyText(body), nameMap); });
        records.insert(records.end(), page.subs.begin(), page.subs.end());
    }
    co_return records;
}

// Gives up Stripe's permissions step by step: first with product details, then without them, and
// finally an empty list when subscriptions themselves are refused. An empty result can therefore
// mean a refusal as well as no subscriptions. Dodo has no such steps, so its errors go straight to
// the caller.
QCoro::Task<std::vector<SubscriptionRecord>> subscriptions(SalesPermissions& permissions,
                                                           SalesProvider provider, QString key,
                                                           SalesDetailStore& names, CancelFlag cancel) {
    if (provider == SalesProvider::dodo) co_return co_await dodoSubscriptions(key, names, cancel);
    // A refusal recorded earlier is answered without a request.
    if (permissions.contains(Scope::stripeSubscriptions)) co_return std::vector<SubscriptionRecord>{};
    const bool expand = !permissions.contains(Scope::stripeProducts);
    std::exception_ptr failure;
    try {
        co_return co_await stripeSubscriptions(key, expand, cancel);
    } catch (...) {
        failure = std::current_exception();
    }
    // The refusal may concern only the product details, so the list is tried again without them. A
    // new failure replaces the old one, and the check below judges the latest request.
    if (expand && isBadKey(failure)) {
        permissions.insert(Scope::stripeProducts);
        try {
            co_return co_await stripeSubscriptions(key, false, cancel);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Two refusals in a row record both scopes and give an empty list. If the second request times
    // out instead, only stripeProducts is recorded and the time-out is thrown. When products were
    // already known to be refused, a single refusal leads here directly.
    if (isBadKey(failure)) {
        permissions.insert(Scope::stripeSubscriptions);
        co_return std::vector<SubscriptionRecord>{};
    }
    std::rethrow_exception(failure);
}

// Handlers are tried from top to bottom, so the specific types must stay above std::exception,
// from which CancelledError and TransportError derive. As in isBadKey(), the pointer must not be
// null.
QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SalesFetchError& e) {
        return QString::fromStdString(e.description());
    } catch (const CancelledError&) {
        return QStringLiteral("Cancelled");
    } catch (const TransportError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Something went wrong");
    }
}

} // namespace SalesAPI

} // namespace Quorvel
