// Time and peak memory of a sales refresh that pages through 10,000
// payments: 100 pages of 100 from a local server, once for Stripe balance
// transactions and once for Dodo Payments payments, through the real
// provider client (the page cap lifted from 30 to 100 for the
// measurement), then the parse and merge alone without the network.
// Prints one JSON object per run.
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "Quorvel/Tools/Revenue/SalesAPI.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "QuorvelKit/Revenue/SalesParsers.h"
#include "QuorvelKit/Revenue/SalesTotals.h"
#include "tests/support/LocalHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace Quorvel;
using namespace QuorvelKit;
using QuorvelTest::HttpReply;
using QuorvelTest::HttpRequest;

namespace {

// Gives the number that follows a field's name in the process status, in kB. The field must carry
// its colon, as in "VmRSS:", because the text right after the match goes to stol, which skips the
// blanks and stops at the unit. A field that is not there gives -1.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// Resets the peak resident size to the current one.
void resetPeak() {
    // The temporary stream closes at the end of this statement, so the reset has reached the
    // kernel before measure reads anything.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Ids run on across pages: page 3 holds txn_300 to txn_399, which lets the route work out the page
// from a cursor. Page 99 is the one that says has_more is false.
QByteArray stripePage(int page) {
    QByteArray out =
        "{\"object\":\"list\",\"has_more\":" + QByteArray(page < 99 ? "true" : "false") + ",\"data\":[";
    for (int i = 0; i < 100; ++i) {
        const int n = page * 100 + i;
        // Every seventh transaction is in euros, the rest in dollars, so the totals have two
        // currencies to merge.
        out += (i ? "," : "") + QByteArray("{\"id\":\"txn_") + QByteArray::number(n) +
               "\",\"type\":\"charge\",\"amount\":" + QByteArray::number(900 + n % 5000) +
               ",\"net\":" + QByteArray::number(850 + n % 5000) + ",\"currency\":\"" +
               (n % 7 ? "usd" : "eur") + "\",\"created\":" + QByteArray::number(1741000000 + n * 30) +
               ",\"description\":\"Pro plan\",\"source\":{\"description\":\"Pro\",\"billing_details\":"
               "{\"address\":{\"country\":\"de\"}}}}";
    }
    return out + "]}";
}

QByteArray dodoPage(int page) {
    QByteArray out = "{\"items\":[";
    for (int i = 0; i < 100; ++i) {
        const int n = page * 100 + i;
        // The day stays within 1 to 9, so the fixed "0" before it always makes a two-digit day: n
        // = 17 gives 2025-03-09.
        out += (i ? "," : "") + QByteArray("{\"payment_id\":\"pay_") + QByteArray::number(n) +
               "\",\"status\":\"succeeded\",\"total_amount\":" + QByteArray::number(900 + n % 5000) +
               ",\"currency\":\"USD\",\"created_at\":\"2025-03-0" + QByteArray::number(1 + n % 9) +
               "T10:00:00Z\"}";
    }
    return out + "]}";
}

// The run hands back only a count, so its pages and entries are freed before the peak is read.
// VmHWM is a high-water mark and still shows them.
template <typename Run> void measure(const char* name, Run run) {
    resetPeak();
    const long before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const std::size_t entries = run();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const long peak = statusKb("VmHWM:");
    std::printf("{\"run\":\"%s\",\"entries\":%zu,\"ms\":%.1f,\"rssBeforeKb\":%ld,\"peakKb\":%ld,"
                "\"peakGrowthKb\":%ld}\n",
                name, entries, ms, before, peak, peak - before);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    QuorvelTest::LocalHttpServer server;
    std::vector<QByteArray> stripe, dodo;
    // Both sets of pages are built before the first measurement: their time is not counted, and
    // their memory is already in rssBeforeKb.
    for (int p = 0; p < 100; ++p) {
        stripe.push_back(stripePage(p));
        dodo.push_back(dodoPage(p));
    }
    server.route("GET", "/v1/balance_transactions", [&](const HttpRequest& r) {
        const QString after = r.query.queryItemValue("starting_after");
        // The cursor is the last id received: txn_299 gives 299, plus one is 300, so page 3.
        // Without a cursor it is page 0.
        const int page = after.isEmpty() ? 0 : (after.mid(4).toInt() + 1) / 100;
        return HttpReply::json(stripe[std::size_t(std::min(page, 99))]);
    });
    server.route("GET", "/payments", [&](const HttpRequest& r) {
        return HttpReply::json(
            dodo[std::size_t(std::min(r.query.queryItemValue("page_number").toInt(), 99))]);
    });
    UserDefaults::standard().set("sales.stripe.host", server.baseUrl());
    UserDefaults::standard().set("sales.dodo.host", server.baseUrl());
    // The creation time of transaction 0, so no Stripe transaction is older than the start of the
    // range.
    const Date since = Date::fromUnix(1741000000);

    measure("stripe-100-pages-http", [&] {
        return QCoro::waitFor(SalesAPI::stripeBalance("k", since, true, {}, 100)).entries.size();
    });
    measure("dodo-100-pages-http",
            [&] { return QCoro::waitFor(SalesAPI::dodoPayments("k", since, {}, 100)).entries.size(); });
    measure("stripe-parse-merge-only", [&] {
        std::vector<CurrencyTotals> totals;
        std::vector<SalesEntry> entries;
        for (const auto& body : stripe) {
            // The view borrows the body's bytes without a copy; the body stays in the vector while
            // it is parsed.
            SalesPage page =
                SalesTotals::stripe(std::string_view(body.constData(), std::size_t(body.size())));
            totals.push_back(page.totals);
            entries.insert(entries.end(), page.entries.begin(), page.entries.end());
        }
        (void)SalesTotals::merge(totals);
        return entries.size();
    });
    SalesPermissions permissions;
    // No page count is passed here, so the client's own default cap holds.
    measure("capped-refresh-both-providers", [&] {
        return QCoro::waitFor(SalesAPI::stripeSales(permissions, "k", since)).entries.size() +
               QCoro::waitFor(SalesAPI::dodoPayments("k", since)).entries.size();
    });
    return 0;
}
