/*
 * Keeps the user's stock symbols in user defaults and fetches a quote for each. A fetch runs from
 * the URL check through host resolving and download to parsing on a serial queue, and ends in
 * finish(), which records the outcome and emits changed(). A symbol stays in inFlight_ until
 * finish(), so each path after that insert must end there, or the symbol is never fetched again.
 * Viewers pair start() with stop() and share one timer.
 */
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Foundation/SerialQueue.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Foundation/ServiceHost.h"
#include "Quorvel/Foundation/WebGet.h"

#include <QUrl>

namespace Quorvel {

using QuorvelKit::StockQuote;

StocksStore::StocksStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), queue_(std::make_unique<SerialQueue>("app.quorvel.stocks")) {
    const QString stored = defaults_.stringValue(symbolsKey).value_or(QString::fromLatin1(defaultSymbols));
    symbols_ = StockQuote::symbols(stored.toStdString(), kMaxSymbols);
}

StocksStore::~StocksStore() {
    if (timer_) timer_->cancel();
}

void StocksStore::setEditing(bool editing) {
    if (editing_ == editing) return;
    editing_ = editing;
    Q_EMIT changed();
}

void StocksStore::start() {
    ++viewers_;
    // A new viewer accepts quotes still fresh enough to reuse; the timer's rounds force a fetch.
    refresh(false);
    if (timer_) return;
    timer_ = MainQueue::every(kRefreshInterval, [this] { refresh(true); });
}

void StocksStore::stop() {
    if (viewers_ > 0) --viewers_;
    // Another view still on screen keeps the refresh it needs.
    if (viewers_ > 0) return;
    if (timer_) timer_->cancel();
    timer_.reset();
}

void StocksStore::refresh(bool force) {
    const auto list = symbols_; // a finishing fetch may not change it, but stay safe
    for (const auto& symbol : list)
        fetch(symbol, force);
}

void StocksStore::add(const QString& text) {
    const auto typed = StockQuote::symbols(text.toStdString(), kMaxSymbols);
    if (typed.empty()) return;
    std::string joined;
    // The old symbols go first, and the joined text passes through the same parser and limit as
    // stored text.
    for (const auto& s : symbols_)
        joined += s + ",";
    for (const auto& s : typed)
        joined += s + ",";
    save(StockQuote::symbols(joined, kMaxSymbols));
    refresh(false);
}

// Leaves the quote and its fetch time in place, so a symbol added back within kReuseSeconds shows
// its old quote without a request.
void StocksStore::remove(const std::string& symbol) {
    std::vector<std::string> list;
    for (const auto& s : symbols_)
        if (s != symbol) list.push_back(s);
    save(std::move(list));
}

void StocksStore::save(std::vector<std::string> list) {
    symbols_ = std::move(list);
    std::string joined;
    for (std::size_t i = 0; i < symbols_.size(); ++i)
        joined += (i ? "," : "") + symbols_[i];
    defaults_.set(symbolsKey, QString::fromStdString(joined));
    Q_EMIT changed();
}

void StocksStore::fetch(const std::string& symbol, bool force) {
    // Only a success sets the fetch time, so a symbol that has never succeeded is tried again at
    // each refresh.
    if (!force) {
        const auto it = fetched_.find(symbol);
        if (it != fetched_.end() && Clock::shared().now().secondsSince(it->second) < kReuseSeconds) return;
    }
    QString base = defaults_.stringValue(baseUrlKey).value_or(defaultBaseUrl);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Only ticker-shaped symbols ever reach the list, and the path escapes
    // everything but unreserved characters, so no symbol can leave the
    // chart path.
    const QUrl url(base + QString::fromStdString(StockQuote::chartPath(symbol)), QUrl::StrictMode);
    // Settles the symbol before it enters inFlight_, so finish() is not needed here.
    if (!StockQuote::isTicker(symbol) || ServiceHost::classify(url) == ServiceHost::Reach::refused) {
        failed_.insert(symbol);
        Q_EMIT changed();
        return;
    }
    // Even a forced refresh starts no second request for a symbol still under way.
    if (!inFlight_.insert(symbol).second) return;
    ServiceHost::resolve(url, this, [this, symbol](std::optional<QUrl> target) {
        if (!target) {
            finish(symbol, std::nullopt);
            return;
        }
        fetchChart(symbol, *target);
    });
}

void StocksStore::fetchChart(const std::string& symbol, const QUrl& url) {
    WebGet::get({url, userAgent, requestTimeoutMs, 2 * 1024 * 1024}, this, [this, symbol](WebReply reply) {
        if (!reply.ok()) {
            finish(symbol, std::nullopt);
            return;
        }
        queue_->async(
            [body = std::move(reply.body)] {
                return StockQuote::parse(std::string_view(body.constData(), std::size_t(body.size())));
            },
            this, [this, symbol](std::optional<StockQuote> quote) { finish(symbol, std::move(quote)); });
    });
}

// A failure keeps the earlier quote and its time and only marks the symbol as failed; the next
// success clears the mark.
void StocksStore::finish(const std::string& symbol, std::optional<StockQuote> quote) {
    inFlight_.erase(symbol);
    if (quote) {
        quotes_[symbol] = std::move(*quote);
        fetched_[symbol] = Clock::shared().now();
        failed_.erase(symbol);
    } else {
        failed_.insert(symbol);
    }
    Q_EMIT changed();
}

} // namespace Quorvel
