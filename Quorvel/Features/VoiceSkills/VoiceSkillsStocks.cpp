/*
 * Answers for one symbol or for the whole watch list. Symbols on the list come from the shared
 * StocksStore, which is asked to refresh and then given a short time to settle; other symbols come
 * from the quote cache or from a single chart request. Both routes for one symbol end in the same
 * function that words the answer, and an absent quote stands for every kind of failure there. When
 * the wait runs out, the answer is made from whatever the store holds by then.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/ServiceHost.h"
#include "Quorvel/Foundation/WebGet.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"

#include "QuorvelKit/Stocks/StockQuote.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <cmath>

// A quote, or the whole watch list, from the Stocks tool's store; symbols
// off the watch list are fetched here and kept for five minutes.

namespace Quorvel {

using QuorvelKit::StockQuote;
using QuorvelKit::ToolID;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

// In seconds, and shorter than the fetch timeout of 5000 ms below, so an answer does not wait for
// a slow request to give up.
constexpr double kQuoteWait = 1.5;
constexpr double kCacheSeconds = 300;
constexpr int kFetchTimeoutMs = 5000;
constexpr qint64 kMaxReply = 2 * 1024 * 1024;
// Limits the rows of the card only; the up and down counts cover every loaded quote.
constexpr std::size_t kSymbolRows = 5;

// Compares exactly, so the symbol must be spelled as in the list; stock() upper-cases it before
// calling.
bool onWatchList(const StocksStore& store, const std::string& symbol) {
    const auto& list = store.symbols();
    return std::find(list.begin(), list.end(), symbol) != list.end();
}

QString priceText(const StockQuote& q) {
    return qs(StockQuote::priceText(q.price, q.currency));
}

// Words the answer for a listed, a cached and a fetched quote alike. Without a quote it cannot
// tell a wrong ticker from a failed or late request, so the hint names both.
VoiceAnswer quoteAnswer(const StocksStore& store, const std::string& sym,
                        const std::optional<StockQuote>& quote) {
    const QString name = qs(Math::companyName(sym));
    if (!quote)
        return VoiceSkills::toolAnswer(ToolID::stocks,
                                       QStringLiteral("Couldn't get a price for ") + name + QLatin1Char('.'),
                                       QStringLiteral("Check the ticker or the connection."),
                                       VoiceCardContent::none(), VoiceTone::warning, 6);
    const double frac = quote->changeFraction();
    const QString price = priceText(*quote);
    // The note appears only for symbols off the list, which tells the user why the tool itself
    // does not show them.
    const std::optional<QString> detail =
        onWatchList(store, sym)
            ? std::nullopt
            : std::optional<QString>(qs(sym) + QStringLiteral(" isn't on your watchlist"));
    // A falling price is not bad news for the answer's tone.
    return VoiceSkills::toolAnswer(ToolID::stocks,
                                   name + QStringLiteral(" is at ") + price + QStringLiteral(", ") +
                                       qs(Math::moveWords(frac)) + QStringLiteral(" today."),
                                   detail,
                                   VoiceCardContent::stat(price, qs(sym) + QStringLiteral(" \u00b7 ") +
                                                                     qs(StockQuote::changeText(frac)) +
                                                                     QStringLiteral(" today")),
                                   quote->change() >= 0 ? VoiceTone::good : VoiceTone::neutral, 8);
}

// One chart request of the public chart service the Stocks tool reads.
QCoro::Task<std::optional<StockQuote>> fetchChart(QString base, std::string symbol) {
    // All trailing slashes go, so a base address set with or without them leads to the same
    // request.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The path escapes everything but unreserved characters, so no symbol
    // can leave the chart path.
    // The same host rule as the Stocks tool's: https, or http only to this
    // computer (the name localhost resolved first).
    const std::optional<QUrl> url =
        co_await ServiceHost::resolved(QUrl(base + qs(StockQuote::chartPath(symbol)), QUrl::StrictMode));
    // No address came back from the host rule, so nothing is sent.
    if (!url) co_return std::nullopt;
    // Bridges the callback of the request to co_await. The callback shares ownership of the slot,
    // and a reply that arrives before the co_await is kept there and picked up without suspending.
    CallbackResult<WebReply> pending;
    WebGet::get({*url, StocksStore::userAgent, kFetchTimeoutMs, kMaxReply}, QCoreApplication::instance(),
                pending.deliver());
    const WebReply reply = co_await pending;
    // Any status but 200 counts as no quote, even if the body could be read.
    if (reply.status != 200) co_return std::nullopt;
    co_return StockQuote::parse(std::string_view(reply.body.constData(), std::size_t(reply.body.size())));
}

} // namespace

QCoro::Task<VoiceAnswer> VoiceSkills::stock(std::optional<std::string> symbol) {
    StocksStore& store = stores().stocks();
    if (symbol) {
        // The upper-cased form is used for the list, the cache key and the request alike, so "abc"
        // and "ABC" share one cache entry.
        const std::string sym = QString::fromStdString(*symbol).toUpper().toStdString();
        if (onWatchList(store, sym)) {
            store.refresh(false);
            // A named local, not a temporary of the co_await: the compiler
            // destroys such temporaries twice when they own memory.
            const auto settled = [&store, sym](bool) {
                // A recorded failure settles the wait as well as a quote does; otherwise a bad
                // symbol would use up the whole limit. Other symbols of the list are not waited
                // for.
                return store.quotes().count(sym) || store.failed().count(sym);
            };
            // The value handed to the check is a constant, since the check reads the store itself.
            // The outcome is ignored: the lookup below finds a quote or it does not.
            co_await VoiceWait::until(
                &store, &StocksStore::changed, [] { return true; }, kQuoteWait, settled);
            const auto it = store.quotes().find(sym);
            co_return quoteAnswer(store, sym,
                                  it == store.quotes().end() ? std::nullopt : std::optional(it->second));
        }
        const QuorvelKit::Date now = Clock::shared().now();
        // The end check comes first, as the iterator may only be read after it. A quote 299
        // seconds old is reused, one of 300 is fetched again.
        if (const auto it = quoteCache.find(sym);
            it != quoteCache.end() && now.secondsSince(it->second.at) < kCacheSeconds)
            co_return quoteAnswer(store, sym, it->second.quote);
        // Only ticker-shaped text goes out as a request.
        std::optional<StockQuote> quote;
        if (StockQuote::isTicker(sym)) {
            // Base and symbol are captured by value and passed on by value, so the fetch keeps its
            // own copies in its coroutine frame.
            std::function<QCoro::Task<std::optional<StockQuote>>()> operation =
                [base = stores().stocksBaseUrl(), sym] { return fetchChart(base, sym); };
            const auto fetched = co_await VoiceWait::result<std::optional<StockQuote>>(kQuoteWait, operation);
            // Two layers can be empty: the outer one when the wait ended without a result, the
            // inner one when the fetch gave no quote. Only a real quote is cached, so a failure is
            // tried again at the next question.
            if (fetched && *fetched) {
                quote = **fetched;
                // Stamped with a new clock reading, so the age counts from the arrival and not
                // from before the wait.
                quoteCache[sym] = CachedQuote{*quote, Clock::shared().now()};
            }
        }
        co_return quoteAnswer(store, sym, quote);
    }

    // Answered before the wait, because an empty list would otherwise end in the "still loading"
    // answer below.
    if (store.symbols().empty())
        co_return VoiceSkills::toolAnswer(ToolID::stocks, QStringLiteral("Your watchlist is empty."),
                                          QStringLiteral("Add tickers in Stocks."), VoiceCardContent::none(),
                                          VoiceTone::neutral, 6);
    store.refresh(false);
    co_await VoiceWait::until(
        &store, &StocksStore::changed, [] { return true; }, kQuoteWait,
        [&store](bool) {
            // Each symbol needs a quote or a recorded failure; the first one with neither keeps
            // the wait going.
            for (const auto& s : store.symbols())
                if (!store.quotes().count(s) && !store.failed().count(s)) return false;
            return true;
        });

    const auto symbols = store.symbols();
    std::vector<StockQuote> loaded;
    for (const auto& s : symbols)
        if (const auto it = store.quotes().find(s); it != store.quotes().end()) loaded.push_back(it->second);
    // Past this point there is at least one quote, which the mover below relies on.
    if (loaded.empty())
        co_return VoiceSkills::toolAnswer(ToolID::stocks, QStringLiteral("Prices are still loading."),
                                          QStringLiteral("Ask again in a moment."), VoiceCardContent::none(),
                                          VoiceTone::neutral, 6);
    // A price equal to the previous close counts as neither: three risers, one faller and one
    // unchanged give "3 up, 1 down".
    int up = 0, down = 0;
    // Points into loaded, which must not change while this is in use. The size of the move
    // decides, not its direction, so a fall of 3% beats a rise of 2%.
    const StockQuote* mover = nullptr;
    for (const auto& q : loaded) {
        if (q.price > q.previousClose) ++up;
        if (q.price < q.previousClose) ++down;
        // Strictly greater: on a tie the earlier symbol stays the mover.
        if (!mover || std::abs(q.changeFraction()) > std::abs(mover->changeFraction())) mover = &q;
    }
    const QString moverName = qs(Math::companyName(mover->symbol.empty() ? std::string("?") : mover->symbol));
    std::vector<VoiceRow> rows;
    // Takes the first five places of the list, not the first five quotes: if the second symbol has
    // none, the card shows four rows.
    for (std::size_t i = 0; i < symbols.size() && i < kSymbolRows; ++i) {
        const auto it = store.quotes().find(symbols[i]);
        if (it == store.quotes().end()) continue;
        const StockQuote& q = it->second;
        rows.emplace_back(
            q.change() >= 0 ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right"),
            qs(symbols[i]), priceText(q), qs(StockQuote::changeText(q.changeFraction())), ToolID::stocks);
    }
    co_return VoiceSkills::toolAnswer(
        ToolID::stocks,
        QStringLiteral("Your watchlist: ") + QString::number(up) + QStringLiteral(" up, ") +
            QString::number(down) + QStringLiteral(" down."),
        moverName + QStringLiteral(" moved most, ") + qs(Math::moveWords(mover->changeFraction())),
        VoiceCardContent::rows(std::move(rows)), VoiceTone::neutral, 8);
}

} // namespace Quorvel
