// Pictures of the Stocks tool and its Home card under each look: empty,
// loading, filled (rising, falling, not found), editing and a scrolling grid.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/Stocks/StocksTool.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/StatusTour.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;
using QuorvelTest::HttpRequest;
using QuorvelTest::waitFor;

class StocksTour : public MotionFixture {};

TEST_F(StocksTour, EveryLook) {
    LocalHttpServer server;
    server.route("GET", "/v8/finance/chart/AAPL",
                 HttpReply::fixture(QStringLiteral("stocks/aapl-chart.json")));
    // The symbol travels escaped (%3D); the server sees it as sent.
    const HttpReply euro = HttpReply::json(
        R"({"chart":{"result":[{"meta":{"currency":"EUR","symbol":"EURUSD=X","regularMarketPrice":0.98761,"chartPreviousClose":0.99}, "indicators":{"quote":[{"close":[0.991,0.989,0.9885,0.988,0.98761]}]}}]}})");
    // Symbols without a route get a 404 here, which is how NVDA, ZZZZ, MSFT and GOOG come to be
    // shown as not found.
    server.setFallback([euro](const HttpRequest& r) {
        return r.target.contains("EURUSD%3DX") ? euro : HttpReply::withStatus(404, "{}");
    });
    server.route(
        "GET", "/v8/finance/chart/BTC-USD",
        HttpReply::json(
            R"({"chart":{"result":[{"meta":{"currency":"USD","symbol":"BTC-USD","regularMarketPrice":63882.5,"chartPreviousClose":64500}, "indicators":{"quote":[{"close":[64500,64100,63900,64050,63882.5]}]}}]}})"));
    // The server is shared by all looks, while the defaults and stores are new for each, so no
    // quote carries over from one look to the next.
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        defaults.set(StocksStore::baseUrlKey, server.baseUrl());
        // Stored as an empty list on purpose: with the key missing, the store would fall back to
        // its default tickers.
        defaults.set(StocksStore::symbolsKey, QString());
        {
            // This scope ends before the list is changed below, and the widgets, declared after
            // their store, are destroyed before it.
            StocksStore empty(defaults);
            StocksTool tool(empty, Theme::accent(ToolID::stocks, look));
            tool.resize(640, 230);
            tool.show();
            QApplication::processEvents();
            frames_->run(1);
            tourShot(tool, "stocks", "empty");
            expectShows(tool, {"No tickers", "Add ticker"}, "empty");
            StocksCard card(empty);
            card.resize(180, 90);
            card.show();
            EXPECT_TRUE(drewSomething(tourShot(card, "stocks", "card-empty")));
        }
        // Set before the store is built, since the list is read then. Two of these symbols have
        // quotes to give and two are answered with 404.
        defaults.set(StocksStore::symbolsKey, QStringLiteral("AAPL,BTC-USD,NVDA,ZZZZ"));
        StocksStore store(defaults);
        // Raised before the tool is shown, so that a slow machine can't turn a late reply into a
        // failure. With AAPL failed, for instance, the wait below for two quotes and two failures
        // would never be met.
        store.requestTimeoutMs = 60'000;
        StocksTool tool(store, Theme::accent(ToolID::stocks, look));
        tool.resize(640, 230);
        tool.show();
        QApplication::processEvents();
        frames_->run(0.5);
        tourShot(tool, "stocks", "loading"); // no reply has been read yet
        expectShows(tool, {"AAPL", "BTC-USD", "NVDA", "ZZZZ"}, "loading");
        ASSERT_TRUE(waitFor([&] { return store.quotes().size() == 2 && store.failed().size() == 2; }));
        frames_->run(1);
        EXPECT_TRUE(drewSomething(tourShot(tool, "stocks", "filled")));
        // For BTC-USD, (63882.5 - 64500) / 64500 is -0.957%, shown as 0.96% behind a true minus
        // sign (U+2212), not a hyphen.
        expectShows(tool, {"AAPL\t$227.48, +1.23%", "BTC-USD\t$63,882.50, \u22120.96%"}, "filled");
        store.setEditing(true);
        frames_->run(1);
        tourShot(tool, "stocks", "editing");
        expectShows(tool, {"Add ticker, e.g. TSLA", "Done"}, "editing");
        store.setEditing(false);
        // Three more make seven tickers, enough to make the grid scroll.
        store.add(QStringLiteral("eurusd=x MSFT GOOG"));
        // Waits for the euro quote alone, as MSFT and GOOG never get one. The text after it is
        // built only if the wait fails: the targets requested so far, under earlier looks too,
        // then the state of each symbol.
        ASSERT_TRUE(waitFor([&] { return store.quotes().count("EURUSD=X") == 1; })) << [&] {
            std::string all;
            for (const auto& r : server.requests())
                all += r.target.toStdString() + " ";
            // A star marks a symbol still in flight, an exclamation mark one that failed.
            for (const auto& s : store.symbols())
                all += "[" + s + (store.inFlight(s) ? "*" : "") + (store.failed().count(s) ? "!" : "") + "]";
            return all;
        }();
        frames_->run(1);
        tourShot(tool, "stocks", "seven-scrolling");
        // (0.98761 - 0.99) / 0.99 is -0.241%, and the price below 1 shows four decimals. MSFT and
        // GOOG are checked by name only, having no price.
        expectShows(tool, {"EURUSD=X\t€0.9876, \u22120.24%", "MSFT", "GOOG"}, "seven-scrolling");
        StocksCard card(store);
        card.resize(180, 90);
        card.show();
        EXPECT_TRUE(drewSomething(tourShot(card, "stocks", "card")));
    }
}

// The heights fit a gap of 10 between rows: two rows in 200 give (200 - 10) / 2 = 95, and a single
// row takes the full 100.
TEST(StocksTool, GridSizing) {
    struct Case {
        int n;
        double h;
        // Expected columns, rows, card height and scrolling. Seven cards need three rows, yet keep
        // the 95 of a two-row grid and scroll. Four cards in 120 would get 55 each by even
        // division, but 84 is expected, without scrolling.
        StocksTool::Grid grid;
    } cases[] = {
        {4, 200, {2, 2, 95, false}},  {5, 200, {3, 2, 95, false}}, {7, 200, {3, 3, 95, true}},
        {2, 100, {2, 1, 100, false}}, {4, 120, {2, 2, 84, false}},
    };
    for (const auto& c : cases) {
        const auto g = StocksTool::grid(c.n, c.h);
        EXPECT_EQ(g.columns, c.grid.columns) << c.n;
        EXPECT_EQ(g.rows, c.grid.rows) << c.n;
        EXPECT_DOUBLE_EQ(g.cardHeight, c.grid.cardHeight) << c.n;
        EXPECT_EQ(g.scrolls, c.grid.scrolls) << c.n;
    }
}
