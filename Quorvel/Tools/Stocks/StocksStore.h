#pragma once
// The watch list of up to ten tickers and the last good quote of each,
// refreshed every 5 minutes only while a view that shows quotes is on
// screen.
#ifndef Q_MOC_RUN
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Stocks/StockQuote.h"
#endif
#include "Quorvel/Foundation/Clock.h"

#include <QObject>
#include <QUrl>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quorvel {

class SerialQueue;
class UserDefaults;

class StocksStore : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxSymbols = 10;
    static constexpr double kReuseSeconds = 300;
    static constexpr double kRefreshInterval = 300;
    static constexpr int kTimeoutMs = 60'000;
    inline static const QString symbolsKey = QStringLiteral("stocks.symbols");
    inline static const QString baseUrlKey = QStringLiteral("stocks.baseURL");
    inline static const QString defaultBaseUrl = QStringLiteral("https://query1.finance.yahoo.com");
    inline static const QByteArray userAgent = "Mozilla/5.0 (X11; Linux x86_64)";
    inline static const char* const defaultSymbols = "AAPL,MSFT,NVDA,BTC-USD";

    explicit StocksStore(UserDefaults& defaults, QObject* parent = nullptr);
    ~StocksStore() override;

    const std::vector<std::string>& symbols() const { return symbols_; }
    const std::map<std::string, QuorvelKit::StockQuote>& quotes() const { return quotes_; }
    const std::set<std::string>& failed() const { return failed_; }
    bool editing() const { return editing_; }
    bool running() const { return timer_ != nullptr; }
    bool inFlight(const std::string& symbol) const { return inFlight_.count(symbol) > 0; }

    void setEditing(bool editing);
    // A view that shows quotes came on screen (the tool, a Home card, an
    // answer's card): counts it, refreshes and keeps a 5-minute refresh
    // running. stop() is its matching leave; the refresh stops only when
    // the last view has gone.
    void start();
    void stop();
    int viewers() const { return viewers_; }
    void refresh(bool force);
    void add(const QString& text);
    void remove(const std::string& symbol);

    // The request time-out; tests shorten it.
    int requestTimeoutMs = kTimeoutMs;

Q_SIGNALS:
    void changed();

private:
    void save(std::vector<std::string> list);
    void fetch(const std::string& symbol, bool force);
    void fetchChart(const std::string& symbol, const QUrl& url);
    void finish(const std::string& symbol, std::optional<QuorvelKit::StockQuote> quote);

    UserDefaults& defaults_;
    std::unique_ptr<SerialQueue> queue_;
    std::vector<std::string> symbols_;
    std::map<std::string, QuorvelKit::StockQuote> quotes_;
    std::set<std::string> failed_;
    bool editing_ = false;
    std::map<std::string, QuorvelKit::Date> fetched_;
    std::set<std::string> inFlight_;
    WorkHandle timer_;
    int viewers_ = 0;
};

} // namespace Quorvel
