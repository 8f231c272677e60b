#pragma once
// The one revenue store: which payment providers are connected, every
// connected provider's sales of the loaded history fetched in parallel and
// merged, subscriptions re-read at most every 30 minutes, and the small
// figures other views show. New sales, refunds and disputes go out as
// notices; where the application is put together they reach the alert
// centre. Only the newest refresh publishes.
#ifndef Q_MOC_RUN
#include "Quorvel/Tools/Revenue/RevenueHttp.h"
#include "Quorvel/Tools/Revenue/SalesPermissions.h"
#include "QuorvelKit/Revenue/RevenueProvider.h"
#include "QuorvelKit/Revenue/SaleDetector.h"
#include "QuorvelKit/Revenue/SalesIssue.h"
#include "QuorvelKit/Revenue/Subscriptions.h"
#endif

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace Quorvel {

class SalesDetailStore;
class UserDefaults;
struct SalesFetch;

class SalesModel : public QObject {
    Q_OBJECT
public:
    using SalesProvider = QuorvelKit::SalesProvider;
    using SalesEntry = QuorvelKit::SalesEntry;
    using SalesIssue = QuorvelKit::SalesIssue;
    using Date = QuorvelKit::Date;

    static constexpr double kSubscriptionInterval = 1800;
    static constexpr int kIssuesPerRefresh = 3;

    struct ProviderResult {
        std::vector<SalesEntry> entries;
        std::vector<SalesIssue> issues;
        std::optional<QString> error;
    };

    // What the model calls outside itself: the keyring and the provider
    // clients in the application, fakes in tests.
    struct Services {
        std::function<std::optional<QString>(SalesProvider)> readKey;
        std::function<QCoro::Task<std::vector<SalesEntry>>(QString key, Date since, CancelFlag)> stripeSales;
        std::function<QCoro::Task<std::vector<SalesEntry>>(QString key, Date since, CancelFlag)> dodoPayments;
        std::function<QCoro::Task<std::vector<SalesEntry>>(std::vector<SalesEntry>, QString key, CancelFlag)>
            enrich;
        std::function<QCoro::Task<std::vector<SalesIssue>>(QString key, Date now, CancelFlag)> dodoList;
        std::function<QCoro::Task<std::vector<QuorvelKit::SubscriptionRecord>>(SalesProvider, QString key,
                                                                               CancelFlag)>
            subscriptions;
        // False when the keyring kept the key.
        std::function<bool(SalesProvider)> removeKey;
        // The provider's derived data kept elsewhere (the payment details).
        std::function<void(SalesProvider)> forget;
    };

    // `permissions` is the run's set of refused Stripe permissions: the
    // provider client adds to it, the model reports and empties it.
    SalesModel(UserDefaults& defaults, SalesPermissions& permissions, Services services,
               QObject* parent = nullptr);
    ~SalesModel() override;

    // The keyring and the provider clients, over the run's refused
    // permissions and payment-detail cache.
    static Services apiServices(SalesPermissions& permissions, SalesDetailStore& details);

    // Fetches every connected provider and publishes the outcome; returns
    // after a due subscription read.
    QCoro::Task<> refresh();
    void keysChanged();
    void reloadConnected();
    // Removes the provider's key and everything derived from it. False,
    // with nothing forgotten, when the keyring kept the key (or nothing
    // here can remove it).
    [[nodiscard]] bool disconnect(SalesProvider provider);

    QuorvelKit::CurrencyTotals todayTotals() const;
    int paidCount(int days) const;
    std::vector<double> dailyTotals(int days) const;
    std::vector<std::pair<SalesProvider, SalesEntry>> recentSales(int count) const;

    const std::vector<SalesProvider>& connected() const { return connected_; }
    const std::map<SalesProvider, ProviderResult>& results() const { return results_; }
    const std::optional<Date>& lastRefreshed() const { return lastRefreshed_; }
    bool loading() const { return loading_; }
    const std::vector<SalesEntry>& entries() const { return entries_; }
    const std::vector<QuorvelKit::SubscriptionRecord>& subscriptions() const { return subscriptions_; }
    const std::optional<QuorvelKit::SubscriptionSummary>& subscriptionSummary() const { return summary_; }
    // Far in the future until the first refresh is published.
    Date historyFrom() const { return historyFrom_; }
    const std::set<SalesPermissions::Scope>& refused() const { return refused_; }
    SalesPermissions& permissions() const { return permissions_; }
    std::optional<Date> subscriptionsRead() const { return subscriptionsRead_; }

    static QString lastLookKey(SalesProvider provider);
    static QString lastIssueLookKey(SalesProvider provider);

Q_SIGNALS:
    // Any published property changed.
    void changed();
    // A refresh ended (published or not): for callers that wait.
    void refreshEnded();
    void saleNotice(const QuorvelKit::SaleEvent& sale);
    void issueNotice(const QuorvelKit::SalesIssue& issue);

private:
    QCoro::Task<std::pair<SalesProvider, ProviderResult>> fetchProvider(SalesProvider provider, QString key,
                                                                        Date since, CancelFlag cancel);
    QCoro::Task<> readSubscriptions();
    void postSaleNotices(const std::map<SalesProvider, ProviderResult>& results);
    void postIssueNotices(const std::map<SalesProvider, ProviderResult>& results);
    void dropProvidersNotIn(const std::vector<SalesProvider>& keep);
    void setLoading(bool loading);

    UserDefaults& defaults_;
    SalesPermissions& permissions_;
    Services services_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    std::vector<SalesProvider> connected_;
    std::map<SalesProvider, ProviderResult> results_;
    std::optional<Date> lastRefreshed_;
    bool loading_ = false;
    std::vector<SalesEntry> entries_;
    std::vector<QuorvelKit::SubscriptionRecord> subscriptions_;
    std::optional<QuorvelKit::SubscriptionSummary> summary_;
    Date historyFrom_;
    std::set<SalesPermissions::Scope> refused_;

    int generation_ = 0;
    // Bumped when a provider goes away: a subscription read that started
    // before publishes nothing.
    int subscriptionGeneration_ = 0;
    CancelFlag running_;
    std::map<SalesProvider, QuorvelKit::SaleDetector> detectors_;
    std::map<SalesProvider, QuorvelKit::IssueDetector> issueDetectors_;
    std::optional<Date> subscriptionsRead_;
};

} // namespace Quorvel
