// The revenue service's secrets in the real Secret Service of the session
// harness, and the Google connection end to end: the consent address, the
// redirect handed over by a second `quorvel <url>` start, the code
// exchange against a local server, the refresh token in the keyring, the
// access token's refresh and expiry, the visitor reads and disconnecting.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UrlIntake.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/AppInstance.h"
#include "Quorvel/Platform/Keyring.h"
#include "Quorvel/Tools/Revenue/GoogleAPI.h"
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"
#include "Quorvel/Tools/Revenue/SalesDetailStore.h"
#include "Quorvel/Tools/Revenue/SalesKeys.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "Quorvel/Tools/Revenue/VisitorsModel.h"
#include "QuorvelKit/Revenue/Analytics.h"
#include "tests/Quorvel/Tools/Revenue/RevenueTestSupport.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/SessionKeyring.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelKit;
using QuorvelTest::HttpReply;
using QuorvelTest::HttpRequest;
using QuorvelTest::keyringAvailable;
using QuorvelTest::LocalHttpServer;

namespace {

// What `secret-tool` finds for the attributes: its label and secret lines.
QString secretTool(const QStringList& args) {
    QProcess p;
    p.start("secret-tool", args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

QString formValue(const QByteArray& body, const QString& key) {
    for (const QByteArray& pair : body.split('&')) {
        const int eq = pair.indexOf('=');
        if (QString::fromUtf8(pair.left(eq)) == key) return QUrl::fromPercentEncoding(pair.mid(eq + 1));
    }
    return {};
}

// The requests whose head carries more than their own header lines: a raw
// line holding a CR or LF, or a header the client never set.
std::vector<std::string> smuggled(const LocalHttpServer& server) {
    std::vector<std::string> found;
    for (const HttpRequest& request : server.requests()) {
        for (const QByteArray& line : request.rawLines)
            if (line.contains('\r') || line.contains('\n'))
                found.push_back(request.path.toStdString() + ": line " +
                                line.toPercentEncoding(" :/_").toStdString());
        if (!request.header("x-injected").isEmpty())
            found.push_back(request.path.toStdString() + ": X-Injected header");
    }
    return found;
}

} // namespace

TEST(RevenueKeyringIntegration, ProviderKeysLiveInTheSecretService) {
    QUORVEL_NEEDS(keyringAvailable(), "keyring");
    Keyring::install(nullptr);
    SalesKeys::remove(SalesProvider::stripe);
    SalesKeys::remove(SalesProvider::dodo);
    EXPECT_TRUE(SalesKeys::connectedProviders().empty());

    ASSERT_TRUE(SalesKeys::save("  sk_live_one\n", SalesProvider::dodo));
    EXPECT_EQ(SalesKeys::read(SalesProvider::dodo), std::optional<QString>("sk_live_one"));
    EXPECT_EQ(SalesKeys::connectedProviders(), std::vector{SalesProvider::dodo});
    ASSERT_TRUE(SalesKeys::save("sk_live_two", SalesProvider::dodo));
    const QString found = secretTool({"search", "--all", "service", "app.quorvel.sales", "account", "dodo"});
    EXPECT_EQ(found.count("label = "), 1) << found.toStdString(); // updated, not added again
    EXPECT_TRUE(found.contains("label = Quorvel Dodo Payments key"));
    EXPECT_EQ(secretTool({"lookup", "service", "app.quorvel.sales", "account", "dodo"}), "sk_live_two");

    ASSERT_TRUE(SalesKeys::save("rk_stripe", SalesProvider::stripe));
    EXPECT_EQ(SalesKeys::connectedProviders(), (std::vector{SalesProvider::stripe, SalesProvider::dodo}));
    ASSERT_TRUE(SalesKeys::save(" \n ", SalesProvider::stripe)); // stored empty: not connected
    EXPECT_FALSE(SalesKeys::read(SalesProvider::stripe));
    EXPECT_EQ(SalesKeys::connectedProviders(), std::vector{SalesProvider::dodo});

    SalesKeys::remove(SalesProvider::dodo);
    SalesKeys::remove(SalesProvider::dodo); // not stored: no error
    SalesKeys::remove(SalesProvider::stripe);
    EXPECT_TRUE(SalesKeys::connectedProviders().empty());
}

// Keys pasted with a line break inside (a key and a note, two keys), in the
// keyring however they got there: the providers never receive a header
// line the key brought along, each provider's fetch fails saying what is
// wrong, and such a key is not saved again.
TEST(RevenueKeyringIntegration, AKeyWithALineBreakInTheKeyringNeverBecomesAHeader) {
    QUORVEL_NEEDS(keyringAvailable(), "keyring");
    Keyring::install(nullptr);
    LocalHttpServer server;
    RevenueTest::pointAt(server, 3000);
    server.route("GET", "/v1/balance_transactions", HttpReply::json(RevenueTest::stripePage(0, 1, false)));
    server.route("GET", "/payments", HttpReply::json(RevenueTest::dodoPage(0, 1)));
    server.setFallback([](const HttpRequest&) { return HttpReply::json(R"({"items":[]})"); });
    const QString service = QString::fromUtf8(SalesKeys::kService);
    ASSERT_TRUE(Keyring::save(Keyring::shared(), service, "stripe", "Quorvel Stripe key",
                              "rk_live_one\r\nX-Injected: stripe"));
    ASSERT_TRUE(Keyring::save(Keyring::shared(), service, "dodo", "Quorvel Dodo Payments key",
                              "dodo_live_key\nX-Injected: dodo"));

    QTemporaryDir folder;
    SalesPermissions permissions;
    SalesDetailStore details(folder.filePath("sales-details.json"), SalesDetailStore::apiFetchers());
    SalesModel sales(UserDefaults::standard(), permissions, SalesModel::apiServices(permissions, details));
    QCoro::waitFor(sales.refresh());
    EXPECT_EQ(smuggled(server), std::vector<std::string>());
    EXPECT_TRUE(server.requests().empty()) << server.requests().front().path.toStdString();
    for (SalesProvider provider : {SalesProvider::stripe, SalesProvider::dodo}) {
        SCOPED_TRACE(SalesProviders::rawValue(provider));
        ASSERT_TRUE(sales.results().count(provider));
        EXPECT_EQ(sales.results().at(provider).error.value_or("(none)").toStdString(),
                  "The key holds a line break: paste it again");
    }

    // Saving such a key again is refused and keeps what was stored; a key
    // copied with only a line end after it is the key.
    EXPECT_FALSE(SalesKeys::save("rk_live_two\nrk_live_three", SalesProvider::stripe));
    EXPECT_EQ(secretTool({"lookup", "service", "app.quorvel.sales", "account", "stripe"}).toStdString(),
              "rk_live_one\r\nX-Injected: stripe");
    ASSERT_TRUE(SalesKeys::save("rk_live_two\r\n", SalesProvider::stripe));
    EXPECT_EQ(secretTool({"lookup", "service", "app.quorvel.sales", "account", "stripe"}).toStdString(),
              "rk_live_two");
    QCoro::waitFor(sales.refresh());
    ASSERT_GE(server.countFor("/v1/balance_transactions"), 1);
    EXPECT_EQ(server.requests().front().header("authorization"), "Bearer rk_live_two");
    EXPECT_EQ(smuggled(server), std::vector<std::string>());
    SalesKeys::remove(SalesProvider::stripe);
    SalesKeys::remove(SalesProvider::dodo);
}

// Google's own reply hands over the access token: one with a line break is
// never sent back as a header; the read fails with a clear sentence.
TEST(RevenueKeyringIntegration, AnAccessTokenWithALineBreakIsNeverSent) {
    QUORVEL_NEEDS(keyringAvailable(), "keyring");
    Keyring::install(nullptr);
    LocalHttpServer server;
    RevenueTest::pointAt(server, 3000);
    UserDefaults::standard().set("google.clientID", "123-abc.apps.googleusercontent.com");
    ASSERT_TRUE(GoogleAPI::saveRefreshToken("R1"));
    server.route("POST", "/token",
                 HttpReply::json(R"({"access_token":"A1\r\nX-Injected: google","expires_in":3600})"));
    server.setFallback([](const HttpRequest&) { return HttpReply::json(R"({"siteEntry":[]})"); });
    GoogleAPI::TokenCache tokens;

    std::exception_ptr failure;
    auto run = [](GoogleAPI::TokenCache& t, std::exception_ptr& out) -> QCoro::Task<> {
        try {
            (void)co_await GoogleAPI::sites(t);
        } catch (...) {
            out = std::current_exception();
        }
    };
    QCoro::waitFor(run(tokens, failure));
    ASSERT_TRUE(failure) << "the sites were read with the token";
    EXPECT_EQ(GoogleAPI::describe(failure).toStdString(), "Google's sign-in can't be used. Connect again.");
    EXPECT_EQ(server.countFor("/token"), 1);
    EXPECT_EQ(server.countFor("/webmasters/v3/sites"), 0);
    EXPECT_EQ(smuggled(server), std::vector<std::string>());

    // A refresh token holding a control character is not kept.
    EXPECT_FALSE(GoogleAPI::saveRefreshToken("R2\nX-Injected: google"));
    EXPECT_EQ(GoogleAPI::refreshToken(), std::optional<QString>("R1"));
    (void)Keyring::shared().remove("app.quorvel.google", "refresh-token");
    UserDefaults::standard().remove("google.clientID");
}

TEST(RevenueKeyringIntegration, GoogleSignInThroughASecondStartThenRefreshReadAndDisconnect) {
    QUORVEL_NEEDS(keyringAvailable(), "keyring");
    Keyring::install(nullptr);
    auto clock = std::make_shared<VirtualClock>(Date::fromUnix(1'741'521'600));
    Clock::install(clock);
    LocalHttpServer server;
    RevenueTest::pointAt(server, 3000);
    auto& defaults = UserDefaults::standard();
    const QString clientId = "123-abc.apps.googleusercontent.com";
    defaults.set("google.clientID", clientId);
    (void)Keyring::shared().remove("app.quorvel.google", "refresh-token");
    GoogleAPI::TokenCache tokens;

    server.route("POST", "/token", [](const HttpRequest& r) {
        if (formValue(r.body, "grant_type") == "authorization_code") {
            if (formValue(r.body, "code") != "the/code")
                return HttpReply::json(R"({"error":"invalid_grant"})", 400);
            return HttpReply::json(
                R"({"access_token":"A1","refresh_token":"R1 /+","expires_in":3600,"scope":"x y"})");
        }
        return HttpReply::json(R"({"access_token":"A2"})");
    });
    server.route("POST", "/revoke", HttpReply::json("{}"));

    // This process is the running instance; the redirect reaches it the way
    // the browser hands it over: a second start with the URL.
    UrlIntake intake;
    std::unique_ptr<AppInstance> instance = AppInstance::claimForSession();
    ASSERT_EQ(instance->role(), AppInstance::Role::primary);
    instance->setRequests(
        {.openUrls = [&intake](const QList<QUrl>& urls) { intake.deliver(urls); }, .toggle = [] {}});
    GoogleSignIn signIn(tokens);
    QObject::connect(&intake, &UrlIntake::received, &signIn, [&](const QUrl& url) { signIn.handle(url); });
    QUrl opened;
    signIn.openUrl = [&](const QUrl& url) { opened = url; };

    std::exception_ptr failure;
    bool finished = false;
    auto run = [](GoogleSignIn& s, std::exception_ptr& out, bool& done) -> QCoro::Task<> {
        try {
            co_await s.signIn();
        } catch (...) {
            out = std::current_exception();
        }
        done = true;
    };
    auto task = run(signIn, failure, finished);
    ASSERT_TRUE(opened.isValid());
    EXPECT_EQ(opened.path(), "/o/oauth2/v2/auth");
    const std::string openedText = opened.toEncoded().toStdString();
    const auto state = Analytics::queryValue(openedText, "state");
    const auto challenge = Analytics::queryValue(openedText, "code_challenge");
    ASSERT_TRUE(state && challenge);
    const QString desktopEntry = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                 "/applications/quorvel-google-signin.desktop";
    QFile entry(desktopEntry);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << desktopEntry.toStdString();
    EXPECT_TRUE(entry.readAll().contains("MimeType=x-scheme-handler/com.googleusercontent.apps.123-abc;"));

    const QString redirect =
        "com.googleusercontent.apps.123-abc:/oauth2redirect?state=" + QString::fromStdString(*state) +
        "&code=the%2Fcode";
    QProcess second;
    second.start(QUORVEL_BINARY, {redirect});
    // Keep answering the bus while the second start hands the URL over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        } catch (...) {
            FAIL() << "sign-in failed";
        }
    }
    const HttpRequest& exchange = server.requests().at(0);
    EXPECT_EQ(exchange.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(Analytics::codeChallenge(formValue(exchange.body, "code_verifier").toStdString()), *challenge);
    EXPECT_EQ(formValue(exchange.body, "redirect_uri"), "com.googleusercontent.apps.123-abc:/oauth2redirect");
    EXPECT_EQ(GoogleAPI::refreshToken(), std::optional<QString>("R1 /+")); // as received, in the real keyring
    EXPECT_EQ(secretTool({"lookup", "service", "app.quorvel.google", "account", "refresh-token"}), "R1 /+");
    EXPECT_FALSE(signIn.pending());
    EXPECT_TRUE(signIn.handle(QUrl(redirect))); // nothing waits: consumed and ignored
    EXPECT_FALSE(signIn.handle(QUrl("https://example.com/?state=x")));

    // The cached token serves until 300 s before its stated expiry.
    EXPECT_EQ(QCoro::waitFor(GoogleAPI::accessToken(tokens)), "A1");
    clock->advance(3300);
    EXPECT_EQ(QCoro::waitFor(GoogleAPI::accessToken(tokens)), "A2");
    const HttpRequest& refresh = server.requests().back();
    EXPECT_EQ(formValue(refresh.body, "grant_type"), "refresh_token");
    EXPECT_EQ(formValue(refresh.body, "refresh_token"), "R1 /+");
    EXPECT_EQ(tokens.token()->second, clock->now().adding(3300));

    // Visitors and search figures of the chosen property and site.
    defaults.set("features.googleConnect", true);
    defaults.set("google.ga4.property", "123");
    defaults.set("google.searchConsole.site", "sc-domain:ex.com");
    server.route("POST", "/v1beta/properties/123:runReport", [](const HttpRequest& r) {
        const bool first = r.body.contains("\"today\"");
        return HttpReply::json(
            first ? R"({"rows":[{"dimensionValues":[{"value":"today"}],"metricValues":[{"value":"42"}]}]})"
                  : R"({"rows":[]})");
    });
    server.route("POST", "/webmasters/v3/sites/sc-domain:ex.com/searchAnalytics/query",
                 HttpReply::json(R"({"rows":[{"clicks":5,"impressions":50,"position":2.5}]})"));
    VisitorsModel visitors(defaults, VisitorsModel::googleServices(tokens));
    ASSERT_TRUE(visitors.isReady());
    QCoro::waitFor(visitors.refresh());
    EXPECT_FALSE(visitors.error()) << visitors.error().value_or("").toStdString();
    EXPECT_EQ(visitors.counts().at(VisitorPeriod::today), 42);
    EXPECT_EQ(visitors.counts().size(), 6u);
    EXPECT_EQ(visitors.search().size(), 4u);
    EXPECT_EQ(visitors.search().at(VisitorPeriod::last7).clicks, 5);
    const auto searches =
        std::count_if(server.requests().begin(), server.requests().end(), [](const HttpRequest& r) {
            return r.target == "/webmasters/v3/sites/sc-domain%3Aex.com/searchAnalytics/query";
        });
    EXPECT_EQ(searches, 4);

    // A read on its way when Google is disconnected publishes nothing.
    HttpReply late = HttpReply::json(
        R"({"rows":[{"dimensionValues":[{"value":"today"}],"metricValues":[{"value":"99"}]}]})");
    late.delayMs = 300;
    server.route("POST", "/v1beta/properties/123:runReport", late);
    auto reading = visitors.refresh(true);
    QCoro::waitFor(visitors.disconnectGoogle());
    QCoro::waitFor(reading);
    EXPECT_FALSE(visitors.connected());
    EXPECT_TRUE(visitors.counts().empty());
    EXPECT_TRUE(visitors.search().empty());
    EXPECT_FALSE(GoogleAPI::refreshToken());
    EXPECT_FALSE(tokens.token());
    EXPECT_EQ(defaults.stringValue("google.ga4.property"), std::optional<QString>(""));
    const auto revoke = std::find_if(server.requests().begin(), server.requests().end(),
                                     [](const HttpRequest& r) { return r.path == "/revoke"; });
    ASSERT_NE(revoke, server.requests().end());
    EXPECT_EQ(formValue(revoke->body, "token"), "R1 /+");

    // Signed out now: a read says so.
    defaults.set("google.ga4.property", "123");
    // (waitFor never returns from a task that throws: catch inside one.)
    QString signedOut;
    auto read = [](GoogleAPI::TokenCache& cache, QString& out) -> QCoro::Task<> {
        try {
            (void)co_await GoogleAPI::accessToken(cache);
        } catch (const GoogleError& e) {
            out = e.description();
        }
    };
    QCoro::waitFor(read(tokens, signedOut));
    EXPECT_EQ(signedOut, "Connect with Google first.");
    Clock::install(nullptr);
    RevenueHttp::setTimeoutOverride(0);
    (void)task;
}
