// The Stocks tool keeps its cards while only the quotes change, so a new
// price and a new change roll in; a change of the list builds new cards.
#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Design/Widgets/Spinner.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/Stocks/StocksTool.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/RepaintReplay.h"
#include "tests/support/StatusTour.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <set>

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
    // Its quote comes in (while it loads, its spinner turns).
    ASSERT_TRUE(waitFor([&] { return store.quotes().count("AMD") == 1; }));
    frames_->run(1);
    EXPECT_EQ(opacities(tool), (std::vector<double>{1, 1, 1, 1, 1}));

    // Off screen, however long, nothing moves; back on screen the whole
    // grid comes in again.
    tool.hide();
    EXPECT_FALSE(driver().isTicking());
    frames_->run(2);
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

namespace {

StocksQuoteCard* cardFor(const StocksTool& tool, const std::string& symbol) {
    for (StocksQuoteCard* card : tool.cards())
        if (card->symbol() == symbol) return card;
    return nullptr;
}

// The design system's spinner on the card (a class without its own meta
// object, so findChild would take any widget for it).
const Spinner* spinnerOf(const StocksQuoteCard* card) {
    if (card)
        for (const QObject* child : card->children())
            if (const auto* spinner = dynamic_cast<const Spinner*>(child)) return spinner;
    return nullptr;
}

} // namespace

// A quote still coming shows a turning spinner beside "Loading…". It turns
// only while its card is on screen and still loading: a quote or a failure
// takes it away, and off screen nothing ticks. Inside a card that is coming
// in, its turns redraw only its own square of the card's picture.
TEST_F(StocksMotion, ALoadingQuoteTurnsASpinnerOnlyWhileItLoadsOnScreen) {
    LocalHttpServer server;
    server.setFallback([](const HttpRequest& request) {
        const QString symbol = request.path.section(QLatin1Char('/'), -1);
        if (symbol == QLatin1String("ZZZZ")) return HttpReply::withStatus(404, "{}");
        HttpReply held;
        held.neverAnswers = true;
        if (symbol == QLatin1String("MSFT")) return held;
        return HttpReply::json(chart(symbol.toLatin1().constData(), 101.5, 100));
    });
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.set(StocksStore::baseUrlKey, server.baseUrl());
    defaults.set(StocksStore::symbolsKey, QStringLiteral("AAPL,MSFT,ZZZZ"));
    StocksStore store(defaults);
    store.requestTimeoutMs = 60'000;
    QWidget window;
    RepaintReplay::blackBackground(&window);
    window.resize(640, 230);
    auto* tool = new StocksTool(store, Theme::accent(ToolID::stocks), &window);
    tool->setGeometry(window.rect());
    window.show();
    // Nothing has answered yet: every card is loading, and turning.
    for (const char* symbol : {"AAPL", "MSFT", "ZZZZ"}) {
        SCOPED_TRACE(symbol);
        const StocksQuoteCard* card = cardFor(*tool, symbol);
        ASSERT_NE(card, nullptr);
        ASSERT_NE(spinnerOf(card), nullptr);
        EXPECT_TRUE(spinnerOf(card)->isVisible());
        EXPECT_TRUE(spinnerOf(card)->isSpinning());
        EXPECT_EQ(card->accessibleDescription(), "Loading");
    }
    // The spinner stands left of the text, in the middle of the room below
    // the symbol.
    const StocksQuoteCard* msft = cardFor(*tool, "MSFT");
    const QRect spun = spinnerOf(msft)->geometry();
    EXPECT_LT(spun.right(), msft->width() / 2);
    EXPECT_GT(spun.top(), 12 + 22);
    EXPECT_LT(spun.bottom(), msft->height() - 12);

    ASSERT_TRUE(waitFor([&] { return store.quotes().count("AAPL") == 1 && store.failed().count("ZZZZ") == 1; }));
    QApplication::processEvents();
    for (const char* symbol : {"AAPL", "ZZZZ"}) {
        SCOPED_TRACE(symbol);
        EXPECT_FALSE(spinnerOf(cardFor(*tool, symbol))->isVisible());
        EXPECT_FALSE(spinnerOf(cardFor(*tool, symbol))->isSpinning());
    }
    msft = cardFor(*tool, "MSFT");
    ASSERT_TRUE(spinnerOf(msft)->isSpinning());
    const double before = spinnerOf(msft)->angle();
    frames_->run(0.25);
    EXPECT_NE(spinnerOf(msft)->angle(), before);

    store.remove("ZZZZ");
    QApplication::processEvents();
    ASSERT_EQ(cardFor(*tool, "MSFT"), msft);
    frames_->run(2); // every entrance settled
    tool->hide();
    EXPECT_FALSE(spinnerOf(msft)->isSpinning());
    EXPECT_FALSE(driver().isTicking()) << "off screen, a loading card costs nothing";

    // Back on screen the cards come in again with the spinner turning
    // inside; the kept picture always equals a fresh one.
    tool->show();
    QApplication::processEvents();
    ASSERT_TRUE(spinnerOf(msft)->isSpinning());
    auto* picture = GrabbedTransition::find(msft);
    ASSERT_NE(picture, nullptr);
    RepaintReplay screen(&window);
    const int grabs = picture->grabs();
    std::set<double> angles;
    for (int frame = 0; frame < 60 && (frame < 3 || picture->isMoving()); ++frame) {
        frames_->advance(1.0 / 60);
        angles.insert(spinnerOf(msft)->angle());
        screen.step();
        ASSERT_EQ(screen.staleness(), 0) << "frame " << frame;
    }
    EXPECT_GE(angles.size(), 5u);
    EXPECT_LE(picture->grabs() - grabs, 2) << "the spinner's turns redraw only its square";
    EXPECT_GE(picture->partRedraws(), 3);
    EXPECT_TRUE(spinnerOf(msft)->isSpinning()) << "still loading, still turning";
}
