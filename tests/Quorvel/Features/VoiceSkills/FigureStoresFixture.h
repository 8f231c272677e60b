/*
 * Builds a set of real stores whose files live in one temporary folder and hands them out as a
 * table of callbacks. The constructor writes default settings, lets the test adjust them, and then
 * creates the stores in the order they depend on each other. The table's callbacks look into the
 * fixture when they are called, so a test can change a store or a setting after taking the table.
 * The fixture must outlive the table and whatever was built from it.
 */
#pragma once
// The real stores the figure skills read, built over a temporary folder:
// no payment key, no agent hooks, no city, a watch list whose host refuses
// connections, a calendar service in memory. A test hands their
// table to the skills and changes what it needs before asking.
#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Tools/Revenue/SalesDetailStore.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "Quorvel/Tools/Weather/WeatherStore.h"
#include "tests/support/FakeCalendarService.h"
#include "tests/support/NoCities.h"

#include "QuorvelKit/Agents/AgentHooks.h"

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

namespace VoiceFigureTest {

struct FigureStores {
    // The revenue store's services over the stores' own refused permissions
    // and payment-detail cache; none: no provider behind it.
    using SalesServices =
        std::function<Quorvel::SalesModel::Services(Quorvel::SalesPermissions&, Quorvel::SalesDetailStore&)>;

    // The real provider clients with a key for each provider in `keys`.
    static SalesServices withKeys(std::set<QuorvelKit::SalesProvider> keys) {
        // The keys are captured by value because the model may ask for one long after this call
        // returned. Only readKey is replaced; the other services stay those of the real clients,
        // so a test decides which providers count as connected.
        return [keys](Quorvel::SalesPermissions& permissions, Quorvel::SalesDetailStore& details) {
            Quorvel::SalesModel::Services s = Quorvel::SalesModel::apiServices(permissions, details);
            s.readKey = [keys](QuorvelKit::SalesProvider p) -> std::optional<QString> {
                if (keys.count(p)) return QStringLiteral("key_for_tests");
                return std::nullopt;
            };
            return s;
        };
    }

    explicit FigureStores(std::function<void(Quorvel::UserDefaults&)> prepare = {},
                          SalesServices sales = {}) {
        // The folder member is declared first, so it already exists here and is removed last,
        // after the stores that use its files are gone.
        root = folder.path().toStdString();
        std::filesystem::create_directories(root + "/home");
        std::filesystem::create_directories(root + "/support");
        // Left empty, so the power figures find no supply unless a test adds one.
        std::filesystem::create_directories(root + "/power");
        defaults = std::make_unique<Quorvel::UserDefaults>(folder.path() + "/defaults.json");
        // Port 1 on the loopback address normally has no listener, so a request fails quickly and
        // stays on this machine.
        defaults->set(Quorvel::StocksStore::baseUrlKey, QStringLiteral("http://127.0.0.1:1"));
        defaults->set(Quorvel::StocksStore::symbolsKey, QString());
        defaults->set(Quorvel::WeatherStore::baseUrlKey, QStringLiteral("http://127.0.0.1:1"));
        // Runs after the defaults above and before any store exists: a test can override those
        // values, and the stores see its settings from their first read.
        if (prepare) prepare(*defaults);
        salesDetails = std::make_unique<Quorvel::SalesDetailStore>(folder.filePath("sales-details.json"),
                                                                   Quorvel::SalesDetailStore::apiFetchers());
        // The details store must exist by now, because the services are made over it. Without a
        // factory the model gets empty services.
        salesModel = std::make_unique<Quorvel::SalesModel>(*defaults, salesPermissions,
                                                           sales ? sales(salesPermissions, *salesDetails)
                                                                 : Quorvel::SalesModel::Services{});
        Quorvel::AIUsageStore::Places places;
        places.home = root + "/home";
        places.support = root + "/support";
        places.calendar = [] { return QuorvelKit::Calendar("UTC"); };
        ai = std::make_unique<Quorvel::AIUsageStore>(places);
        Quorvel::AgentAlerts::Actions actions;
        // Copies the path instead of capturing the fixture, and points the hooks at the scratch
        // home rather than the user's own.
        actions.hooks = [home = root + "/home"] { return QuorvelKit::AgentHooks(home, "/usr/bin/quorvel"); };
        alerts = std::make_unique<Quorvel::AgentAlerts>(*defaults, actions);
        weather = std::make_unique<Quorvel::WeatherStore>(*defaults, cities);
        stocks = std::make_unique<Quorvel::StocksStore>(*defaults);
        // Shared with the event store, so a test can alter the calendar through this pointer and
        // the store sees the same service.
        calendarService = std::make_shared<Quorvel::Testing::FakeCalendarService>();
        events = std::make_unique<Quorvel::PortedEventStore>(calendarService, *defaults);
    }
    // The skills' table over these stores.
    Quorvel::VoiceSkillStores table() {
        // Each entry captures the fixture and returns the live store, not a copy. Calling one
        // after the fixture is gone would reach destroyed members.
        return {
            .events = [this]() -> Quorvel::PortedEventStore& { return *events; },
            .sales = [this]() -> Quorvel::SalesModel& { return *salesModel; },
            .aiUsage = [this]() -> Quorvel::AIUsageStore& { return *ai; },
            .alerts = [this] { return alerts.get(); },
            .weather = [this]() -> Quorvel::WeatherStore& { return *weather; },
            .stocks = [this]() -> Quorvel::StocksStore& { return *stocks; },
            .stocksBaseUrl =
                [this] {
                    // Read from the settings on each call, so an address set after the table was
                    // made still takes effect; a missing setting gives an empty string.
                    return defaults->stringValue(Quorvel::StocksStore::baseUrlKey).value_or(QString());
                },
            // The machine's own figures without the priming pause.
            .systemProbes =
                [] {
                    return QuorvelKit::SystemSampler::filesUnder(
                        "/", "/", [] { return 0.0; }, [](double) {});
                },
            .powerSupplies = [this] { return std::filesystem::path(root + "/power"); },
        };
    }

    ~FigureStores() {
        // Pending work must end while all the stores and the folder still exist. Members go only
        // after this body, so waiting here keeps background tasks from using freed stores or
        // deleted files.
        events->waitForIdle();
        ai->waitForBackgroundWork();
    }

    QTemporaryDir folder;
    std::string root;
    // Must stay above weather, which is constructed with it; the same goes for defaults and the
    // stores below.
    QuorvelTest::NoCities cities;
    std::unique_ptr<Quorvel::UserDefaults> defaults;
    Quorvel::SalesPermissions salesPermissions;
    std::unique_ptr<Quorvel::SalesDetailStore> salesDetails;
    std::unique_ptr<Quorvel::SalesModel> salesModel;
    std::unique_ptr<Quorvel::AIUsageStore> ai;
    std::unique_ptr<Quorvel::AgentAlerts> alerts;
    std::unique_ptr<Quorvel::WeatherStore> weather;
    std::unique_ptr<Quorvel::StocksStore> stocks;
    std::shared_ptr<Quorvel::Testing::FakeCalendarService> calendarService;
    std::unique_ptr<Quorvel::PortedEventStore> events;
};

} // namespace VoiceFigureTest
