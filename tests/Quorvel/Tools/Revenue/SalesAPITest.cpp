// The provider clients against a local server: paging and its caps, how
// statuses and bodies become failures, the refused Stripe permissions and
// their retries, time-outs, and outside ids kept inside one path segment.
#include "Quorvel/Tools/Revenue/SalesAPI.h"
#include "Quorvel/Tools/Revenue/SalesDetailStore.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "tests/Quorvel/Tools/Revenue/RevenueTestSupport.h"

#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelKit;
using QuorvelTest::HttpReply;
using QuorvelTest::HttpRequest;
using QuorvelTest::LocalHttpServer;
using Scope = SalesPermissions::Scope;

namespace {

// Lower bound handed to the list calls: Stripe must receive it as plain seconds, Dodo Payments as
// the ISO text. The stripePage entries start at 1741529100, 14:05 UTC on the same day, so they lie
// after it.
const Date kSince = Date::fromUnix(1741478400); // 2025-03-09T00:00:00Z

// Awaits the task inside a coroutine that catches everything, because QCoro::waitFor does not come
// back from a task that throws. Returns null when the task succeeded. The task is moved into the
// coroutine's own frame, and the reference to `failure` stays valid since waitFor blocks until
// `run` is done.
template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task) {
    std::exception_ptr failure;
    auto run = [](QCoro::Task<T> t, std::exception_ptr& out) -> QCoro::Task<> {
        try {
            (void)co_await t;
        } catch (...) {
            out = std::current_exception();
        }
    };
    QCoro::waitFor(run(std::move(task), failure));
    return failure;
}

// None both for success and for a failure of another type, so comparing the result with an
// expected error fails in either case instead of passing by accident.
std::optional<SalesFetchError> fetchError(std::exception_ptr failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const SalesFetchError& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// A query item's value, fully decoded; none when absent.
std::optional<QString> item(const HttpRequest& request, const QString& key) {
    // Keys are compared decoded too, so callers write "created[gte]" or "expand[]" however the
    // brackets were sent. With a repeated key the first one wins.
    for (const auto& [k, v] : request.query.queryItems(QUrl::FullyDecoded))
        if (k == key) return v;
    return std::nullopt;
}
// An absent item and an empty one look the same here; checks that an item was not sent go through
// has().
QString value(const HttpRequest& request, const QString& key) {
    return item(request, key).value_or(QString());
}
bool has(const HttpRequest& request, const QString& key) {
    return item(request, key).has_value();
}

// False for no failure at all as well as for a SalesFetchError, so a true result proves that the
// request itself broke down.
bool isTransport(std::exception_ptr failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const TransportError&) {
        return true;
    } catch (...) {
    }
    return false;
}

// GoogleTest builds a new fixture object for each test, so routes, recorded requests and the
// permissions object are not shared between tests. Within one test they do carry over, which is
// why the steps below clear them by hand.
class SalesAPITest : public ::testing::Test {
protected:
    // Uses pointAt's default of 800 ms, which keeps the tests with a reply that never completes
    // short.
    void SetUp() override { RevenueTest::pointAt(server); }
    // The override is set through a static call, not on the fixture, so it would outlast the test
    // unless reset here.
    void TearDown() override { RevenueHttp::setTimeoutOverride(0); }
    LocalHttpServer server;
    SalesPermissions permissions;
};

} // namespace

// Three pages of 100, 100 and 50 entries, each with amount 100, give 250 entries and a total of
// 25000. The fixture's "usd" must come out under the key "USD".
TEST_F(SalesAPITest, StripePagesFollowTheCursorAndStopWithoutOne) {
    server.route("GET", "/v1/balance_transactions", [](const HttpRequest& r) {
        const QString after = value(r, "starting_after");
        if (after.isEmpty()) return HttpReply::json(RevenueTest::stripePage(0, 100, true));
        if (after == "txn_99") return HttpReply::json(RevenueTest::stripePage(100, 100, true));
        return HttpReply::json(RevenueTest::stripePage(200, 50, false));
    });
    const SalesFetch fetch = QCoro::waitFor(SalesAPI::stripeSales(permissions, "sk_test", kSince));
    EXPECT_EQ(fetch.entries.size(), 250u);
    EXPECT_EQ(fetch.totals.at("USD"), 25000);
    const auto& requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].header("authorization"), "Bearer sk_test");
    EXPECT_EQ(requests[0].header("accept"), "application/json");
    EXPECT_EQ(value(requests[0], "created[gte]"), "1741478400");
    EXPECT_EQ(value(requests[0], "limit"), "100");
    EXPECT_EQ(value(requests[0], "expand[]"), "data.source");
    EXPECT_FALSE(has(requests[0], "starting_after"));
    // The cursor is the id of the last entry received: page two holds txn_100 to txn_199.
    EXPECT_EQ(value(requests[2], "starting_after"), "txn_199");

    server.clearRequests();
    // has_more is true but the last entry has no id, so there is no cursor to continue from. The
    // client must stop after one request; asking again without a cursor would fetch the same page
    // over and over.
    server.route("GET", "/v1/balance_transactions",
                 HttpReply::json(RevenueTest::stripePage(0, 100, true, /*lastWithId=*/false)));
    (void)QCoro::waitFor(SalesAPI::stripeSales(permissions, "sk_test", kSince));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SalesAPITest, PageCapsBoundEndlessHistories) {
    server.route("GET", "/v1/balance_transactions", [](const HttpRequest& r) {
        // Drops the four characters of "txn_": after txn_99 the next page starts at 100. As
        // has_more stays true for ever, only the client's own cap of 30 pages, 3000 entries, ends
        // the loop.
        const int after = value(r, "starting_after").mid(4).toInt();
        return HttpReply::json(RevenueTest::stripePage(has(r, "starting_after") ? after + 1 : 0, 100, true));
    });
    EXPECT_EQ(QCoro::waitFor(SalesAPI::stripeSales(permissions, "k", kSince)).entries.size(), 3000u);
    EXPECT_EQ(server.countFor("/v1/balance_transactions"), 30);

    struct Case {
        int payments;
        int requests;
    };
    // These pages carry no has_more, so a page with fewer than 100 payments marks the end. 200
    // payments need a third, empty page to show it; 150 stop at the second page with its 50; 5000
    // run into the cap of 30 pages.
    for (const Case c : {Case{200, 3}, Case{150, 2}, Case{5000, 30}}) {
        server.clearRequests();
        server.route("GET", "/payments", [c](const HttpRequest& r) {
            const int page = value(r, "page_number").toInt();
            const int first = page * 100;
            return HttpReply::json(RevenueTest::dodoPage(first, std::clamp(c.payments - first, 0, 100)));
        });
        const SalesFetch fetch = QCoro::waitFor(SalesAPI::dodoPayments("k", kSince));
        EXPECT_EQ(server.requests().size(), std::size_t(c.requests)) << c.payments;
        EXPECT_EQ(fetch.entries.size(), std::size_t(std::min(c.payments, 3000)));
        EXPECT_EQ(value(server.requests()[0], "created_at_gte"), "2025-03-09T00:00:00Z");
        // Pages are numbered from 0, so three requests end with page_number 2.
        EXPECT_EQ(value(server.requests().back(), "page_number"), QString::number(c.requests - 1));
    }
}

TEST_F(SalesAPITest, StatusesAndBodiesBecomeTheFourFailures) {
    using K = SalesFetchError::Kind;
    struct Case {
        HttpReply reply;
        SalesFetchError expected;
    };
    // The status is weighed before the text: 403 is a bad key even with a message. On other error
    // statuses only a message nested under "error" is quoted, so the top-level one sent with 400
    // gives way to the status. With a success status, a top-level message is itself the failure.
    const Case cases[] = {
        {HttpReply::withStatus(401), SalesFetchError::badKey()},
        {HttpReply::json(R"({"error":{"message":"Nope"}})", 403), SalesFetchError::badKey()},
        {HttpReply::json(R"({"error":{"message":"Boom","type":"api_error"}})", 500),
         SalesFetchError::api("Boom")},
        {HttpReply::text("<html>bad gateway</html>", 502, "text/html"), SalesFetchError::http(502)},
        {HttpReply::json(R"({"message":"Bad filter"})", 400), SalesFetchError::http(400)},
        {HttpReply::withStatus(429), SalesFetchError::http(429)},
        {HttpReply::json(R"({"items":[)"), SalesFetchError::notJSON()},
        {HttpReply::json(R"({"message":"Invalid page"})"), SalesFetchError::api("Invalid page")},
    };
    for (const Case& c : cases) {
        server.route("GET", "/payments", c.reply);
        const auto error = fetchError(failureOf(SalesAPI::dodoPayments("k", kSince)));
        // Prints the expected kind, since the loop would not otherwise tell which case broke.
        ASSERT_TRUE(error) << int(c.expected.kind());
        EXPECT_EQ(*error, c.expected);
    }
    EXPECT_EQ(SalesFetchError::http(502).description(), "Server answered 502");
    (void)K::http;
}

TEST_F(SalesAPITest, RefusedChargesPermissionIsRememberedOnlyForTheKeysOwnRefusal) {
    // 403 with the expansion, fine without: sales arrive, the scope is kept.
    server.route("GET", "/v1/balance_transactions", [](const HttpRequest& r) {
        if (has(r, "expand[]")) return HttpReply::json(R"({"error":{"message":"perm"}})", 403);
        return HttpReply::json(RevenueTest::stripePage(0, 3, false));
    });
    EXPECT_EQ(QCoro::waitFor(SalesAPI::stripeSales(permissions, "rk", kSince)).entries.size(), 3u);
    EXPECT_TRUE(permissions.contains(Scope::stripeCharges));
    server.clearRequests();
    (void)QCoro::waitFor(SalesAPI::stripeSales(permissions, "rk", kSince));
    // One request, not two: the remembered scope makes the client leave out the expansion from the
    // start.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(has(server.requests()[0], "expand[]"));

    // A server fault or a time-out says nothing about the key.
    struct Case {
        HttpReply reply;
        bool transport;
    };
    HttpReply silent;
    silent.neverAnswers = true;
    for (const Case& c : {Case{HttpReply::withStatus(503), false}, Case{silent, true}}) {
        // The scope recorded by the step before would otherwise still be there and fail the check
        // below.
        permissions.clear();
        server.clearRequests();
        server.route("GET", "/v1/balance_transactions", c.reply);
        const auto failure = failureOf(SalesAPI::stripeSales(permissions, "rk", kSince));
        EXPECT_EQ(isTransport(failure), c.transport);
        EXPECT_FALSE(permissions.contains(Scope::stripeCharges));
        // A single request shows that neither fault led to a second try without the expansion.
        EXPECT_EQ(server.requests().size(), 1u);
    }

    // A wrong key: refused with and without the expansion.
    permissions.clear();
    server.route("GET", "/v1/balance_transactions", HttpReply::withStatus(401));
    EXPECT_EQ(fetchError(failureOf(SalesAPI::stripeSales(permissions, "bad", kSince))),
              SalesFetchError::badKey());
    // The scope stays recorded even though the request without the expansion was refused as well.
    EXPECT_TRUE(permissions.contains(Scope::stripeCharges));
}

// Two fallbacks in a row: a 403 with the expansion records stripeProducts, a 403 without it
// records stripeSubscriptions, and the result is an empty list, not an error. With both recorded,
// the next call sends nothing, so the count stays at 2.
TEST_F(SalesAPITest, SubscriptionScopesFallBackThenStopAsking) {
    QTemporaryDir dir;
    SalesDetailStore names(dir.filePath("d.json"), SalesDetailStore::apiFetchers());
    server.route("GET", "/v1/subscriptions", HttpReply::withStatus(403));
    const auto first =
        QCoro::waitFor(SalesAPI::subscriptions(permissions, SalesProvider::stripe, "rk", names));
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(permissions.contains(Scope::stripeProducts));
    EXPECT_TRUE(permissions.contains(Scope::stripeSubscriptions));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(value(server.requests()[0], "expand[]"), "data.items.data.price.product");
    EXPECT_FALSE(has(server.requests()[1], "expand[]"));
    (void)QCoro::waitFor(SalesAPI::subscriptions(permissions, SalesProvider::stripe, "rk", names));
    EXPECT_EQ(server.requests().size(), 2u);

    // A server fault is thrown and records nothing.
    permissions.clear();
    server.route("GET", "/v1/subscriptions", HttpReply::withStatus(500));
    EXPECT_EQ(fetchError(failureOf(SalesAPI::subscriptions(permissions, SalesProvider::stripe, "rk", names))),
              SalesFetchError::http(500));
    EXPECT_TRUE(permissions.copy().empty());

    // Dodo Payments: exactly 100 subscriptions take two pages; plan names
    // come from the products, asked once.
    server.route("GET", "/subscriptions", [](const HttpRequest& r) {
        QByteArray items;
        // Page 0 is full, so the client has to ask for page 1, which comes back empty.
        if (value(r, "page_number") == "0")
            for (int i = 0; i < 100; ++i)
                items += (i ? "," : "") + QByteArray("{\"subscription_id\":\"s") + QByteArray::number(i) +
                         "\",\"status\":\"active\",\"recurring_pre_tax_amount\":900,\"currency\":\"USD\","
                         "\"payment_frequency_interval\":\"Month\",\"payment_frequency_count\":1,"
                         "\"product_id\":\"pdt_a\",\"created_at\":\"2025-01-01T00:00:00Z\"}";
        return HttpReply::json("{\"items\":[" + items + "]}");
    });
    server.route("GET", "/products/pdt_a", HttpReply::json(R"({"product_id":"pdt_a","name":"Pro"})"));
    server.clearRequests();
    const auto dodo = QCoro::waitFor(SalesAPI::subscriptions(permissions, SalesProvider::dodo, "dk", names));
    ASSERT_EQ(dodo.size(), 100u);
    EXPECT_EQ(dodo[0].plan, "Pro");
    EXPECT_EQ(server.countFor("/subscriptions"), 2);
    EXPECT_EQ(server.countFor("/products/pdt_a"), 1);
    (void)QCoro::waitFor(SalesAPI::subscriptions(permissions, SalesProvider::dodo, "dk", names));
    // The count still includes the first call: the second one takes the plan name from `names`
    // without asking again.
    EXPECT_EQ(server.countFor("/products/pdt_a"), 1);
}

// The first body is the same cut JSON that counts as notJSON when the reply is complete. Here the
// reply never finishes, so it must fail as transport and not be parsed.
TEST_F(SalesAPITest, RepliesThatStallOrDropFailAsTransport) {
    HttpReply neverEnds = HttpReply::json(R"({"items":[)");
    neverEnds.neverEnds = true;
    HttpReply dropped;
    dropped.dropConnection = true;
    for (const HttpReply& reply : {neverEnds, dropped}) {
        server.route("GET", "/payments", reply);
        EXPECT_TRUE(isTransport(failureOf(SalesAPI::dodoPayments("k", kSince))));
    }
}

// Unencoded, the dot segments would turn this payment lookup into a request for /refunds with a
// query. `target` shows the escapes as sent, `path` the decoded id.
TEST_F(SalesAPITest, OutsideIdsStayInsideOnePathSegment) {
    server.setFallback(
        [](const HttpRequest&) { return HttpReply::json(R"({"payment_id":"x","product_cart":[]})"); });
    (void)QCoro::waitFor(SalesAPI::dodoPayment("k", "pay/../../refunds?x=1#f"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/payments/pay%2F..%2F..%2Frefunds%3Fx%3D1%23f");
    EXPECT_EQ(server.requests()[0].path, "/payments/pay/../../refunds?x=1#f");
    // Percent-encoding leaves dots as they are, so "." and ".." would still act as path steps, and
    // an empty id would name no payment. They fail with status 0 before anything is sent, and the
    // request count stays at 1.
    for (const char* id : {"", ".", ".."})
        EXPECT_EQ(fetchError(failureOf(SalesAPI::dodoPayment("k", id))), SalesFetchError::http(0)) << id;
    EXPECT_EQ(server.requests().size(), 1u);
}

// The lower bound is `now` less seven days: 2025-03-10T09:46:40Z becomes 2025-03-03T09:46:40Z.
// Refunds are requested first and stand first in the result.
TEST_F(SalesAPITest, RefundsThenDisputesOfTheLastWeek) {
    server.route("GET", "/refunds", HttpReply::fixture("revenue/dodo-refunds.json"));
    server.route("GET", "/disputes", HttpReply::fixture("revenue/dodo-disputes.json"));
    const Date now = Date::fromUnix(1741600000);
    const auto issues = QCoro::waitFor(SalesAPI::dodoList("k", now));
    ASSERT_FALSE(issues.empty());
    EXPECT_EQ(issues.front().kind, SalesIssue::Kind::refund);
    EXPECT_EQ(issues.back().kind, SalesIssue::Kind::dispute);
    EXPECT_EQ(value(server.requests()[0], "created_at_gte"), "2025-03-03T09:46:40Z");
    EXPECT_FALSE(has(server.requests()[1], "page_number"));

    // The refunds still load, yet a failure of the disputes fails the whole call; no partial list
    // comes back.
    server.route("GET", "/disputes", HttpReply::withStatus(500));
    EXPECT_EQ(fetchError(failureOf(SalesAPI::dodoList("k", now))), SalesFetchError::http(500));
}

// 1741480200 less the 1800 s since midnight UTC is 1741478400, the bound expected below. Two
// entries of 100 make 200.
TEST_F(SalesAPITest, ConnectionTestCountsFromTheStartOfToday) {
    server.route("GET", "/v1/balance_transactions", HttpReply::json(RevenueTest::stripePage(0, 2, false)));
    const Date now = Date::fromUnix(1741480200); // 00:30 UTC
    const auto totals = QCoro::waitFor(SalesAPI::test(permissions, SalesProvider::stripe, "k", now));
    EXPECT_EQ(totals.at("USD"), 200);
    EXPECT_EQ(value(server.requests()[0], "created[gte]"), "1741478400");
    server.route("GET", "/v1/balance_transactions", HttpReply::json(RevenueTest::stripePage(0, 0, false)));
    // A working key without sales today gives empty totals, not a zero entry and not a failure.
    EXPECT_TRUE(QCoro::waitFor(SalesAPI::test(permissions, SalesProvider::stripe, "k", now)).empty());
}
