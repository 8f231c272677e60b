// The stocks store against a real HTTP server on loopback.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelTest::HttpReply;
using QuorvelTest::HttpRequest;
using QuorvelTest::LocalHttpServer;
using QuorvelTest::waitFor;

namespace {

// A chart reply with a previous close of 100. Both %2 marks take the price, so 105 gives closes of
// 100, null and 105, and the null is a gap the store has to drop.
QByteArray chart(const char* symbol, double price) {
    return QStringLiteral(
               R"({"chart":{"result":[{"meta":{"symbol":"%1","currency":"USD","regularMarketPrice":%2,"chartPreviousClose":100},"indicators":{"quote":[{"close":[100,null,%2]}]}}]}})")
        .arg(QString::fromLatin1(symbol))
        .arg(price)
        .toUtf8();
}

// The store writes its list back to the defaults, so it is declared last and destroyed before
// them.
struct StocksStoreIntegration : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    LocalHttpServer server;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::unique_ptr<StocksStore> store;

    // The clock and the base URL are in place before a test calls make(). The fallback takes the
    // symbol from the last path segment, so a symbol without a route of its own gets a good quote
    // of 105.
    void SetUp() override {
        Clock::install(clock);
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        defaults->set(StocksStore::baseUrlKey, server.baseUrl());
        server.setFallback([](const HttpRequest& r) {
            const QString symbol = r.path.section('/', -1);
            return HttpReply::json(chart(symbol.toLatin1().constData(), 105));
        });
    }
    void TearDown() override {
        store.reset();
        Clock::install(nullptr);
    }
    // Builds a store that reads its symbol list from the defaults as they stand now, so calling it
    // again acts as a restart.
    void make() { store = std::make_unique<StocksStore>(*defaults); }
    // Settled means no listed symbol is in flight, whether its fetch worked or failed. Symbols
    // already removed are not looked at, and an empty list settles at once.
    bool settled() {
        return waitFor([&] {
            for (const auto& s : store->symbols())
                if (store->inFlight(s)) return false;
            return true;
        });
    }
};

} // namespace

TEST_F(StocksStoreIntegration, DefaultListAndStoredForms) {
    make();
    EXPECT_EQ(store->symbols(), (std::vector<std::string>{"AAPL", "MSFT", "NVDA", "BTC-USD"}));
    EXPECT_FALSE(defaults->contains(StocksStore::symbolsKey));
    // Commas and newlines both separate, case is folded, the second AAPL is a duplicate and ../x
    // is not accepted, which leaves two symbols.
    defaults->set(StocksStore::symbolsKey, QStringLiteral("tsla, aapl\nAAPL,../x"));
    make();
    EXPECT_EQ(store->symbols(), (std::vector<std::string>{"TSLA", "AAPL"}));
    store->remove("TSLA");
    store->remove("AAPL");
    EXPECT_EQ(defaults->stringValue(StocksStore::symbolsKey), QString());
    // An emptied list must survive a restart: the default symbols come back only when the key is
    // missing.
    make();
    EXPECT_TRUE(store->symbols().empty());
}

TEST_F(StocksStoreIntegration, FetchesEverySymbolEncodedAndReusesFreshQuotes) {
    defaults->set(StocksStore::symbolsKey, QStringLiteral("^GSPC,AAPL"));
    make();
    store->start();
    EXPECT_TRUE(store->running());
    ASSERT_TRUE(settled());
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].target, "/v8/finance/chart/%5EGSPC?range=1d&interval=5m");
    EXPECT_TRUE(server.requests()[0].header("user-agent").startsWith("Mozilla/5.0"));
    ASSERT_EQ(store->quotes().count("AAPL"), 1u);
    EXPECT_EQ(store->quotes().at("AAPL").closes, (std::vector<double>{100, 105}));

    store->refresh(false); // fresh: nothing goes out
    EXPECT_EQ(server.requests().size(), 2u);
    // Removing and adding back within the same virtual minute must find the earlier quote, so the
    // count stays at 2.
    store->remove("AAPL");
    store->add(QStringLiteral("aapl"));
    EXPECT_EQ(server.requests().size(), 2u) << "a quote younger than 5 minutes is reused";
    EXPECT_EQ(store->quotes().count("AAPL"), 1u);

    // The timer refreshes with force every 300 s, and only between start and stop.
    clock->advance(300);
    // Both symbols go out again although nobody asked: 2 + 2 = 4 requests.
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.requests().size(), 4u);
    store->stop();
    EXPECT_FALSE(store->running());
    // Long enough for three more ticks, which would bring the count to 10 if the timer still ran.
    clock->advance(900);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(StocksStoreIntegration, OneFailingSymbolKeepsItsOldQuote) {
    defaults->set(StocksStore::symbolsKey, QStringLiteral("AAPL,MSFT"));
    make();
    store->refresh(true);
    ASSERT_TRUE(settled());
    // A copy, so later refreshes can't change what the loop compares with. Its price is 105.
    const auto old = store->quotes().at("MSFT");
    // Real milliseconds, not virtual ones. The last two replies below end only through this limit.
    store->requestTimeoutMs = 300;
    // Five ways to fail: an error status, cut-off JSON, a null result, silence and a trickle. AAPL
    // still gets the fallback, so MSFT alone may be listed as failed.
    for (HttpReply reply : {HttpReply::withStatus(404, "{}"), HttpReply::json("{\"chart\":"),
                            HttpReply::json(R"({"chart":{"result":null}})"),
                            [] {
                                HttpReply r;
                                r.neverAnswers = true;
                                return r;
                            }(),
                            // A byte every 100 ms: never silent, never done in time.
                            HttpReply::drip(chart("MSFT", 77), 100)}) {
        server.route("GET", "/v8/finance/chart/MSFT", reply);
        store->refresh(true);
        ASSERT_TRUE(settled());
        EXPECT_EQ(store->failed(), (std::set<std::string>{"MSFT"}));
        EXPECT_EQ(store->quotes().at("MSFT"), old);
    }
    // One good reply clears the failure mark and replaces the kept quote, 105 becoming 99.
    server.route("GET", "/v8/finance/chart/MSFT", HttpReply::json(chart("MSFT", 99)));
    store->refresh(true);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(store->failed().empty());
    EXPECT_DOUBLE_EQ(store->quotes().at("MSFT").price, 99);
}

TEST_F(StocksStoreIntegration, OneRequestPerSymbolAndFullLists) {
    defaults->set(StocksStore::symbolsKey, QStringLiteral("A,B,C,D,E,F,G,H,I,J"));
    make();
    // The delay keeps all ten requests open while the second refresh runs. The replies all name A,
    // which doesn't matter to a test that counts requests.
    HttpReply late = HttpReply::json(chart("A", 1));
    late.delayMs = 300;
    server.setFallback([late](const HttpRequest&) { return late; });
    store->refresh(true);
    store->refresh(true); // every symbol is in flight: no second request
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.requests().size(), 10u);
    // Spaces separate too, but ten symbols fill the list, so none of the three gets in and J stays
    // last.
    store->add(QStringLiteral("X Y Z"));
    EXPECT_EQ(store->symbols().size(), 10u);
    EXPECT_EQ(store->symbols().back(), "J");
    const auto before = server.requests().size();
    // Separators alone name no symbol, so nothing is fetched.
    store->add(QStringLiteral(", ,"));
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(StocksStoreIntegration, SecondBatchAfterFailuresIsAnswered) {
    defaults->set(StocksStore::symbolsKey, QStringLiteral("AAPL,BTC-USD,NVDA,ZZZZ"));
    server.route("GET", "/v8/finance/chart/NVDA", HttpReply::withStatus(404, "{}"));
    server.route("GET", "/v8/finance/chart/ZZZZ", HttpReply::withStatus(404, "{}"));
    make();
    store->start();
    ASSERT_TRUE(settled());
    store->add(QStringLiteral("eurusd=x MSFT GOOG"));
    ASSERT_TRUE(settled());
    // Four requests at the start, then three for the new symbols and two more for NVDA and ZZZZ,
    // which have no quote to reuse. AAPL and BTC-USD are still fresh, and with the three new ones
    // they make the five quotes.
    EXPECT_EQ(server.requests().size(), 9u);
    EXPECT_EQ(store->quotes().size(), 5u);
}
