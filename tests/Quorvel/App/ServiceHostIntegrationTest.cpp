// Every base-address setting of a service, set to https, to plain http on
// this computer, to plain http on another address and to a file address:
// which request is made. A listener at the configured address counts the
// connections that reach it (a TLS hello counts too).
#include "Quorvel/Features/Voice/VoiceSpeaker.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/CityLookup.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "tests/support/WaitFor.h"

#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace Quorvel;
using QuorvelTest::waitFor;

namespace {

struct NoCitiesHere : CityLookup {
    std::vector<CityMatch> find(const QString&, int) override { return {}; }
};

// Takes connections and never answers: enough to see that one was made.
class ConnectionCounter : public QTcpServer {
public:
    int connections = 0;

protected:
    void incomingConnection(qintptr socket) override {
        ++connections;
        auto* s = new QTcpSocket(this);
        s->setSocketDescriptor(socket);
    }
};

// An address of this computer that is not loopback, where a request that
// broke the rule would arrive. None in a sandbox without a network.
std::optional<QHostAddress> otherAddress() {
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a;
    return std::nullopt;
}

enum class Form { https, httpLoopback, httpElsewhere, file };

struct Service {
    const char* name;
    // Sets the base address, asks once, and returns when the service has
    // finished asking (or the listener saw a connection).
    std::function<void(UserDefaults&, const QString& base, ConnectionCounter&)> ask;
};

bool settledOr(ConnectionCounter& listener, const std::function<bool()>& done) {
    return waitFor([&] { return listener.connections > 0 || done(); }, 5000);
}

} // namespace

TEST(ServiceHostIntegration, BaseAddressesReachOnlyWhatTheRuleAllows) {
    auto clock = std::make_shared<VirtualClock>();
    Clock::install(clock);
    const std::vector<Service> services = {
        {"weather",
         [](UserDefaults& d, const QString& base, ConnectionCounter& l) {
             d.set(WeatherStore::baseUrlKey, base);
             d.set(WeatherStore::placeKey, QJsonObject{{"name", "Oslo"}, {"lat", 59.9}, {"lon", 10.7}});
             NoCitiesHere cities;
             WeatherStore store(d, cities);
             store.refresh(true);
             EXPECT_TRUE(settledOr(l, [&] { return !store.loading(); }));
         }},
        {"stocks",
         [](UserDefaults& d, const QString& base, ConnectionCounter& l) {
             d.set(StocksStore::baseUrlKey, base);
             StocksStore store(d);
             store.refresh(true);
             EXPECT_TRUE(settledOr(l, [&] {
                 for (const auto& s : store.symbols())
                     if (store.inFlight(s)) return false;
                 return true;
             }));
         }},
        {"lyrics",
         [](UserDefaults& d, const QString& base, ConnectionCounter& l) {
             d.set(QString::fromLatin1(LyricsService::kBaseUrlKey), base);
             QNetworkAccessManager network;
             QuorvelKit::TrackInfo song;
             song.title = "Song";
             song.artist = "Artist";
             song.duration = 200;
             song.playing = true;
             LyricsService lyrics(d, network, [song] { return std::optional(song); });
             lyrics.update(song);
             EXPECT_TRUE(settledOr(l, [&] { return lyrics.state() != LyricsService::State::loading; }));
         }},
    };

    QTemporaryDir dir;
    const auto elsewhere = otherAddress();
    for (const Service& service : services) {
        for (Form form : {Form::https, Form::httpLoopback, Form::httpElsewhere, Form::file}) {
            SCOPED_TRACE(std::string(service.name) + " form " + std::to_string(int(form)));
            if (form == Form::httpElsewhere && !elsewhere) {
                std::fprintf(stderr, "no address but loopback here: the http-elsewhere row is not run\n");
                continue;
            }
            ConnectionCounter listener;
            const QHostAddress at =
                form == Form::httpElsewhere ? *elsewhere : QHostAddress(QHostAddress::LocalHost);
            ASSERT_TRUE(listener.listen(at, 0));
            const QString hostPort = (at.protocol() == QAbstractSocket::IPv6Protocol
                                          ? QLatin1Char('[') + at.toString() + QLatin1Char(']')
                                          : at.toString()) +
                                     QLatin1Char(':') + QString::number(listener.serverPort());
            QString base;
            switch (form) {
            case Form::https:
                base = QStringLiteral("https://") + hostPort;
                break;
            case Form::httpLoopback:
            case Form::httpElsewhere:
                base = QStringLiteral("http://") + hostPort;
                break;
            case Form::file:
                base = QUrl::fromLocalFile(dir.path()).toString();
                break;
            }
            UserDefaults defaults(dir.filePath(QStringLiteral("defaults-%1.json").arg(int(form))));
            service.ask(defaults, base, listener);
            const bool allowed = form == Form::https || form == Form::httpLoopback;
            if (allowed)
                EXPECT_GT(listener.connections, 0) << "no request reached " << base.toStdString();
            else
                EXPECT_EQ(listener.connections, 0) << "a request went to " << base.toStdString();
        }
    }

    // The revenue providers and the voice fall back to their public host
    // when the setting breaks the rule: the address they would ask.
    struct HostCase {
        const char* stored;
        bool kept;
    };
    const HostCase hosts[] = {{"https://api.example.com", true},
                              {"http://127.0.0.1:9", true},
                              {"http://localhost:9", true}, // resolved when asked, below
                              {"http://api.example.com", false},
                              {"http://10.1.2.3:80", false},
                              {"file:///tmp", false},
                              {"ftp://127.0.0.1", false}};
    for (const HostCase& c : hosts) {
        SCOPED_TRACE(c.stored);
        UserDefaults defaults(dir.filePath(QStringLiteral("hosts.json")));
        defaults.set(QStringLiteral("sales.stripe.host"), QString::fromUtf8(c.stored));
        defaults.set(QString::fromLatin1(VoiceSpeaker::kHostKey), QString::fromUtf8(c.stored));
        const QUrl revenue =
            RevenueHttp::host(defaults, QStringLiteral("sales.stripe.host"), "https://api.stripe.com");
        const QUrl voice = VoiceSpeaker::host(defaults);
        const QUrl stored(QString::fromUtf8(c.stored));
        EXPECT_EQ(revenue.host() == stored.host() && revenue.scheme() == stored.scheme(), c.kept);
        EXPECT_EQ(voice.host() == stored.host() && voice.scheme() == stored.scheme(), c.kept);
        if (!c.kept) {
            EXPECT_EQ(revenue.scheme(), QStringLiteral("https"));
            EXPECT_EQ(voice.scheme(), QStringLiteral("https"));
        }
    }

    // A revenue request to the name localhost goes to this computer by number.
    ConnectionCounter local;
    ASSERT_TRUE(local.listen(QHostAddress::LocalHost, 0));
    QNetworkRequest request(QUrl(QStringLiteral("http://localhost:%1/v1/charges").arg(local.serverPort())));
    auto pending = std::make_shared<QCoro::Task<HttpResult>>(RevenueHttp::send(request, "GET", {}, 2000, {}));
    EXPECT_TRUE(waitFor([&] { return local.connections > 0; }));
    EXPECT_GT(local.connections, 0);
    Clock::install(nullptr);
}
