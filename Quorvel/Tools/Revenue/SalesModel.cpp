/*
 * Turns stored provider keys into sales figures. refresh() re-reads the keys, starts one fetch per
 * connected provider, gathers the answers into results_ and flattens them into entries_, which the
 * small figures are computed from. Notices go out after that publication, and a subscription read
 * follows when one is due. A coroutine here can outlast the state it started with, so after
 * waiting it checks life_ for a destroyed model, then a generation counter and its cancel flag for
 * changed providers. Losing a key goes through dropProvidersNotIn, which clears the provider's
 * data and makes running work stale.
 */
#include "Quorvel/Tools/Revenue/SalesModel.h"

#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Revenue/SalesAPI.h"
#include "Quorvel/Tools/Revenue/SalesDetailStore.h"
#include "Quorvel/Tools/Revenue/SalesKeys.h"
#include "QuorvelKit/Revenue/SalesDaily.h"

#include <algorithm>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

// Later than any entry: the open end of "from the start of today on".
constexpr Date kDistantFuture = Date::fromUnix(64'092'211'200.0);

QCoro::Task<std::vector<SalesEntry>> apiStripeSales(SalesPermissions& permissions, QString key, Date since,
                                                    CancelFlag cancel) {
    // Only the entries of the fetch are passed on. The key is a by-value parameter, so it lives in
    // this coroutine's frame while the request is pending; permissions is a reference and must
    // outlive the task.
    SalesFetch fetch = co_await SalesAPI::stripeSales(permissions, key, since, cancel);
    co_return std::move(fetch.entries);
}

QCoro::Task<std::vector<SalesEntry>> apiDodoPayments(QString key, Date since, CancelFlag cancel) {
    SalesFetch fetch = co_await SalesAPI::dodoPayments(key, since, cancel);
    co_return std::move(fetch.entries);
}

} // namespace

// The lambdas capture both arguments by reference, and readSubscriptions copies the whole Services
// into its tasks, so permissions and details have to outlive the model and those tasks too.
SalesModel::Services SalesModel::apiServices(SalesPermissions& permissions, SalesDetailStore& details) {
    Services s;
    s.readKey = [](SalesProvider provider) { return SalesKeys::read(provider); };
    // This lambda is not a coroutine itself. It calls one whose frame holds its own parameters, so
    // the running task does not depend on the lambda's captures staying alive.
    s.stripeSales = [&permissions](QString key, Date since, CancelFlag cancel) {
        return apiStripeSales(permissions, std::move(key), since, std::move(cancel));
    };
    s.dodoPayments = apiDodoPayments;
    s.enrich = [&details](std::vector<SalesEntry> entries, QString key, CancelFlag cancel) {
        return details.enrich(std::move(entries), key, cancel);
    };
    s.dodoList = [](QString key, Date now, CancelFlag cancel) {
        return SalesAPI::dodoList(key, now, cancel);
    };
    s.subscriptions = [&permissions, &details](SalesProvider provider, QString key, CancelFlag cancel) {
        return SalesAPI::subscriptions(permissions, provider, key, details, cancel);
    };
    s.removeKey = [](SalesProvider provider) { return SalesKeys::remove(provider); };
    // Only Dodo clears the detail store; for Stripe the call does nothing.
    s.forget = [&details](SalesProvider provider) {
        if (provider == SalesProvider::dodo) details.clear();
    };
    return s;
}

SalesModel::SalesModel(UserDefaults& defaults, SalesPermissions& permissions, Services services,
                       QObject* parent)
    : QObject(parent), defaults_(defaults), permissions_(permissions), services_(std::move(services)),
      historyFrom_(kDistantFuture), running_(makeCancelFlag()) {
    // Reads services_ rather than the parameter, which has been moved from by now. connected_ can
    // only gain members when readKey is set, which is why refresh and readSubscriptions call
    // readKey without testing it again.
    for (SalesProvider provider : SalesProviders::kAllCases)
        if (services_.readKey && services_.readKey(provider)) connected_.push_back(provider);
}

// Tasks hold copies of this flag and can see the cancellation after the model is gone. The members
// are destroyed next, life_ among them, which makes the weak pointers held by refresh and
// readSubscriptions expire.
SalesModel::~SalesModel() {
    running_->store(true);
}

// The provider's raw value is part of a stored key, so changing it would lose the time of the last
// look. The text is read up to its terminating null.
QString SalesModel::lastLookKey(SalesProvider provider) {
    return QStringLiteral("sales.lastLook.") + QString::fromUtf8(SalesProviders::rawValue(provider).data());
}

// Kept apart from the sales key because postSaleNotices has already moved that one to the present
// when postIssueNotices runs in the same refresh; a shared key would leave no interval to search.
QString SalesModel::lastIssueLookKey(SalesProvider provider) {
    return QStringLiteral("sales.lastIssueLook.") +
           QString::fromUtf8(SalesProviders::rawValue(provider).data());
}

void SalesModel::setLoading(bool loading) {
    if (loading_ == loading) return;
    loading_ = loading;
    Q_EMIT changed();
}

// Clears here as well as in reloadConnected: when a key is replaced for a provider that was
// already connected, the list stays equal and reloadConnected returns before its own clearing.
// Resetting subscriptionsRead_ makes the next refresh read subscriptions regardless of the
// interval.
void SalesModel::keysChanged() {
    permissions_.clear();
    subscriptionsRead_.reset();
    reloadConnected();
}

void SalesModel::reloadConnected() {
    std::vector<SalesProvider> now;
    for (SalesProvider provider : SalesProviders::kAllCases)
        if (services_.readKey && services_.readKey(provider)) now.push_back(provider);
    // Both lists are built in the order of kAllCases, so comparing the vectors compares the sets.
    if (now == connected_) return;
    const std::vector<SalesProvider> before = connected_;
    // Must be assigned before dropProvidersNotIn, which rebuilds entries_ from connected_.
    connected_ = now;
    permissions_.clear();
    subscriptionsRead_.reset();
    // Only a loss triggers the cleanup. Going from Stripe and Dodo to Stripe alone gives true;
    // going from Stripe to both gives false, and work already running carries on.
    const bool removed = std::any_of(before.begin(), before.end(), [&](SalesProvider p) {
        return std::find(now.begin(), now.end(), p) == now.end();
    });
    if (removed) dropProvidersNotIn(now);
    Q_EMIT changed();
}

void SalesModel::dropProvidersNotIn(const std::vector<SalesProvider>& keep) {
    auto kept = [&](SalesProvider p) { return std::find(keep.begin(), keep.end(), p) != keep.end(); };
    bool dropped = false;
    for (SalesProvider provider : SalesProviders::kAllCases) {
        if (kept(provider)) continue;
        dropped = results_.erase(provider) > 0 || dropped;
        detectors_.erase(provider);
        issueDetectors_.erase(provider);
        // Subscription records name their provider by its raw string, not by the enum, so they are
        // matched on that.
        const std::string raw(SalesProviders::rawValue(provider));
        const auto before = subscriptions_.size();
        std::erase_if(subscriptions_, [&](const SubscriptionRecord& r) { return r.provider == raw; });
        dropped = dropped || subscriptions_.size() != before;
    }
    // Work that started with the old providers must not bring their data back.
    ++generation_;
    ++subscriptionGeneration_;
    // Cancels the old work through the flag it holds, then installs a fresh one. Without the
    // replacement the next refresh would start out cancelled.
    running_->store(true);
    running_ = makeCancelFlag();
    // Set directly because reloadConnected emits changed() afterwards. The refresh made stale
    // above leaves at its generation check, before its own setLoading(false), so loading_ would
    // otherwise stay true.
    loading_ = false;
    entries_.clear();
    for (SalesProvider provider : connected_)
        if (auto it = results_.find(provider); it != results_.end())
            entries_.insert(entries_.end(), it->second.entries.begin(), it->second.entries.end());
    // While another provider remains, its figures are still shown, and so is the time they were
    // read.
    if (connected_.empty()) lastRefreshed_.reset();
    summary_ = SalesSubscriptions::summary(subscriptions_, Clock::shared().now(), userCalendar());
    (void)dropped;
}

bool SalesModel::disconnect(SalesProvider provider) {
    // While the key is stored the provider is still connected, and what was
    // read with it still belongs to it.
    if (!services_.removeKey || !services_.removeKey(provider)) return false;
    // Comes after the key is gone, and before keysChanged, whose changed() signal should find the
    // derived data already forgotten. keysChanged then notices the missing key and drops the
    // provider's results.
    if (services_.forget) services_.forget(provider);
    keysChanged();
    return true;
}

QCoro::Task<std::pair<SalesProvider, SalesModel::ProviderResult>>
SalesModel::fetchProvider(SalesProvider provider, QString key, Date since, CancelFlag cancel) {
    ProviderResult result;
    std::exception_ptr failure;
    try {
        if (provider == SalesProvider::stripe) {
            result.entries = co_await services_.stripeSales(key, since, cancel);
            // Stripe's issues are derived from the entries just fetched, so they need no request
            // of their own, unlike Dodo's below.
            result.issues = SalesIssue::stripe(result.entries);
        } else {
            std::vector<SalesEntry> entries = co_await services_.dodoPayments(key, since, cancel);
            // Inside the same try as the payments: an error while enriching fails the whole
            // provider.
            if (services_.enrich) entries = co_await services_.enrich(std::move(entries), key, cancel);
            result.entries = std::move(entries);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The error travels as text with empty lists; refresh fills in the earlier figures if there
    // are any.
    if (failure) co_return std::pair{provider, ProviderResult{{}, {}, SalesAPI::describe(failure)}};
    if (provider == SalesProvider::dodo && services_.dodoList) {
        // Refunds and disputes are extra: their failure is silent.
        try {
            result.issues = co_await services_.dodoList(key, Clock::shared().now(), cancel);
        } catch (...) {
            result.issues.clear();
        }
    }
    co_return std::pair{provider, std::move(result)};
}

QCoro::Task<> SalesModel::refresh() {
    const std::weak_ptr<int> life = life_;
    reloadConnected();
    if (connected_.empty()) {
        results_.clear();
        entries_.clear();
        Q_EMIT changed();
        Q_EMIT refreshEnded();
        co_return;
    }
    // Taken after reloadConnected, which may raise the counter itself. The cancel flag below is
    // read after it for the same reason, since it may have been replaced.
    const int generation = ++generation_;
    setLoading(true);
    const Date since = SalesDaily::fetchStart(Clock::shared().now(), userCalendar());
    const CancelFlag cancel = running_;

    std::vector<QCoro::Task<std::pair<SalesProvider, ProviderResult>>> children;
    for (SalesProvider provider : std::vector<SalesProvider>(connected_)) {
        const auto key = services_.readKey(provider);
        // The key can disappear between reloadConnected and this read; such a provider is left out
        // of this round.
        if (!key) continue;
        // A QCoro task starts running when it is created, so the fetches overlap. The loop below
        // only collects them in order, and the total wait is about that of the slowest.
        children.push_back(fetchProvider(provider, *key, since, cancel));
    }
    std::map<SalesProvider, ProviderResult> collected;
    for (auto& child : children) {
        auto [provider, result] = co_await child;
        // Nothing of the model may be touched once it is destroyed, so this check comes before any
        // member is used after a wait.
        if (life.expired()) co_return;
        collected[provider] = std::move(result);
    }
    if (life.expired()) co_return;
    // A newer refresh or a dropped provider has taken over. loading_ is left alone because it now
    // belongs to that one, but waiting callers are still told that this refresh ended.
    if (generation != generation_) {
        Q_EMIT refreshEnded();
        co_return;
    }
    setLoading(false);
    if (cancel->load()) {
        Q_EMIT refreshEnded();
        co_return;
    }
    // A provider that failed this time keeps its last good figures beside
    // its error: one failed request must not read as no sales at all.
    for (auto& [provider, result] : collected) {
        // The error stays set beside the restored figures, so the notice functions skip this
        // provider and do not go through old entries again.
        if (!result.error) continue;
        const auto before = results_.find(provider);
        if (before == results_.end()) continue;
        result.entries = before->second.entries;
        result.issues = before->second.issues;
    }
    results_ = std::move(collected);
    entries_.clear();
    for (SalesProvider provider : connected_)
        if (auto it = results_.find(provider); it != results_.end())
            entries_.insert(entries_.end(), it->second.entries.begin(), it->second.entries.end());
    historyFrom_ = since;
    lastRefreshed_ = Clock::shared().now();
    Q_EMIT changed();
    // Runs after results_ and entries_ are replaced and announced: the notice carries today's
    // totals, which are computed from entries_.
    postSaleNotices(results_);
    postIssueNotices(results_);
    // A snapshot for the views, since provider requests may have added refusals to the shared set.
    // readSubscriptions takes another one after its own requests.
    refused_ = permissions_.copy();
    Q_EMIT changed();
    const Date now = Clock::shared().now();
    // The comparison is strict: 1800 seconds after the last read is still too early, 1801 is due.
    if (!subscriptionsRead_ || now.secondsSince(*subscriptionsRead_) > kSubscriptionInterval) {
        co_await readSubscriptions();
        if (life.expired()) co_return;
    }
    Q_EMIT refreshEnded();
}

QCoro::Task<> SalesModel::readSubscriptions() {
    const std::weak_ptr<int> life = life_;
    // Stamped before the requests, so another refresh during the wait does not start a second
    // read.
    subscriptionsRead_ = Clock::shared().now();
    const int generation = subscriptionGeneration_;
    const CancelFlag cancel = running_;
    // Captures nothing and takes its services by value, so each task owns what it calls, whatever
    // happens to the model. A thrown error becomes an empty list, which lets the other provider's
    // records through.
    auto child = [](Services services, SalesProvider provider, QString key,
                    CancelFlag cancel) -> QCoro::Task<std::vector<SubscriptionRecord>> {
        try {
            co_return co_await services.subscriptions(provider, key, cancel);
        } catch (...) {
        }
        co_return std::vector<SubscriptionRecord>{};
    };
    std::vector<QCoro::Task<std::vector<SubscriptionRecord>>> children;
    for (SalesProvider provider : std::vector<SalesProvider>(connected_)) {
        const auto key = services_.readKey(provider);
        if (!key || !services_.subscriptions) continue;
        children.push_back(child(services_, provider, *key, cancel));
    }
    std::vector<SubscriptionRecord> all;
    for (auto& c : children) {
        auto list = co_await c;
        if (life.expired()) co_return;
        all.insert(all.end(), list.begin(), list.end());
    }
    if (generation != subscriptionGeneration_ || cancel->load()) co_return;
    subscriptions_ = std::move(all);
    summary_ = SalesSubscriptions::summary(subscriptions_, Clock::shared().now(), userCalendar());
    refused_ = permissions_.copy();
    Q_EMIT changed();
}

void SalesModel::postSaleNotices(const std::map<SalesProvider, ProviderResult>& results) {
    const Date now = Clock::shared().now();
    const CurrencyTotals today = todayTotals();
    for (const auto& [provider, result] : results) {
        // The stored look time is not moved for a failed provider, so the next successful refresh
        // still searches from the last good look.
        if (result.error) continue;
        const QString key = lastLookKey(provider);
        const std::optional<Date> since = defaults_.dateValue(key);
        SaleDetector& detector = detectors_[provider];
        const auto sales = detector.newSales(result.entries, since, now);
        // Written after newSales has used the previous value; the next look starts from here.
        defaults_.set(key, now);
        if (auto event = SaleEvent::make(std::string(SalesProviders::rawValue(provider)), sales, today, now))
            Q_EMIT saleNotice(*event);
    }
}

void SalesModel::postIssueNotices(const std::map<SalesProvider, ProviderResult>& results) {
    const Date now = Clock::shared().now();
    for (const auto& [provider, result] : results) {
        if (result.error) continue;
        const QString key = lastIssueLookKey(provider);
        const std::optional<Date> since = defaults_.dateValue(key);
        IssueDetector& detector = issueDetectors_[provider];
        const auto issues = detector.newIssues(result.issues, since, now);
        defaults_.set(key, now);
        // Keeps the last kIssuesPerRefresh items: with 5 new issues first is 2, so indexes 2, 3
        // and 4 go out; with 2 issues it is 0 and both do.
        const std::size_t first =
            issues.size() > std::size_t(kIssuesPerRefresh) ? issues.size() - kIssuesPerRefresh : 0;
        for (std::size_t i = first; i < issues.size(); ++i)
            Q_EMIT issueNotice(issues[i]);
    }
}

CurrencyTotals SalesModel::todayTotals() const {
    const Date now = Clock::shared().now();
    return SalesDaily::window(entries_, userCalendar().startOfDay(now), kDistantFuture).totals;
}

int SalesModel::paidCount(int days) const {
    // Out-of-range requests are pulled in rather than refused: 0 counts as 1 day and 45 as 30.
    const int n = std::clamp(days, 1, 30);
    const Date start = SalesDaily::start(n, Clock::shared().now(), userCalendar());
    return int(SalesDaily::window(entries_, start, kDistantFuture).paid);
}

std::vector<double> SalesModel::dailyTotals(int days) const {
    const int n = std::clamp(days, 1, 30);
    // One series cannot mix currencies, so only the main one is plotted. A day without sales in it
    // gives 0.0, which keeps the days evenly spaced.
    const std::string main = SalesDaily::mainCurrency(entries_);
    std::vector<double> values;
    for (const SalesDay& day : SalesDaily::bucket(entries_, n, Clock::shared().now(), userCalendar())) {
        auto it = day.totals.find(main);
        values.push_back(it == day.totals.end() ? 0.0 : SalesDaily::major(it->second, main));
    }
    return values;
}

std::vector<std::pair<SalesProvider, SalesEntry>> SalesModel::recentSales(int count) const {
    std::vector<std::pair<SalesProvider, SalesEntry>> pairs;
    if (count <= 0) return pairs;
    for (SalesProvider provider : connected_) {
        auto it = results_.find(provider);
        if (it == results_.end()) continue;
        for (const auto& entry : it->second.entries)
            if (entry.paid) pairs.emplace_back(provider, entry);
    }
    // Newest first. The sort is stable, so entries with equal dates stay in the order of
    // connected_, then in the order their provider delivered them.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.second.date > b.second.date; });
    if (pairs.size() > std::size_t(count)) pairs.erase(pairs.begin() + count, pairs.end());
    return pairs;
}

} // namespace Quorvel
