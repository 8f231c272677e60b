// The Stocks tool keeps its cards while only the quotes change, so a new
// price and a new change roll in; a change of the list builds new cards.
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/Stocks/StocksTool.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/StatusTour.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QByteArray chart(const char* symbol, double price, double previous) {
    return QStringLiteral(
               R"({"chart":{"result":[{"meta":{"currency":"USD","symbol":"%1","regularMarketPrice":%2,)"
               R"("chartPreviousClose":%3},"indicators":{"quote":[{"close":[%3,%2]}]}}]}})")
        .arg(QLatin1String(symbol))
        .arg(price, 0, 'f', 2)
        .arg(previous, 0, 'f', 2)
        .toUtf8();
}

} // namespace

class StocksMotion : public MotionFixture {};

TEST_F(StocksMotion, NewQuotesRollOnTheSameCards) {
    LocalHttpServer server;
    auto price = std::make_shared<std::atomic<int>>(18'512); // cents
    server.setFallback([price](const HttpRequest&) {
        return HttpReply::json(chart("AAPL", price->load() / 100.0, 180.00));
    });
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.set(StocksStore::baseUrlKey, server.baseUrl());
    defaults.set(StocksStore::symbolsKey, QStringLiteral("AAPL"));
    StocksStore store(defaults);
    StocksTool tool(store, Theme::accent(ToolID::stocks));
    tool.resize(640, 230);
    tool.show();
    ASSERT_TRUE(waitFor([&] { return store.quotes().count("AAPL") == 1; }));
    QApplication::processEvents();
    ASSERT_EQ(tool.cards().size(), 1u);
    StocksQuoteCard* card = tool.cards().front();
    // The first quote a card shows is simply there.
    EXPECT_FALSE(card->price().isRolling());
    const QString first = card->price().text();
    const QString firstPill = card->pill().text();
    EXPECT_EQ(firstPill, "2.84%");

    *price = 17'455;
    store.refresh(true);
    ASSERT_TRUE(waitFor([&] { return card->price().text() != first; }));
    ASSERT_EQ(tool.cards().size(), 1u);
    EXPECT_EQ(tool.cards().front(), card) << "the card stays";
    EXPECT_TRUE(card->price().isRolling());
    EXPECT_EQ(card->price().previous(), first);
    EXPECT_TRUE(card->pill().isRolling());
    EXPECT_EQ(card->pill().text(), "3.03%");
    frames_->run(0.06);
    tourShot(tool, "motion", "stocks-price-rolling");
    frames_->run(2);
    EXPECT_FALSE(card->price().isRolling());
    EXPECT_FALSE(driver().isTicking());

    // Editing changes what the cards show: they are built anew, with the
    // latest figures at rest.
    const QString latest = card->price().text();
    store.setEditing(true);
    QApplication::processEvents();
    ASSERT_EQ(tool.cards().size(), 1u);
    EXPECT_FALSE(tool.cards().front()->price().isRolling());
    EXPECT_EQ(tool.cards().front()->price().text(), latest);
}
