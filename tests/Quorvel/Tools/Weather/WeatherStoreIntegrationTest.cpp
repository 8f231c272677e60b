// The weather store against a real HTTP server on loopback: what it asks
// for, what it keeps when the service fails, and which replies it drops.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/CityLookup.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/WaitFor.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelTest::HttpReply;
using QuorvelTest::LocalHttpServer;
using QuorvelTest::waitFor;

namespace {

// Runs a real WeatherStore over HTTP against a loopback server whose forecast route each test can
// swap, with a virtual clock so that time moves only when a test advances it. The fixture writes
// the server's address and a place into fresh defaults, then builds the store on them. A test
// calls refresh or search, waits for loading to end, and compares the store's report, error and
// place with the requests the server recorded. The fake city search returns a preset answer and
// keeps each text it was asked, which shows what the store passed on.
struct FakeCities : CityLookup {
    std::vector<CityMatch> answer;
    QStringList asked;
    std::vector<CityMatch> find(const QString& text, int) override {
        asked << text;
        return answer;
    }
};

// Latitude and longitude are optional so that a test can build a match that has no position.
CityMatch city(QString name, QString locality, std::optional<double> lat, std::optional<double> lon,
               QString country = {}) {
    CityMatch m;
    m.name = std::move(name);
    m.locality = std::move(locality);
    m.lat = lat;
    m.lon = lon;
    m.country = std::move(country);
    return m;
}

const QString forecastPath = QStringLiteral("/weatherapi/locationforecast/2.0/compact");

// The store is built on references to defaults and cities, so both are declared before it and
// outlive it.
struct WeatherStoreIntegration : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    FakeCities cities;
    LocalHttpServer server;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::unique_ptr<WeatherStore> store;

    // The order matters: the clock is in place and the defaults are filled before the store is
    // built, because a store takes its place from the defaults it starts with.
    void SetUp() override {
        Clock::install(clock);
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        defaults->set(WeatherStore::baseUrlKey, server.baseUrl());
        // Five decimals on purpose: the request must carry three, so 59.91333 has to arrive as
        // 59.913 and 10.73897 as 10.739.
        defaults->set(WeatherStore::placeKey,
                      QJsonObject{{"name", "Oslo"}, {"lat", 59.91333}, {"lon", 10.73897}});
        server.route("GET", forecastPath, HttpReply::fixture(QStringLiteral("weather/oslo-compact.json")));
        store = std::make_unique<WeatherStore>(*defaults, cities);
    }
    // The store goes first, while the virtual clock is still installed. Clearing the clock
    // afterwards keeps it from reaching the next test.
    void TearDown() override {
        store.reset();
        Clock::install(nullptr);
    }
    // When the store decides not to fetch, loading is already false and this returns at once, so
    // callers count the server's requests to tell a fetch from a reuse. A failed wait leaves only
    // this helper, not the calling test.
    void refreshAndWait(bool force) {
        store->refresh(force);
        ASSERT_TRUE(waitFor([&] { return !store->loading(); }));
    }
};

} // namespace

TEST_F(WeatherStoreIntegration, FetchesOnceThenReusesForHalfAnHour) {
    refreshAndWait(false);
    ASSERT_TRUE(store->report());
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.query.queryItemValue("lat"), "59.913");
    EXPECT_EQ(request.query.queryItemValue("lon"), "10.739");
    EXPECT_EQ(request.header("user-agent"), "Quorvel/0.1 (Linux; app.quorvel.Quorvel)");

    clock->advance(600);
    // Called without the waiting helper, so that loading can be checked directly after the call:
    // ten minutes in, no request may even start.
    store->refresh(false);
    EXPECT_FALSE(store->loading());
    EXPECT_EQ(server.requests().size(), 1u);
    clock->advance(1260); // 31 minutes in all
    refreshAndWait(false);
    EXPECT_EQ(server.requests().size(), 2u);
    // The clock has not moved since the last fetch, so only the force flag can cause this third
    // request.
    refreshAndWait(true);
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(WeatherStoreIntegration, FailuresKeepTheLastGoodForecast) {
    refreshAndWait(false);
    // A copy of the report, to compare with what the store holds after each failure.
    const auto good = store->report();
    ASSERT_TRUE(good);
    struct Case {
        const char* name;
        HttpReply reply;
    } cases[] = {
        {"404", HttpReply::withStatus(404, "{}")},
        {"203 with a forecast", HttpReply::fixture(QStringLiteral("weather/oslo-compact.json"), 203)},
        {"malformed body", HttpReply::json("{\"properties\":")},
        {"dropped connection",
         [] {
             HttpReply r;
             r.dropConnection = true;
             return r;
         }()},
        {"never answers",
         [] {
             HttpReply r;
             r.neverAnswers = true;
             return r;
         }()},
        // A byte every 100 ms keeps a transfer time-out quiet for minutes.
        {"slow drip", HttpReply::drip(QByteArray(100, ' ') + "{}", 100)},
    };
    // Short enough for the silent and dripping cases to end quickly. The drip sends 102 bytes at
    // 100 ms each, about ten seconds, and is never quiet for 300 ms, so only a limit on the whole
    // request ends it.
    store->requestTimeoutMs = 300;
    for (const auto& c : cases) {
        server.route("GET", forecastPath, c.reply);
        // Forced, since the good report is still fresh at this clock time and an ordinary refresh
        // would reuse it without meeting the new reply.
        refreshAndWait(true);
        EXPECT_EQ(store->error(), QStringLiteral("Couldn't load the forecast.")) << c.name;
        EXPECT_EQ(store->report(), good) << c.name;
    }
}

TEST_F(WeatherStoreIntegration, FirstFailureRetriesAtOnceAndSecondCallWaits) {
    server.route("GET", forecastPath, HttpReply::withStatus(500));
    store->refresh(false);
    EXPECT_TRUE(store->loading());
    store->refresh(true); // a request is running: nothing new
    ASSERT_TRUE(waitFor([&] { return !store->loading(); }));
    // Still one request after loading ended: the forced call made meanwhile was neither sent nor
    // queued for later.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(store->report());
    refreshAndWait(false); // no report, so no reuse
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(WeatherStoreIntegration, CitySearchStoresThePlaceAndDropsTheOldReply) {
    HttpReply late = HttpReply::fixture(QStringLiteral("weather/oslo-compact.json"));
    // The delay keeps the Oslo request unanswered while the search below changes the place.
    late.delayMs = 400;
    server.route("GET", forecastPath, late);
    store->refresh(false); // for Oslo, answered late
    // Name and locality differ so that the test can tell which one becomes the place's name: the
    // locality, Bergen.
    cities.answer = {city(QStringLiteral("Bergen Centre"), QStringLiteral("Bergen"), 60.39, 5.32)};
    store->search(QStringLiteral("  Bergen \t"));
    ASSERT_TRUE(waitFor([&] { return store->place() && store->place()->name == "Bergen"; }));
    EXPECT_EQ(cities.asked, QStringList{QStringLiteral("Bergen")});
    EXPECT_FALSE(store->editingCity());
    // Both conditions are needed: two requests show that Bergen was asked for as well as Oslo, and
    // the end of loading shows that its reply was handled.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 2 && !store->loading(); }));
    EXPECT_TRUE(store->report());
    // The decimals are padded as well as rounded: 60.39 is sent as 60.390.
    EXPECT_EQ(server.requests().back().query.queryItemValue("lat"), "60.390");
    const auto stored = defaults->dictionaryValue(WeatherStore::placeKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("name").toString(), "Bergen");

    // A fresh store reads the stored place back.
    WeatherStore again(*defaults, cities);
    ASSERT_TRUE(again.place());
    EXPECT_EQ(again.place()->name, "Bergen");

    // Where the database names the country, the place carries it.
    cities.answer = {city(QStringLiteral("London"), QStringLiteral("London"), 51.5, -0.12,
                          QStringLiteral("United Kingdom"))};
    store->search(QStringLiteral("London"));
    ASSERT_TRUE(waitFor([&] { return store->place() && store->place()->name == "London, United Kingdom"; }));
}

TEST_F(WeatherStoreIntegration, SearchesThatFindNothing) {
    // Trimmed, this text is empty, so the search stops before the city lookup is asked.
    store->search(QStringLiteral("   "));
    EXPECT_FALSE(store->loading());
    EXPECT_TRUE(cities.asked.isEmpty());
    store->setEditingCity(true);
    // A match without coordinates can't be forecast, so it counts as no match. The error quotes
    // the typed text, not the name of the match.
    cities.answer = {city(QStringLiteral("Nowhere"), {}, std::nullopt, std::nullopt)};
    store->search(QStringLiteral("Atlantis"));
    ASSERT_TRUE(waitFor([&] { return !store->loading(); }));
    EXPECT_EQ(store->error(), QStringLiteral("No city found for \u201CAtlantis\u201D."));
    // A failed search leaves the old place alone and the prompt open, ready for another try.
    EXPECT_EQ(store->place()->name, "Oslo");
    EXPECT_TRUE(store->editingCity());
}

TEST_F(WeatherStoreIntegration, UnitsAndBrokenStoredPlace) {
    store->setUseFahrenheit(true);
    EXPECT_EQ(defaults->boolValue(WeatherStore::fahrenheitKey), true);
    // The store keeps Celsius and converts for display: 37 × 9 / 5 + 32 = 98.6, shown as 99.
    EXPECT_EQ(store->temperatureText(37), QStringLiteral("99\u00B0"));
    // The latitude is a string here, not a number, and that alone makes the stored place unusable.
    defaults->set(WeatherStore::placeKey, QJsonObject{{"name", "X"}, {"lat", "1"}, {"lon", 2}});
    WeatherStore broken(*defaults, cities);
    EXPECT_FALSE(broken.place());
    EXPECT_TRUE(broken.useFahrenheit());
    // With no place there is nothing to ask for, so even a forced refresh must not start loading.
    broken.refresh(true);
    EXPECT_FALSE(broken.loading());
}

TEST_F(WeatherStoreIntegration, TheRequestNamesTheContactWhoeverRunsItSet) {
    // Set after the store was built, so the contact has to be read when the request is made, not
    // at construction.
    defaults->set(WeatherStore::contactKey, QStringLiteral("ops@example.org"));
    refreshAndWait(false);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().header("user-agent"),
              "Quorvel/0.1 (Linux; app.quorvel.Quorvel; ops@example.org)");
}

TEST(WeatherUserAgent, AContactThatCouldBreakTheHeaderIsLeftOut) {
    const QByteArray plain = WeatherStore::kUserAgent;
    // Spaces around a contact are trimmed, but one inside it rules it out. So do a line break,
    // which would start a new header line, a closing bracket, which would end the header's comment
    // early, a non-ASCII letter, and a length of 121 characters.
    const struct {
        std::optional<QString> contact;
        QByteArray agent;
    } cases[] = {
        {std::nullopt, plain},
        {QStringLiteral("  https://example.org/weather  "),
         "Quorvel/0.1 (Linux; app.quorvel.Quorvel; https://example.org/weather)"},
        {QString(), plain},
        {QStringLiteral("a b@example.org"), plain},
        {QStringLiteral("x@example.org\r\nX-Other: 1"), plain},
        {QStringLiteral("me@example.org); other"), plain},
        {QStringLiteral("caf\u00E9@example.org"), plain},
        {QString(121, QLatin1Char('a')), plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeatherStore::userAgent(c.contact), c.agent) << c.contact.value_or("(none)").toStdString();
}
