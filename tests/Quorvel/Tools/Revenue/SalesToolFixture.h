/*
 * Builds repeatable sales and subscriptions from plain arithmetic, and a test fixture that feeds
 * them to the revenue and visitors stores. The two JSON builders wrap the same records that the
 * plain functions return, so a test can enter either at the store or at the provider's reply. In
 * the fixture, the stores call lambdas that read its members at the time of each call; a test
 * therefore steers results by changing those members, even after the store is built. Stores are
 * built on the defaults and the tool on the stores, and teardown goes the other way.
 */
#pragma once
// The Revenue tool over a revenue store with fake providers, a visitors
// store with a fake Google, its own user defaults, virtual time and stepped
// animation frames; and a month and a half of sales that look like a small
// business's, as entries or as a payment provider's replies.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "Quorvel/Tools/Revenue/SalesTool.h"
#include "Quorvel/Tools/Revenue/VisitorsModel.h"
#include "QuorvelKit/Revenue/Subscriptions.h"
#include "tests/support/MotionFixture.h"

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <map>
#include <stdexcept>
#include <memory>

namespace SalesToolData {

// 2025-03-20 15:00 UTC, a Thursday.
inline constexpr QuorvelKit::Date kNow = QuorvelKit::Date::fromUnix(1'742'482'800);

// 45 days of sales: a few a day, growing slowly, over four products and six
// countries, a refund now and then. Every entry knows its net.
inline std::vector<QuorvelKit::SalesEntry> sales(QuorvelKit::Date now = kNow) {
    using QuorvelKit::SalesEntry;
    static const char* products[] = {"Pro plan", "Starter", "Team seats", "Lifetime"};
    static const std::int64_t prices[] = {4900, 1900, 12900, 29900};
    static const char* countries[] = {"US", "DE", "GB", "FR", "CA", "JP"};
    std::vector<SalesEntry> out;
    // Counts sales across all days without resetting, which keeps the "ch_" ids unique and lets
    // products and countries rotate on from day to day.
    int n = 0;
    for (int day = 44; day >= 0; --day) {
        // Between 2 and 8 sales a day; the last term adds one more per 15 days passed. Day 44
        // gives 2 + 308 % 5 + 0 = 5, and day 0 gives 2 + 0 + 44 / 15 = 4.
        const int count = 2 + (day * 7) % 5 + (44 - day) / 15;
        for (int i = 0; i < count; ++i, ++n) {
            // The first sale of a day is 30 minutes before the hour of now, and each next one 40
            // minutes earlier. Days run from oldest to newest but sales within a day run
            // backwards, so the list is not sorted by time.
            const double secondsAgo = day * 86400.0 + 1800.0 + i * 2400.0;
            if (secondsAgo < 60) continue;
            // Since n * 5 leaves the same remainder by 4 as n, the product moves on by one with
            // each sale of a day, and the day shifts where it starts.
            const int p = (n * 5 + day) % 4;
            const std::int64_t amount = prices[p];
            out.emplace_back(now.adding(-secondsAgo), "USD", amount, true, "ch_" + std::to_string(n),
                             SalesEntry::Kind::sale, amount * 95 / 100, std::string(countries[(n * 7) % 6]),
                             std::string(products[p]));
        }
        // Holds for days 40, 31, 22, 13 and 4, so there are five refunds, each two hours before
        // that day's mark and with a net equal to its full negative amount.
        if (day % 9 == 4)
            out.emplace_back(now.adding(-(day * 86400.0 + 7200)), "USD", -1900, false,
                             "re_" + std::to_string(day), SalesEntry::Kind::refund, -1900);
    }
    return out;
}

// The same sales as one page of the card processor's balance transactions.
inline QByteArray stripeBalanceTransactions(QuorvelKit::Date now = kNow) {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& e : sales(now)) {
        // The id and net are read without a check, which holds because sales() gives both to each
        // entry, refunds included.
        nlohmann::json t = {{"id", "txn_" + *e.id},
                            {"type", e.amount > 0 ? "charge" : "refund"},
                            {"amount", e.amount > 0 ? e.amount : -e.amount},
                            {"currency", "usd"},
                            {"created", std::int64_t(e.date.unixSeconds)},
                            {"net", *e.net}};
        if (e.product) t["description"] = *e.product;
        if (e.country) t["source"] = {{"billing_details", {{"address", {{"country", *e.country}}}}}};
        data.push_back(t);
    }
    // has_more is false, so a reader that follows pages stops after this one.
    return QByteArray::fromStdString(
        nlohmann::json{{"object", "list"}, {"has_more", false}, {"data", data}}.dump());
}

// 40 monthly subscriptions over three plans, some cancelled, two trialing.
inline std::vector<QuorvelKit::SubscriptionRecord> subscriptionRecords(QuorvelKit::Date now = kNow) {
    using QuorvelKit::SubscriptionRecord;
    std::vector<SubscriptionRecord> out;
    static const char* plans[] = {"Pro monthly", "Team", "Starter"};
    static const std::int64_t prices[] = {2900, 9900, 900};
    for (int i = 0; i < 40; ++i) {
        const int p = i % 3;
        // Ages go from 3 days to 159 in steps of 4. With the default now, the first five, at 3 to
        // 19 days, were created in March.
        const double age = 86400.0 * (3 + i * 4);
        auto status = SubscriptionRecord::Status::active;
        std::optional<QuorvelKit::Date> ended;
        // Picks 5, 16, 27 and 38. They ended 6, 8, 1 and 3 days ago, each well after its creation,
        // the youngest being 23 days old. With the two trials that leaves 34 active.
        if (i % 11 == 5) {
            status = SubscriptionRecord::Status::cancelled;
            ended = now.adding(-86400.0 * (1 + i % 9));
        } else if (i == 1 || i == 2) {
            status = SubscriptionRecord::Status::trialing;
        }
        out.emplace_back("sub_" + std::to_string(i), "stripe", status, prices[p], "USD",
                         SubscriptionRecord::Interval::month, 1, plans[p], now.adding(-age), ended);
    }
    return out;
}

// Gives the records above in the shape of Stripe's subscription list, each with a single item of
// quantity 1. The interval is written as a fixed "month", so it must change along with the records
// if they ever use another.
inline QByteArray stripeSubscriptions(QuorvelKit::Date now = kNow) {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& r : subscriptionRecords(now)) {
        nlohmann::json s = {
            {"id", r.id},
            {"created", std::int64_t(r.createdAt.unixSeconds)},
            {"currency", "usd"},
            {"status", r.status == QuorvelKit::SubscriptionRecord::Status::cancelled  ? "canceled"
                       : r.status == QuorvelKit::SubscriptionRecord::Status::trialing ? "trialing"
                                                                                      : "active"},
            {"items",
             {{"data",
               {{{"quantity", 1},
                 {"price",
                  {{"unit_amount", r.amount},
                   {"currency", "usd"},
                   {"recurring", {{"interval", "month"}}},
                   {"product", {{"name", r.plan}}}}}}}}}}};
        // Left out entirely for a subscription that has not ended, rather than sent as null.
        if (r.cancelledAt) s["canceled_at"] = std::int64_t(r.cancelledAt->unixSeconds);
        data.push_back(s);
    }
    return QByteArray::fromStdString(
        nlohmann::json{{"object", "list"}, {"has_more", false}, {"data", data}}.dump());
}

} // namespace SalesToolData

// Tests set the members first or between refreshes, then call the make or connect helpers, which
// build whatever store is still absent.
class SalesToolFixture : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // The clock goes in before any store or tool exists, so what they read from it starts at
        // the moment the sample data is counted back from.
        clock = std::make_shared<Quorvel::VirtualClock>(SalesToolData::kNow);
        Quorvel::Clock::install(clock);
        defaults = std::make_unique<Quorvel::UserDefaults>(folder.path() + "/defaults.json");
        // The sample entries are held by the class and not by a tool, so they are dropped both
        // here and at teardown to keep tests independent.
        Quorvel::SalesTool::forgetSampleEntries();
    }
    void TearDown() override {
        // The tool was given both stores and the defaults, and the stores were given the defaults,
        // so each goes before what it was built on.
        tool.reset();
        model.reset();
        visitors.reset();
        defaults.reset();
        Quorvel::SalesTool::forgetSampleEntries();
        Quorvel::Clock::install(nullptr);
        MotionFixture::TearDown();
    }

    // The revenue store over the fake providers.
    Quorvel::SalesModel& makeModel() {
        Quorvel::SalesModel::Services s;
        s.readKey = [this](QuorvelKit::SalesProvider p) {
            // The count check keeps operator[] from inserting an empty key for a provider that has
            // none.
            return keys.count(p) ? std::optional<QString>(keys[p]) : std::nullopt;
        };
        // Both providers draw on the same fetch(), so with two of them connected each gets the
        // full entries and fetches rises for both.
        s.stripeSales = [this](QString, QuorvelKit::Date, Quorvel::CancelFlag) { return fetch(); };
        s.dodoPayments = [this](QString, QuorvelKit::Date, Quorvel::CancelFlag) { return fetch(); };
        s.dodoList = [](QString, QuorvelKit::Date,
                        Quorvel::CancelFlag) -> QCoro::Task<std::vector<QuorvelKit::SalesIssue>> {
            co_return std::vector<QuorvelKit::SalesIssue>{};
        };
        // A coroutine lambda reaches its captures through the lambda object, so that object has to
        // outlive the running task; it is moved into the store's services with the rest.
        s.subscriptions = [this](QuorvelKit::SalesProvider, QString, Quorvel::CancelFlag)
            -> QCoro::Task<std::vector<QuorvelKit::SubscriptionRecord>> { co_return subscriptions; };
        s.removeKey = [this](QuorvelKit::SalesProvider p) {
            keys.erase(p);
            return true;
        };
        s.forget = [](QuorvelKit::SalesProvider) {};
        // A second call destroys the earlier store, so references returned before it must no
        // longer be used.
        model = std::make_unique<Quorvel::SalesModel>(*defaults, permissions, std::move(s));
        return *model;
    }
    QCoro::Task<std::vector<QuorvelKit::SalesEntry>> fetch() {
        // Counted before the failure check, so failed attempts are included. The throw is kept in
        // the task and surfaces where the task is awaited.
        ++fetches;
        if (failure) throw *failure;
        co_return entries;
    }

    Quorvel::VisitorsModel& makeVisitors() {
        Quorvel::VisitorsModel::Services s;
        s.refreshToken = [this]() -> std::optional<QString> { return googleToken; };
        s.visitorCounts =
            [this](QString,
                   QuorvelKit::Date) -> QCoro::Task<std::map<QuorvelKit::VisitorPeriod, std::int64_t>> {
            // Only visitor counts are tallied; search reads are not. Both fail together when
            // googleFailure is set.
            ++visitorReads;
            if (googleFailure) throw std::runtime_error(googleFailure->toStdString());
            co_return counts;
        };
        s.searchStats = [this](QString, QuorvelKit::Date)
            -> QCoro::Task<std::map<QuorvelKit::VisitorPeriod, QuorvelKit::SearchStats>> {
            if (googleFailure) throw std::runtime_error(googleFailure->toStdString());
            co_return search;
        };
        // Reports success but leaves googleToken in place; a test that needs it gone has to reset
        // it.
        s.disconnect = []() -> QCoro::Task<bool> { co_return true; };
        visitors = std::make_unique<Quorvel::VisitorsModel>(*defaults, std::move(s));
        return *visitors;
    }

    Quorvel::SalesTool& makeTool(QSize size = QSize(720, 250)) {
        if (!model) makeModel();
        if (!visitors) makeVisitors();
        tool = std::make_unique<Quorvel::SalesTool>(*model, *visitors, *defaults);
        tool->setSettingsOpener([this] { ++settingsOpened; });
        tool->resize(size);
        return *tool;
    }

    // Connects the card processor and refreshes the store once.
    void connectStripe() {
        // The key must be there before the store looks for it through readKey. The wait then runs
        // the refresh to its end, so entries, subscriptions or a failure have to be set before
        // this call.
        keys[QuorvelKit::SalesProvider::stripe] = "rk_test";
        if (!model) makeModel();
        model->reloadConnected();
        QCoro::waitFor(model->refresh());
    }

    void connectGoogle(const QString& property, const QString& site) {
        googleToken = QStringLiteral("token");
        defaults->set(QStringLiteral("features.googleConnect"), true);
        defaults->set(QStringLiteral("google.ga4.property"), property);
        defaults->set(QStringLiteral("google.searchConsole.site"), site);
        if (!visitors) makeVisitors();
        // Covers a store that was built before the token and settings were written. Nothing is
        // fetched here.
        visitors->reloadSettings();
    }

    void setRange(const char* raw) {
        defaults->set(QString::fromLatin1(Quorvel::SalesTool::kRangeKey), QString::fromLatin1(raw));
    }

    QTemporaryDir folder;
    std::shared_ptr<Quorvel::VirtualClock> clock;
    std::unique_ptr<Quorvel::UserDefaults> defaults;
    std::map<QuorvelKit::SalesProvider, QString> keys;
    // Starts filled with the generated sales, unlike subscriptions, which stay empty until a test
    // assigns them.
    std::vector<QuorvelKit::SalesEntry> entries = SalesToolData::sales();
    std::vector<QuorvelKit::SubscriptionRecord> subscriptions;
    std::optional<QuorvelKit::SalesFetchError> failure;
    int fetches = 0;
    std::optional<QString> googleToken;
    std::map<QuorvelKit::VisitorPeriod, std::int64_t> counts;
    std::map<QuorvelKit::VisitorPeriod, QuorvelKit::SearchStats> search;
    int visitorReads = 0;
    std::optional<QString> googleFailure;
    int settingsOpened = 0;
    // Declared before the store that is built on it, because members are destroyed in reverse
    // order.
    Quorvel::SalesPermissions permissions;
    std::unique_ptr<Quorvel::SalesModel> model;
    std::unique_ptr<Quorvel::VisitorsModel> visitors;
    std::unique_ptr<Quorvel::SalesTool> tool;
};
