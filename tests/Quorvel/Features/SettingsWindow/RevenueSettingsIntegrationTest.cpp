// The Revenue page against the session's real Secret Service and a local
// server standing in for the payment providers and Google: the key
// section's states from an empty keyring to a stored, tested, refused and
// removed key, and the Google section from "not set up" to connected and
// back.
#include "Quorvel/Features/SettingsWindow/RevenueKeySection.h"
#include "Quorvel/Features/SettingsWindow/RevenuePane.h"
#include "Quorvel/Features/SettingsWindow/RevenueVisitorsSection.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/Keyring.h"
#include "Quorvel/Tools/Revenue/GoogleAPI.h"
#include "Quorvel/Tools/Revenue/GoogleSignIn.h"
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "Quorvel/Tools/Revenue/SalesDetailStore.h"
#include "Quorvel/Tools/Revenue/SalesKeys.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "Quorvel/Tools/Revenue/VisitorsModel.h"
#include "SettingsInput.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SessionKeyring.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using Quorvel::Testing::press;
using Quorvel::Testing::showOnScreen;
using QuorvelKit::SalesProvider;
using QuorvelTest::HttpReply;
using QuorvelTest::HttpRequest;
using QuorvelTest::keyringAvailable;
using QuorvelTest::LocalHttpServer;

namespace {

QString lookup(const char* service, const char* account) {
    QProcess p;
    p.start("secret-tool", {"lookup", "service", service, "account", account});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void pointAt(const LocalHttpServer& server) {
    auto& d = UserDefaults::standard();
    for (const char* key :
         {"sales.stripe.host", "sales.dodo.host", "google.accounts.host", "google.oauth.host",
          "google.analyticsData.host", "google.analyticsAdmin.host", "google.apis.host"})
        d.set(QString::fromUtf8(key), server.baseUrl());
    RevenueHttp::setTimeoutOverride(3000);
}

// The real keyring, except that it refuses to delete anything.
class RefusingRemoval : public KeyringBackend {
public:
    std::unique_ptr<KeyringBackend> real = Keyring::secretService();
    std::optional<QByteArray> read(const QString& s, const QString& a, Status* status) override {
        return real->read(s, a, status);
    }
    Status update(const QString& s, const QString& a, const QByteArray& secret) override {
        return real->update(s, a, secret);
    }
    Status add(const QString& s, const QString& a, const QString& l, const QByteArray& secret) override {
        return real->add(s, a, l, secret);
    }
    Status remove(const QString&, const QString&) override { return Status::unavailable; }
};

class RevenueSettingsIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        QUORVEL_NEEDS(keyringAvailable(), "keyring");
        Keyring::install(nullptr);
        (void)Keyring::shared().remove("app.quorvel.sales", "stripe");
        (void)Keyring::shared().remove("app.quorvel.sales", "dodo");
        (void)Keyring::shared().remove("app.quorvel.google", "refresh-token");
        pointAt(server);
    }
    void TearDown() override {
        Keyring::install(nullptr);
        RevenueHttp::setTimeoutOverride(0);
        auto& d = UserDefaults::standard();
        for (const char* key : {"features.googleConnect", "google.clientID", "google.ga4.property",
                                "google.searchConsole.site"})
            d.remove(QString::fromUtf8(key));
    }
    SettingsServices services(SalesModel& sales) {
        SettingsServices s;
        s.sales = &sales;
        return s;
    }

    // The application's provider clients over this test's own refused
    // permissions, payment details and access token.
    SalesModel::Services api() { return SalesModel::apiServices(permissions, details); }

    LocalHttpServer server;
    QTemporaryDir folder;
    SalesPermissions permissions;
    SalesDetailStore details{folder.filePath("sales-details.json"), SalesDetailStore::apiFetchers()};
    GoogleAPI::TokenCache tokens;
};

} // namespace

TEST_F(RevenueSettingsIntegration, KeySectionFromEmptyToTestedSavedRefusedAndRemoved) {
    SalesModel sales(UserDefaults::standard(), permissions, api());
    // The provider knows one key; today it had two sales of 1.00 USD.
    server.route("GET", "/v1/balance_transactions", [](const HttpRequest& r) {
        if (r.header("authorization") != "Bearer rk_live_good")
            return HttpReply::json(R"({"error":{}})", 401);
        HttpReply reply = HttpReply::json(R"({"object":"list","has_more":false,"data":[
            {"id":"t1","type":"charge","amount":100,"currency":"usd","created":1},
            {"id":"t2","type":"charge","amount":100,"currency":"usd","created":2}]})");
        reply.delayMs = 300;
        return reply;
    });
    RevenuePane pane(services(sales));
    showOnScreen(pane);
    RevenueKeySection* stripe = pane.keySections()[0];

    // Empty.
    EXPECT_EQ(stripe->badgeText(), "Not connected");
    EXPECT_FALSE(stripe->testButton()->isEnabled());

    // Typing enables Save and Test; a test runs on the typed, trimmed key.
    stripe->keyField()->setText("  rk_live_good\n");
    EXPECT_TRUE(stripe->saveButton()->isEnabled());
    ASSERT_TRUE(stripe->testButton()->isEnabled());
    press(stripe->testButton());
    EXPECT_TRUE(stripe->testing());
    EXPECT_EQ(stripe->testButton()->accessibleName(), "Testing…");
    EXPECT_FALSE(stripe->testButton()->isEnabled());
    EXPECT_FALSE(stripe->status());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stripe->testing(); }, 10000));
    EXPECT_EQ(stripe->status(), std::optional<QString>("Works. Today: $2.00"));
    EXPECT_TRUE(stripe->statusOK());
    EXPECT_EQ(server.requests().back().header("authorization"), "Bearer rk_live_good");
    EXPECT_FALSE(Keyring::shared().read("app.quorvel.sales", "stripe")); // a test never stores

    // Saved: in the keyring, trimmed; the store connects and fetches.
    press(stripe->saveButton());
    EXPECT_EQ(lookup("app.quorvel.sales", "stripe"), "rk_live_good");
    EXPECT_EQ(stripe->badgeText(), "Connected");
    EXPECT_EQ(stripe->status(), std::optional<QString>("Saved to keyring"));
    EXPECT_EQ(pane.hero()->chip()->text, "Stripe connected");
    EXPECT_EQ(sales.connected(), std::vector{SalesProvider::stripe});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sales.lastRefreshed().has_value() && !sales.loading(); }, 10000));
    EXPECT_FALSE(sales.results().at(SalesProvider::stripe).error);

    // The stored key is what Test uses with an empty field.
    press(stripe->testButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stripe->testing(); }, 10000));
    EXPECT_EQ(stripe->status(), std::optional<QString>("Works. Today: $2.00"));

    // Refused: the provider turns the typed key away.
    stripe->keyField()->setText("rk_live_wrong");
    press(stripe->testButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stripe->testing(); }, 10000));
    EXPECT_EQ(stripe->status(), std::optional<QString>("Key was rejected"));
    EXPECT_FALSE(stripe->statusOK());
    EXPECT_EQ(lookup("app.quorvel.sales", "stripe"), "rk_live_good");
    // What the typed key was refused says nothing of the stored one: its
    // next fetch still asks for the expanded charges, and no permission
    // card shows.
    EXPECT_FALSE(permissions.contains(SalesPermissions::Scope::stripeCharges));
    (void)sales.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sales.loading(); }, 10000));
    const auto requests = server.requests();
    const auto lastSales = std::find_if(requests.rbegin(), requests.rend(), [](const HttpRequest& r) {
        return r.path == "/v1/balance_transactions";
    });
    ASSERT_NE(lastSales, requests.rend());
    EXPECT_EQ(lastSales->header("authorization"), "Bearer rk_live_good");
    EXPECT_TRUE(lastSales->target.contains("data.source")) << lastSales->target.toStdString();
    EXPECT_TRUE(sales.refused().empty());
    EXPECT_TRUE(pane.permissionTitles().isEmpty());

    // A slow answer that arrives after the key was removed shows nothing.
    stripe->keyField()->clear();
    press(stripe->testButton());
    ASSERT_TRUE(stripe->testing());
    press(stripe->removeButton()); // asks first
    press(stripe->removeButton());
    EXPECT_EQ(stripe->status(), std::optional<QString>("Key removed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stripe->testing(); }, 10000));
    EXPECT_EQ(stripe->status(), std::optional<QString>("Key removed"));
    EXPECT_EQ(lookup("app.quorvel.sales", "stripe"), "");
    EXPECT_EQ(stripe->badgeText(), "Not connected");
    EXPECT_EQ(pane.hero()->chip()->text, "Not connected");
    EXPECT_TRUE(sales.connected().empty());

    // Removal failure: the keyring keeps the key and the section says so.
    ASSERT_TRUE(SalesKeys::save("rk_live_good", SalesProvider::stripe));
    stripe->loadSaved();
    Keyring::install(std::make_shared<RefusingRemoval>());
    press(stripe->removeButton()); // asks first
    press(stripe->removeButton());
    EXPECT_EQ(stripe->status(), std::optional<QString>("Couldn't remove the key from the keyring"));
    EXPECT_FALSE(stripe->statusOK());
    EXPECT_EQ(stripe->badgeText(), "Connected");
    EXPECT_EQ(lookup("app.quorvel.sales", "stripe"), "rk_live_good");
}

// A key pasted with a line break inside (a key and a note, two keys) would
// become two header lines: the page says why and nothing is stored, tested
// or sent; the key alone then saves.
TEST_F(RevenueSettingsIntegration, AKeyPastedWithALineBreakIsRefusedOnThePage) {
    SalesModel sales(UserDefaults::standard(), permissions, api());
    server.setFallback([](const HttpRequest&) {
        return HttpReply::json(R"({"object":"list","has_more":false,"data":[]})");
    });
    RevenuePane pane(services(sales));
    showOnScreen(pane);
    RevenueKeySection* stripe = pane.keySections()[0];

    for (const char* pasted : {"rk_live_good\nmy shop's read-only key", "rk_live_good\r\nrk_live_other"}) {
        SCOPED_TRACE(pasted);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
        press(stripe->keyField());
        QuorvelTest::UserInput::key(&pane, Qt::Key_A, Qt::ControlModifier);
        QuorvelTest::UserInput::key(&pane, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(stripe->keyField()->text(), QString::fromUtf8(pasted)) << "the paste did not arrive whole";
        press(stripe->saveButton());
        EXPECT_EQ(stripe->status(), std::optional<QString>(RevenueKeySection::unusableKeyText()));
        EXPECT_FALSE(stripe->statusOK());
        EXPECT_EQ(stripe->badgeText(), "Not connected");
        EXPECT_EQ(lookup("app.quorvel.sales", "stripe"), "");
        EXPECT_TRUE(sales.connected().empty());
        // Return in the field and Test Connection refuse it the same way.
        press(stripe->keyField());
        QuorvelTest::UserInput::key(&pane, Qt::Key_Return);
        EXPECT_EQ(lookup("app.quorvel.sales", "stripe"), "");
        press(stripe->testButton());
        EXPECT_FALSE(stripe->testing());
        EXPECT_EQ(stripe->status(), std::optional<QString>(RevenueKeySection::unusableKeyText()));
        EXPECT_TRUE(server.requests().empty());
    }

    // The key alone, copied with its line end: saved as the key.
    QGuiApplication::clipboard()->setText("rk_live_good\n");
    press(stripe->keyField());
    QuorvelTest::UserInput::key(&pane, Qt::Key_A, Qt::ControlModifier);
    QuorvelTest::UserInput::key(&pane, Qt::Key_V, Qt::ControlModifier);
    press(stripe->saveButton());
    EXPECT_EQ(stripe->status(), std::optional<QString>("Saved to keyring"));
    EXPECT_EQ(lookup("app.quorvel.sales", "stripe"), "rk_live_good");
    ASSERT_TRUE(server.waitForRequests(1));
    for (const HttpRequest& request : server.requests()) {
        EXPECT_EQ(request.header("authorization"), "Bearer rk_live_good");
        for (const QByteArray& line : request.rawLines)
            EXPECT_FALSE(line.contains('\r') || line.contains('\n')) << line.toStdString();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sales.loading(); }, 10000));
    ASSERT_TRUE(SalesKeys::remove(SalesProvider::stripe));
}

// A key that reached the keyring with a line break before such pastes were
// refused (or through another program) is named on the page when it opens,
// not left looking like a working key; a good key replacing it clears that.
TEST_F(RevenueSettingsIntegration, ASavedKeyWithALineBreakIsNamedWhenThePageOpens) {
    SalesModel sales(UserDefaults::standard(), permissions, api());
    server.setFallback([](const HttpRequest&) {
        return HttpReply::json(R"({"object":"list","has_more":false,"data":[]})");
    });
    ASSERT_TRUE(Keyring::save(Keyring::shared(), QString::fromUtf8(SalesKeys::kService), "stripe",
                              "Quorvel Stripe key", "rk_live_one\r\nX-Injected: stripe"));
    RevenuePane pane(services(sales));
    showOnScreen(pane);
    RevenueKeySection* stripe = pane.keySections()[0];
    EXPECT_EQ(stripe->status(), std::optional<QString>(RevenueKeySection::unusableSavedKeyText()));
    EXPECT_FALSE(stripe->statusOK());
    EXPECT_EQ(stripe->badgeText(), "Connected") << "there is a key to replace or remove";
    EXPECT_TRUE(stripe->removeButton()->isEnabled());

    QGuiApplication::clipboard()->setText("rk_live_good");
    press(stripe->keyField());
    QuorvelTest::UserInput::key(&pane, Qt::Key_V, Qt::ControlModifier);
    press(stripe->saveButton());
    EXPECT_EQ(stripe->status(), std::optional<QString>("Saved to keyring"));
    stripe->loadSaved();
    EXPECT_EQ(stripe->status(), std::optional<QString>("Saved to keyring"));
    EXPECT_EQ(lookup("app.quorvel.sales", "stripe"), "rk_live_good");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sales.loading(); }, 10000));
    ASSERT_TRUE(SalesKeys::remove(SalesProvider::stripe));
}

// The payment details cached for Dodo (buyer countries, product names) go
// with its key; while the keyring keeps the key they stay.
TEST_F(RevenueSettingsIntegration, RemovingTheDodoKeyForgetsItsCachedPaymentDetails) {
    const QString cache = folder.filePath("sales-details.json");
    auto writeCache = [&] {
        QFile file(cache);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"details":{},"names":{"pdt_1":"Pro plan"}})");
    };
    ASSERT_TRUE(SalesKeys::save("dodo_live_key", SalesProvider::dodo));
    SalesModel sales(UserDefaults::standard(), permissions, api());
    RevenuePane pane(services(sales));
    showOnScreen(pane);
    RevenueKeySection* dodo = pane.keySections()[1];
    ASSERT_EQ(dodo->badgeText(), "Connected");

    // The keyring refuses: still connected, and nothing is forgotten.
    writeCache();
    Keyring::install(std::make_shared<RefusingRemoval>());
    press(dodo->removeButton()); // asks first
    press(dodo->removeButton());
    EXPECT_EQ(dodo->status(), std::optional<QString>("Couldn't remove the key from the keyring"));
    EXPECT_TRUE(QFile::exists(cache));
    EXPECT_EQ(sales.connected(), std::vector{SalesProvider::dodo});

    Keyring::install(nullptr);
    press(dodo->removeButton()); // asks first
    press(dodo->removeButton());
    EXPECT_EQ(dodo->status(), std::optional<QString>("Key removed"));
    EXPECT_EQ(dodo->badgeText(), "Not connected");
    EXPECT_TRUE(sales.connected().empty());
    EXPECT_FALSE(QFile::exists(cache));
}

// Test Connection turns itself off while it runs. The keyboard must not
// pass on to the next control meanwhile: there it would press "Remove key"
// with the next Space, or type into the other provider's key field and
// save what it typed there as that provider's key.
TEST_F(RevenueSettingsIntegration, KeysPressedDuringATestReachNoOtherControlAndTheButtonGetsThemBack) {
    SalesModel sales(UserDefaults::standard(), permissions, api());
    server.route("GET", "/v1/balance_transactions", [](const HttpRequest&) {
        HttpReply reply = HttpReply::json(R"({"object":"list","has_more":false,"data":[]})");
        reply.delayMs = 400;
        return reply;
    });
    RevenuePane pane(services(sales));
    showOnScreen(pane);
    RevenueKeySection* stripe = pane.keySections()[0];
    RevenueKeySection* dodo = pane.keySections()[1];
    auto focused = [&] { return pane.window()->focusWidget(); };

    struct Case {
        const char* name;
        bool stored; // else the key is typed into the field
    };
    for (const Case& c : {Case{"stored key", true}, Case{"typed key", false}}) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            ASSERT_TRUE(SalesKeys::save("rk_live_kept", SalesProvider::stripe));
            stripe->loadSaved();
        } else {
            stripe->keyField()->setText("rk_live_typed");
        }
        // The keyboard on Test Connection (a click leaves it where it was).
        pane.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
        for (int i = 0; i < 20 && focused() != stripe->testButton(); ++i)
            QuorvelTest::UserInput::key(&pane, Qt::Key_Tab);
        ASSERT_EQ(focused(), stripe->testButton());
        QuorvelTest::UserInput::key(&pane, Qt::Key_Space);
        ASSERT_TRUE(stripe->testing());
        // Space, then a word and Return, while the provider has not answered.
        QuorvelTest::UserInput::key(&pane, Qt::Key_Space);
        QuorvelTest::UserInput::type(&pane, "junk\n");
        ASSERT_TRUE(stripe->testing()) << "the answer came before the keys were all pressed";
        EXPECT_EQ(stripe->saved(), c.stored);
        EXPECT_EQ(lookup("app.quorvel.sales", "stripe"), c.stored ? "rk_live_kept" : "");
        EXPECT_EQ(lookup("app.quorvel.sales", "dodo"), "");
        EXPECT_TRUE(dodo->keyField()->text().isEmpty());
        EXPECT_FALSE(stripe->removeArm().armed());

        ASSERT_TRUE(QTest::qWaitFor([&] { return !stripe->testing(); }, 10000));
        EXPECT_EQ(stripe->status(), std::optional<QString>("Works. Today: no sales yet"));
        EXPECT_EQ(focused(), stripe->testButton());
        // Space there tests again.
        QuorvelTest::UserInput::key(&pane, Qt::Key_Space);
        EXPECT_TRUE(stripe->testing());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stripe->testing(); }, 10000));
        EXPECT_EQ(lookup("app.quorvel.sales", "stripe"), c.stored ? "rk_live_kept" : "");
        ASSERT_TRUE(SalesKeys::remove(SalesProvider::stripe));
        stripe->keyField()->clear();
        stripe->loadSaved();
    }
}

TEST_F(RevenueSettingsIntegration, GoogleSectionFromNotSetUpToConnectedChecksAndDisconnects) {
    auto& defaults = UserDefaults::standard();
    defaults.set("features.googleConnect", true);
    SalesModel sales(defaults, permissions, api());
    VisitorsModel visitors(defaults, VisitorsModel::googleServices(tokens));
    GoogleSignIn signIn(tokens);
    QList<QUrl> opened;
    signIn.openUrl = [&](const QUrl& url) { opened << url; };
    signIn.registerScheme = [](const QString&) {};
    SettingsServices s = services(sales);
    s.visitors = [&visitors]() -> VisitorsModel& { return visitors; };
    s.googleSignIn = &signIn;

    {
        // No client id: nothing can start, whatever is stored.
        RevenuePane pane(s);
        showOnScreen(pane);
        ASSERT_NE(pane.visitorsSection(), nullptr);
        EXPECT_EQ(pane.visitorsSection()->state(), RevenueVisitorsSection::State::notSetUp);
    }

    defaults.set("google.clientID", "123-abc.apps.googleusercontent.com");
    {
        // Signed out; Connect waits for the browser; Cancel returns without a line.
        RevenuePane pane(s);
        showOnScreen(pane);
        RevenueVisitorsSection* google = pane.visitorsSection();
        EXPECT_EQ(google->state(), RevenueVisitorsSection::State::signedOut);
        EXPECT_EQ(google->footerLabel()->text(), RevenueVisitorsSection::footerText(false));
        press(google->connectButton());
        EXPECT_EQ(google->state(), RevenueVisitorsSection::State::waiting);
        EXPECT_FALSE(google->connectButton()->isEnabled());
        EXPECT_EQ(google->connectButton()->accessibleName(), "Waiting for Google…");
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].path(), "/o/oauth2/v2/auth");
        press(google->cancelButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !google->connecting(); }, 5000));
        EXPECT_EQ(google->state(), RevenueVisitorsSection::State::signedOut);
        EXPECT_FALSE(google->status());
        EXPECT_TRUE(google->connectButton()->isEnabled());
    }

    // Connected (a stored sign-in): one property and one site are chosen at
    // once, stored, and checked against this month's figures.
    ASSERT_TRUE(GoogleAPI::saveRefreshToken("R1"));
    server.route("POST", "/token", HttpReply::json(R"({"access_token":"A1","expires_in":3600})"));
    HttpReply summaries = HttpReply::json(R"({"accountSummaries":[{"displayName":"Acme",
        "propertySummaries":[{"property":"properties/123","displayName":"Acme Web"}]}]})");
    summaries.delayMs = 200;
    server.route("GET", "/v1beta/accountSummaries", summaries);
    server.route(
        "GET", "/webmasters/v3/sites",
        HttpReply::json(R"({"siteEntry":[{"siteUrl":"sc-domain:acme.com","permissionLevel":"siteOwner"}]})"));
    server.route("POST", "/v1beta/properties/123:runReport", [](const HttpRequest& r) {
        return HttpReply::json(
            r.body.contains("\"month\"")
                ? R"({"rows":[{"dimensionValues":[{"value":"month"}],"metricValues":[{"value":"1234"}]}]})"
                : R"({"rows":[]})");
    });
    server.route("POST", "/webmasters/v3/sites/sc-domain:acme.com/searchAnalytics/query",
                 HttpReply::json(R"({"rows":[{"clicks":56,"impressions":900,"position":3.5}]})"));
    {
        RevenuePane pane(s);
        showOnScreen(pane);
        RevenueVisitorsSection* google = pane.visitorsSection();
        EXPECT_EQ(google->state(), RevenueVisitorsSection::State::connected);
        EXPECT_EQ(google->footerLabel()->text(), RevenueVisitorsSection::footerText(true));
        EXPECT_TRUE(google->loadingLists());
        EXPECT_EQ(google->propertyOptions(), QStringList{"Loading…"});
        int checks = 0;
        QObject::connect(google, &RevenueVisitorsSection::checkEnded, [&] { ++checks; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !google->loadingLists() && checks == 2; }, 10000));
        EXPECT_EQ(google->propertyOptions(), (QStringList{"None", "Acme Web — Acme"}));
        EXPECT_EQ(google->siteOptions(), (QStringList{"None", "acme.com"}));
        EXPECT_EQ(defaults.stringValue("google.ga4.property"), std::optional<QString>("123"));
        EXPECT_EQ(defaults.stringValue("google.searchConsole.site"),
                  std::optional<QString>("sc-domain:acme.com"));
        EXPECT_EQ(google->status(),
                  std::optional<QString>("Works. 1234 visitors this month, 56 search clicks."));
        EXPECT_TRUE(google->statusOK());

        // "None" in both pickers: stored empty, the line goes, no check runs.
        const auto before = server.requests().size();
        google->chooseProperty("");
        google->chooseSite("");
        EXPECT_EQ(defaults.stringValue("google.ga4.property"), std::optional<QString>(""));
        EXPECT_FALSE(google->status());
        EXPECT_EQ(server.requests().size(), before);

        // Google cannot be reached to revoke: the sign-in still goes from
        // this computer, and the section says Google wasn't told.
        server.route("POST", "/revoke", HttpReply::json(R"({"error":"server_error"})", 503));
        google->disconnectGoogle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !google->connected(); }, 20000));
        EXPECT_EQ(google->state(), RevenueVisitorsSection::State::signedOut);
        EXPECT_FALSE(GoogleAPI::refreshToken());
        EXPECT_EQ(lookup("app.quorvel.google", "refresh-token"), "");
        ASSERT_TRUE(google->status());
        EXPECT_TRUE(google->status()->contains("Google couldn't be told"));
        EXPECT_FALSE(google->statusOK());
        EXPECT_FALSE(visitors.connected());
    }

    // An account with nothing to choose, then a failed load that keeps the lists.
    ASSERT_TRUE(GoogleAPI::saveRefreshToken("R2"));
    tokens.clear();
    server.route("GET", "/v1beta/accountSummaries", HttpReply::json(R"({"accountSummaries":[]})"));
    server.route("GET", "/webmasters/v3/sites", HttpReply::json(R"({"siteEntry":[]})"));
    {
        RevenuePane pane(s);
        showOnScreen(pane);
        RevenueVisitorsSection* google = pane.visitorsSection();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !google->loadingLists(); }, 10000));
        EXPECT_EQ(google->status(),
                  std::optional<QString>(
                      "This Google account has no Analytics properties or Search Console sites."));
        EXPECT_EQ(google->propertyOptions(), QStringList{"None"});
    }
    server.route(
        "GET", "/v1beta/accountSummaries",
        HttpReply::json(R"({"error":{"code":403,"message":"The caller does not have permission"}})", 403));
    {
        RevenuePane pane(s);
        showOnScreen(pane);
        RevenueVisitorsSection* google = pane.visitorsSection();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !google->loadingLists(); }, 10000));
        ASSERT_TRUE(google->status());
        EXPECT_EQ(*google->status(), "The caller does not have permission");
        EXPECT_FALSE(google->statusOK());
    }
    (void)Keyring::shared().remove("app.quorvel.google", "refresh-token");
}
