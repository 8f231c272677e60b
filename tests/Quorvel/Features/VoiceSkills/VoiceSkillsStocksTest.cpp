// The stock answers against the real Stocks store, the chart service played
// by a local HTTP server that knows a few symbols and fails the rest.
#include "tests/Quorvel/Features/VoiceSkills/FigureStoresFixture.h"
#include "tests/support/LocalHttpServer.h"

#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "tests/Quorvel/Features/VoiceSkills/VoiceAnswerRows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <map>

using namespace Quorvel;
using namespace QuorvelKit;
using QuorvelTest::HttpReply;
using QuorvelTest::LocalHttpServer;
using VoiceSkillsTest::rowTexts;

namespace {

struct Price {
    double price;
    double previousClose;
};

// Each arg() call fills every place its marker stands in, so %2 sets both regularMarketPrice and
// the single close, and %3 sets both previous-close fields. The quote reads the same whichever of
// the paired fields is used.
QByteArray chart(const QString& symbol, Price p) {
    return QStringLiteral(
               R"({"chart":{"result":[{"meta":{"currency":"USD","symbol":"%1","regularMarketPrice":%2,)"
               R"("chartPreviousClose":%3,"previousClose":%3},"timestamp":[1718890200],)"
               R"("indicators":{"quote":[{"close":[%2]}]}}],"error":null}})")
        .arg(symbol)
        .arg(p.price)
        .arg(p.previousClose)
        .toUtf8();
}

// The chart service: the symbols it knows, 404 for every other.
struct ChartService {
    LocalHttpServer server;
    explicit ChartService(std::map<QString, Price> known) {
        // The handler keeps its own copy of the table, since requests come after the constructor's
        // argument is gone. A path without the prefix gives a null symbol, which is not in the
        // table and so gets the 404 too.
        server.setFallback([known](const QuorvelTest::HttpRequest& r) {
            const QString prefix = QStringLiteral("/v8/finance/chart/");
            const QString symbol = r.path.startsWith(prefix) ? r.path.mid(prefix.size()) : QString();
            const auto it = known.find(symbol);
            if (it == known.end()) return HttpReply::withStatus(404);
            return HttpReply::json(chart(symbol, it->second));
        });
    }
    int requestsFor(const QString& symbol) const {
        return server.countFor(QStringLiteral("/v8/finance/chart/") + symbol);
    }
};

// Members are built in the order declared, and that order matters: the set-up function given to
// stores reads the server's address, and skills takes its table from stores. Destruction runs the
// other way, so the server goes last.
struct StocksRig {
    ChartService service;
    VoiceFigureTest::FigureStores stores;
    // An empty full name and a UTC calendar keep the answers from depending on the user and time
    // zone of the machine that runs the tests.
    VoiceSkills skills{stores.table(), VoiceSkills::Environment{.fullName = [] { return QString(); },
                                                                .calendar = [] { return Calendar("UTC"); }}};

    // Without a base the store is pointed at the rig's own server; a given base sends its requests
    // to another address instead.
    StocksRig(std::map<QString, Price> known, const char* watchList,
              std::optional<QString> base = std::nullopt)
        : service(std::move(known)), stores([this, watchList, base](UserDefaults& d) {
              d.set(StocksStore::baseUrlKey, base.value_or(service.server.baseUrl()));
              d.set(StocksStore::symbolsKey, QString::fromUtf8(watchList));
          }) {}

    VoiceAnswer ask(std::optional<std::string> symbol) {
        std::optional<VoiceAnswer> out;
        // The lambda captures nothing: what it needs comes in as parameters, which the coroutine
        // frame keeps across the co_await. Captures would live in the lambda object instead.
        auto run = [](VoiceSkills& s, std::optional<std::string> sym,
                      std::optional<VoiceAnswer>& o) -> QCoro::Task<> {
            o = co_await s.answer(VoiceIntent::stock(std::move(sym)), QString());
        };
        run(skills, std::move(symbol), out);
        QElapsedTimer t;
        t.start();
        // The coroutine resumes only while events are processed, so the wait has to run the event
        // loop and not block. After 5 s a failure is recorded and a blank answer goes back, so the
        // caller never reads an empty optional.
        while (!out && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(out) << "no answer within 5 s";
        return out ? *out : VoiceAnswer(QString());
    }
};

// Day changes that follow from the pairs: AAPL +1%, MSFT -1%, NVDA +1%, AMZN -2%, TSLA and GOOGL
// unchanged. FAIL, NOPE and ZZZZ are absent, so the service answers them with 404.
const std::map<QString, Price> kMarket = {
    {"AAPL", {202, 200}}, {"MSFT", {396, 400}}, {"NVDA", {101, 100}},
    {"AMZN", {98, 100}},  {"TSLA", {250, 250}}, {"GOOGL", {150, 150}},
};

} // namespace

TEST(VoiceSkillsStocks, TheWatchListInOneAnswer) {
    struct Row {
        const char* name;
        const char* watchList;
        const char* text;
        std::optional<const char*> detail;
        std::vector<QString> rows;
        double seconds;
    };
    // In the seven-symbol case AAPL and NVDA are up, MSFT and AMZN down, and GOOGL is unchanged
    // like TSLA. Rows stop after the fifth place of the list. The biggest mover goes by size, not
    // sign: Amazon's 2% down beats 1% up. An unchanged price still gets the up arrow and +0.00%.
    const Row rows[] = {
        {"an empty list", "", "Your watchlist is empty.", "Add tickers in Stocks.", {}, 6},
        {"one symbol",
         "AAPL",
         "Your watchlist: 1 up, 0 down.",
         "Apple moved most, up 1.0%",
         {"arrow.up.right | AAPL | $202.00 | +1.00%"},
         8},
        // FAIL has no quote and no row, and no later symbol takes its place;
        // NVDA and GOOGL count in the figures but have no row; TSLA is
        // unchanged, counted neither up nor down.
        {"several, the third failing, seven in all",
         "AAPL,MSFT,FAIL,AMZN,TSLA,NVDA,GOOGL",
         "Your watchlist: 2 up, 2 down.",
         "Amazon moved most, down 2.0%",
         {"arrow.up.right | AAPL | $202.00 | +1.00%", "arrow.down.right | MSFT | $396.00 | \u22121.00%",
          "arrow.down.right | AMZN | $98.00 | \u22122.00%", "arrow.up.right | TSLA | $250.00 | +0.00%"},
         8},
        {"a tie keeps the earlier symbol",
         "NVDA,AAPL",
         "Your watchlist: 2 up, 0 down.",
         "Nvidia moved most, up 1.0%",
         {"arrow.up.right | NVDA | $101.00 | +1.00%", "arrow.up.right | AAPL | $202.00 | +1.00%"},
         8},
        {"every quote failing", "FAIL,NOPE", "Prices are still loading.", "Ask again in a moment.", {}, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StocksRig rig(kMarket, row.watchList);
        const VoiceAnswer a = rig.ask(std::nullopt);
        EXPECT_EQ(a.text, QString::fromUtf8(row.text)) << a.text.toStdString();
        EXPECT_EQ(a.detail,
                  row.detail ? std::optional<QString>(QString::fromUtf8(*row.detail)) : std::nullopt)
            << a.detail.value_or("-").toStdString();
        EXPECT_EQ(rowTexts(a), row.rows);
        // A card is expected exactly when there are rows, so the empty list and the all-failing
        // one have none.
        EXPECT_EQ(a.card.isNone(), row.rows.empty());
        EXPECT_EQ(a.tone, VoiceTone::neutral);
        EXPECT_EQ(a.seconds, row.seconds);
        EXPECT_EQ(a.tool, ToolID::stocks);
    }
}

TEST(VoiceSkillsStocks, OneSymbolOnOrOffTheList) {
    struct Row {
        const char* name;
        const char* asked;
        const char* text;
        std::optional<const char*> detail;
        std::optional<const char*> caption; // none: no card
        VoiceTone tone;
    };
    // Tone follows the price: good when up, neutral when down, warning when there is none. The
    // sentence gives one decimal and the caption two, both from the same change: MSFT at 396
    // against 400 is -4/400, so 1.0% and 1.00% down.
    const Row rows[] = {
        {"on the list, asked in lower case", "msft", "Microsoft is at $396.00, down 1.0% today.",
         std::nullopt, "MSFT \u00b7 \u22121.00% today", VoiceTone::neutral},
        {"on the list and rising", "AAPL", "Apple is at $202.00, up 1.0% today.", std::nullopt,
         "AAPL \u00b7 +1.00% today", VoiceTone::good},
        {"on the list but failing", "FAIL", "Couldn't get a price for FAIL.",
         "Check the ticker or the connection.", std::nullopt, VoiceTone::warning},
        {"off the list", "NVDA", "Nvidia is at $101.00, up 1.0% today.", "NVDA isn't on your watchlist",
         "NVDA \u00b7 +1.00% today", VoiceTone::good},
        {"off the list and unknown", "ZZZZ", "Couldn't get a price for ZZZZ.",
         "Check the ticker or the connection.", std::nullopt, VoiceTone::warning},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StocksRig rig(kMarket, "AAPL,MSFT,FAIL");
        const VoiceAnswer a = rig.ask(std::string(row.asked));
        EXPECT_EQ(a.text, QString::fromUtf8(row.text)) << a.text.toStdString();
        EXPECT_EQ(a.detail,
                  row.detail ? std::optional<QString>(QString::fromUtf8(*row.detail)) : std::nullopt);
        if (row.caption) {
            ASSERT_TRUE(a.card.statValue());
            EXPECT_EQ(a.card.statValue()->caption, QString::fromUtf8(*row.caption))
                << a.card.statValue()->caption.value_or("-").toStdString();
        } else {
            EXPECT_TRUE(a.card.isNone());
        }
        EXPECT_EQ(a.tone, row.tone);
    }

    // A symbol off the list is fetched once and then answered from memory.
    StocksRig rig(kMarket, "AAPL");
    // The service matches symbols by case and would answer nvda with 404, so a price here shows
    // that the ticker is put in upper case before it is fetched. The second question finds the
    // same entry under that spelling.
    EXPECT_EQ(rig.ask(std::string("nvda")).text, QStringLiteral("Nvidia is at $101.00, up 1.0% today."));
    EXPECT_EQ(rig.ask(std::string("NVDA")).text, QStringLiteral("Nvidia is at $101.00, up 1.0% today."));
    EXPECT_EQ(rig.service.requestsFor(QStringLiteral("NVDA")), 1);
}

// The chart service's address is the user's setting: a symbol off the list
// is asked only where the Stocks tool itself would ask, never over plain
// http to another computer.
TEST(VoiceSkillsStocks, AnOffListSymbolIsAskedOnlyWhereTheHostRuleAllows) {
    // The loop keeps the last IPv4 address that is not loopback. It belongs to this machine, but
    // as a network address it stands in for another computer, which a loopback address could not
    // do.
    std::optional<QHostAddress> elsewhere;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) elsewhere = a;
    if (!elsewhere) {
        std::fprintf(stderr, "no address but loopback here: the http-elsewhere case is not run\n");
        return;
    }
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(*elsewhere, 0));
    int connections = 0;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = listener.nextPendingConnection()) {
            ++connections;
            s->setParent(&listener);
        }
    });
    StocksRig rig(kMarket, "AAPL",
                  QStringLiteral("http://%1:%2").arg(elsewhere->toString()).arg(listener.serverPort()));
    const VoiceAnswer a = rig.ask(std::string("NVDA"));
    // This text alone proves little, since a request that was sent and failed could end in the
    // same words; the connection count below settles it.
    EXPECT_EQ(a.text, QStringLiteral("Couldn't get a price for Nvidia.")) << a.text.toStdString();
    // Gives a connection still waiting in the event queue the chance to be counted before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0) << "a request went over plain http to " << elsewhere->toString().toStdString();
}
