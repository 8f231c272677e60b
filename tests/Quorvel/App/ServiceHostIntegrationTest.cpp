// Every base-address setting of a service, set to https, to plain http on
// this computer, to plain http on another address, to a file address, and
// to a server on this computer that redirects elsewhere: which request is
// made. A listener at the address in question counts the connections that
// reach it (a TLS hello counts too).
#include "Quorvel/Features/Voice/VoiceSpeaker.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/CityLookup.h"
#include "Quorvel/Tools/NowPlaying/LyricsService.h"
#include "Quorvel/Tools/Revenue/GoogleAPI.h"
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "Quorvel/Tools/Revenue/SalesAPI.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/WaitFor.h"

#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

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

enum class Form {
    https,
    httpLoopback,
    httpElsewhere,
    file,
    // A base address on this computer that answers 302 to the listener.
    redirectToHttpElsewhere,
    redirectToHttpsElsewhere,
    redirectToLoopback, // the same computer, another port
};

const char* formName(Form form) {
    switch (form) {
    case Form::https:
        return "https";
    case Form::httpLoopback:
        return "http to loopback";
    case Form::httpElsewhere:
        return "http elsewhere";
    case Form::file:
        return "file";
    case Form::redirectToHttpElsewhere:
        return "302 to http elsewhere";
    case Form::redirectToHttpsElsewhere:
        return "302 to https elsewhere";
    case Form::redirectToLoopback:
        return "302 to another loopback port";
    }
    return "";
}

struct Service {
    const char* name;
    // Sends a key (a header) with its requests: it follows no redirect to
    // another scheme, host or port, however safe the new address.
    bool carriesKey;
    // Sets the base address, asks once, and returns when the service has
    // finished asking (or the listener saw a connection).
    std::function<void(UserDefaults&, const QString& base, ConnectionCounter&)> ask;
};

// Runs a revenue request to its end, whatever it ends with, and says so.
QCoro::Task<> revenueAsk(QCoro::Task<QByteArray> request, std::shared_ptr<bool> done) {
    try {
        (void)co_await std::move(request);
    } catch (const std::exception&) {
    }
    *done = true;
}

bool settledOr(ConnectionCounter& listener, const std::function<bool()>& done) {
    return waitFor([&] { return listener.connections > 0 || done(); }, 5000);
}

} // namespace

TEST(ServiceHostIntegration, BaseAddressesReachOnlyWhatTheRuleAllows) {
    auto clock = std::make_shared<VirtualClock>();
    Clock::install(clock);
    const std::vector<Service> services = {
        {"weather", false,
         [](UserDefaults& d, const QString& base, ConnectionCounter& l) {
             d.set(WeatherStore::baseUrlKey, base);
             d.set(WeatherStore::placeKey, QJsonObject{{"name", "Oslo"}, {"lat", 59.9}, {"lon", 10.7}});
             NoCitiesHere cities;
             WeatherStore store(d, cities);
             store.refresh(true);
             EXPECT_TRUE(settledOr(l, [&] { return !store.loading(); }));
         }},
        {"stocks", false,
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
        {"lyrics", false,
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
        {"stripe", true,
         [](UserDefaults& d, const QString& base, ConnectionCounter& l) {
             d.set(QStringLiteral("sales.stripe.host"), base);
             const QUrl host =
                 RevenueHttp::host(d, QStringLiteral("sales.stripe.host"), "https://api.stripe.com");
             // A base the rule refuses falls back to the public host, which
             // this test never asks.
             if (host.host() == QLatin1String("api.stripe.com")) return;
             auto done = std::make_shared<bool>(false);
             auto asking = revenueAsk(SalesAPI::get(RevenueHttp::address(host, "/v1/balance_transactions"),
                                                    QStringLiteral("sk_live_secret"), {}),
                                      done);
             EXPECT_TRUE(settledOr(l, [&] { return *done; }));
         }},
        {"google", true,
         [](UserDefaults& d, const QString& base, ConnectionCounter& l) {
             d.set(QStringLiteral("google.apis.host"), base);
             const QUrl host =
                 RevenueHttp::host(d, QStringLiteral("google.apis.host"), "https://www.googleapis.com");
             if (host.host() == QLatin1String("www.googleapis.com")) return;
             static GoogleAPI::TokenCache tokens;
             tokens.store(QStringLiteral("ya29.secret"), Clock::shared().now().adding(3600));
             auto done = std::make_shared<bool>(false);
             auto asking = revenueAsk(
                 GoogleAPI::authorizedGet(tokens, RevenueHttp::address(host, "/webmasters/v3/sites")), done);
             EXPECT_TRUE(settledOr(l, [&] { return *done; }));
         }},
    };

    QTemporaryDir dir;
    const auto elsewhere = otherAddress();
    const Form forms[] = {Form::https,
                          Form::httpLoopback,
                          Form::httpElsewhere,
                          Form::file,
                          Form::redirectToHttpElsewhere,
                          Form::redirectToHttpsElsewhere,
                          Form::redirectToLoopback};
    for (const Service& service : services) {
        for (Form form : forms) {
            SCOPED_TRACE(std::string(service.name) + ", " + formName(form));
            const bool toElsewhere = form == Form::httpElsewhere || form == Form::redirectToHttpElsewhere ||
                                     form == Form::redirectToHttpsElsewhere;
            if (toElsewhere && !elsewhere) {
                std::fprintf(stderr, "no address but loopback here: the %s row is not run\n", formName(form));
                continue;
            }
            ConnectionCounter listener;
            const QHostAddress at = toElsewhere ? *elsewhere : QHostAddress(QHostAddress::LocalHost);
            ASSERT_TRUE(listener.listen(at, 0));
            const QString hostPort = (at.protocol() == QAbstractSocket::IPv6Protocol
                                          ? QLatin1Char('[') + at.toString() + QLatin1Char(']')
                                          : at.toString()) +
                                     QLatin1Char(':') + QString::number(listener.serverPort());
            // The configured host for the redirect rows: it answers every
            // request by sending the client on to the listener.
            QuorvelTest::LocalHttpServer redirecting;
            QByteArray location;
            switch (form) {
            case Form::redirectToHttpElsewhere:
            case Form::redirectToLoopback:
                location = (QStringLiteral("http://") + hostPort + QStringLiteral("/taken")).toUtf8();
                break;
            case Form::redirectToHttpsElsewhere:
                location = (QStringLiteral("https://") + hostPort + QStringLiteral("/taken")).toUtf8();
                break;
            default:
                break;
            }
            redirecting.setFallback([location](const QuorvelTest::HttpRequest&) {
                QuorvelTest::HttpReply reply = QuorvelTest::HttpReply::withStatus(302);
                reply.headers.append({QByteArray("Location"), location});
                return reply;
            });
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
            case Form::redirectToHttpElsewhere:
            case Form::redirectToHttpsElsewhere:
            case Form::redirectToLoopback:
                base = redirecting.baseUrl();
                break;
            }
            UserDefaults defaults(
                dir.filePath(QStringLiteral("defaults-%1-%2.json").arg(service.name).arg(int(form))));
            service.ask(defaults, base, listener);
            // A redirect is followed only to an address the rule allows by
            // itself, and a key never goes to another host, not even over TLS.
            bool allowed = false;
            switch (form) {
            case Form::https:
            case Form::httpLoopback:
                allowed = true;
                break;
            case Form::redirectToHttpsElsewhere:
            case Form::redirectToLoopback:
                allowed = !service.carriesKey;
                break;
            default:
                break;
            }
            if (base == redirecting.baseUrl()) {
                EXPECT_FALSE(redirecting.requests().empty()) << "the configured host was never asked";
            }
            if (allowed) {
                EXPECT_GT(listener.connections, 0) << "no request reached " << hostPort.toStdString();
            } else {
                EXPECT_EQ(listener.connections, 0) << "a request reached " << hostPort.toStdString();
            }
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

    // A revenue server that takes the request and never answers: the
    // request still ends, within its time limit.
    ConnectionCounter silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    RevenueHttp::setTimeoutOverride(1000);
    auto ended = std::make_shared<bool>(false);
    auto asking = revenueAsk(
        SalesAPI::get(QUrl(QStringLiteral("http://127.0.0.1:%1/v1/balance").arg(silent.serverPort())),
                      QStringLiteral("sk_live_secret"), {}),
        ended);
    EXPECT_TRUE(waitFor([&] { return *ended; }, 5000)) << "a silent server held the request";
    RevenueHttp::setTimeoutOverride(0);
    Clock::install(nullptr);
}
