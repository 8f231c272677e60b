// The Stocks tool keeps its cards while only the quotes change, so a new
// price and a new change roll in; a change of the list builds new cards.
#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/Stocks/StocksTool.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/StatusTour.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

using namespace Quorvel;
using namespace QuorvelTest;
using QuorvelTest::waitFor;

namespace {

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
    // A screen reader (and the test hook) hears the symbol, price and the
    // change with its sign, which the pill shows only by its arrow.
    EXPECT_EQ(card->accessibleName(), "AAPL");
    EXPECT_EQ(card->accessibleDescription(), first + ", +2.84%");

    *price = 17'455;
    store.refresh(true);
    ASSERT_TRUE(waitFor([&] { return card->price().text() != first; }));
    ASSERT_EQ(tool.cards().size(), 1u);
    EXPECT_EQ(tool.cards().front(), card) << "the card stays";
    EXPECT_TRUE(card->price().isRolling());
    EXPECT_EQ(card->price().previous(), first);
    EXPECT_TRUE(card->pill().isRolling());
    EXPECT_EQ(card->pill().text(), "3.03%");
    EXPECT_EQ(card->accessibleDescription(), card->price().text() + QString::fromUtf8(", \u22123.03%"));
    frames_->run(0.06);
    tourShot(tool, "motion", "stocks-price-rolling");
    frames_->run(2);
    EXPECT_FALSE(card->price().isRolling());
    EXPECT_FALSE(driver().isTicking());

    // Editing changes what the cards show; the cards stay, their latest
    // figures at rest.
    const QString latest = card->price().text();
    // The pencil in the header, clicked as a user would.
    QWidget* edit = nullptr;
    for (QWidget* c : QuorvelTest::UserInput::controls(&tool))
        if (c->accessibleName() == "Edit tickers") edit = c;
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toolTip(), "Edit tickers");
    QuorvelTest::UserInput::click(edit);
    EXPECT_TRUE(store.editing());
    QApplication::processEvents();
    ASSERT_EQ(tool.cards().size(), 1u);
    EXPECT_FALSE(tool.cards().front()->price().isRolling());
    EXPECT_EQ(tool.cards().front()->price().text(), latest);
    EXPECT_EQ(tool.cards().front(), card);

    // Each card's remove button is a named control with a tooltip; Tab
    // reaches it and Space removes the ticker.
    QWidget* remove = nullptr;
    for (QWidget* c : QuorvelTest::UserInput::controls(&tool))
        if (c->accessibleName() == "Remove AAPL") remove = c;
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), "Remove AAPL");
    EXPECT_TRUE(QuorvelTest::UserInput::reachable(remove));
    tool.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    tool.setFocus();
    for (int i = 0; i < 8 && QApplication::focusWidget() != remove; ++i)
        QuorvelTest::UserInput::key(&tool, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), remove) << "Tab never reached Remove AAPL";
    QuorvelTest::UserInput::key(&tool, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return store.symbols().empty(); }));
}

namespace {

// Opacities of the cards in list order.
std::vector<double> opacities(const StocksTool& tool) {
    std::vector<double> out;
    for (const StocksQuoteCard* card : tool.cards())
        out.push_back(card->entrance() ? card->entrance()->opacity() : -1);
    return out;
}

} // namespace

TEST_F(StocksMotion, CardsComeInOneAfterAnotherOnceEachTimeTheToolShows) {
    LocalHttpServer server;
    server.setFallback([](const HttpRequest& request) {
        const QString symbol = request.path.section(QLatin1Char('/'), -1);
        return HttpReply::json(chart(symbol.toLatin1().constData(), 101.5, 100));
    });
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.set(StocksStore::baseUrlKey, server.baseUrl());
    defaults.set(StocksStore::symbolsKey, QStringLiteral("AAPL,MSFT,NVDA,TSLA"));
    StocksStore store(defaults);
    // The quotes are in before the tool shows, as when it is opened again.
    store.refresh(true);
    ASSERT_TRUE(waitFor([&] { return store.quotes().size() == 4; }));
    StocksTool tool(store, Theme::accent(ToolID::stocks));
    tool.resize(640, 230);
    QApplication::processEvents();
    ASSERT_EQ(tool.cards().size(), 4u);
    EXPECT_EQ(opacities(tool), (std::vector<double>{0, 0, 0, 0})) << "hidden until the tool shows";
    EXPECT_FALSE(driver().isTicking());

    tool.show();
    QApplication::processEvents();
    const std::vector<StocksQuoteCard*> first = tool.cards();
    // The shared entrance: card i waits i × 0.035 s, then rises 8 points
    // into place on the appear spring.
    frames_->run(0.05, 0.01);
    std::vector<double> at = opacities(tool);
    EXPECT_GT(at[0], at[1]);
    EXPECT_GT(at[1], 0);
    EXPECT_DOUBLE_EQ(at[2], 0) << "the third waits 0.07 s";
    EXPECT_DOUBLE_EQ(at[3], 0);
    EXPECT_GT(first[1]->entrance()->offsetY(), first[0]->entrance()->offsetY());
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        tourShot(tool, "motion", "stocks-mid-stagger");
    }

    // Editing mid-way keeps the cards and their entrances where they were.
    store.setEditing(true);
    QApplication::processEvents();
    EXPECT_EQ(tool.cards(), first);
    const std::vector<double> afterToggle = opacities(tool);
    EXPECT_EQ(afterToggle, at);
    frames_->run(0.08, 0.01);
    at = opacities(tool);
    EXPECT_GT(at[3], 0) << "the last card started on time";
    frames_->run(2);
    EXPECT_EQ(opacities(tool), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_FALSE(driver().isTicking()) << "settled entrances do not tick";

    // Toggling again, or a new grid shape, plays nothing.
    store.setEditing(false);
    tool.resize(640, 260);
    QApplication::processEvents();
    EXPECT_EQ(tool.cards(), first);
    EXPECT_EQ(opacities(tool), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_FALSE(driver().isTicking());

    // A new symbol comes in alone, at its place in the list.
    store.add(QStringLiteral("AMD"));
    QApplication::processEvents();
    ASSERT_EQ(tool.cards().size(), 5u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), tool.cards().begin()));
    EXPECT_DOUBLE_EQ(tool.cards()[4]->entrance()->opacity(), 0);
    EXPECT_DOUBLE_EQ(tool.cards()[4]->entrance()->delay(), 4 * 0.035);
    frames_->run(1);
    EXPECT_EQ(opacities(tool), (std::vector<double>{1, 1, 1, 1, 1}));

    // Off screen and back: the whole grid comes in again.
    tool.hide();
    tool.show();
    QApplication::processEvents();
    frames_->run(0.05, 0.01);
    at = opacities(tool);
    EXPECT_GT(at[0], 0);
    EXPECT_LT(at[0], 1);
    EXPECT_DOUBLE_EQ(at[4], 0);
    frames_->run(2);
    EXPECT_FALSE(driver().isTicking());
}
