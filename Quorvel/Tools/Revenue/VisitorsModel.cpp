/*
 * Keeps the Google visitor and search figures in step with the stored settings. refresh() first
 * rereads those settings, then awaits the counts and the search figures in turn, and emits
 * changed() as results arrive. generation_ marks which settings a read belongs to, and life_ tells
 * a resumed coroutine whether the model still exists.
 */
#include "Quorvel/Tools/Revenue/VisitorsModel.h"

#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Revenue/GoogleAPI.h"
#include "Quorvel/Tools/Revenue/RevenueHttp.h"

namespace Quorvel {

using namespace QuorvelKit;

VisitorsModel::Services VisitorsModel::googleServices(GoogleAPI::TokenCache& tokens) {
    Services s;
    s.refreshToken = [] { return GoogleAPI::refreshToken(); };
    // The token cache is captured by reference, so it must outlive the returned services.
    s.visitorCounts = [&tokens](QString property, Date now) {
        return GoogleAPI::visitorCounts(tokens, std::move(property), now);
    };
    s.searchStats = [&tokens](QString site, Date now) {
        return GoogleAPI::searchStats(tokens, std::move(site), now);
    };
    s.disconnect = [&tokens] { return GoogleAPI::disconnect(tokens); };
    return s;
}

VisitorsModel::VisitorsModel(UserDefaults& defaults, Services services, QObject* parent)
    : QObject(parent), defaults_(defaults), services_(std::move(services)) {
    reloadSettings();
}

void VisitorsModel::reloadSettings() {
    // Both the flag and a stored token are needed; with either missing, property and site stay
    // empty.
    const bool connected = defaults_.boolValue(QStringLiteral("features.googleConnect")).value_or(false) &&
                           services_.refreshToken && services_.refreshToken().has_value();
    QString property;
    QString site;
    if (connected) {
        property = defaults_.stringValue(QStringLiteral("google.ga4.property")).value_or(QString());
        site = defaults_.stringValue(QStringLiteral("google.searchConsole.site")).value_or(QString());
    }
    // Unchanged settings keep the figures and lastRead_, which matters because each refresh()
    // passes through here.
    if (connected == connected_ && property == property_ && site == site_) return;
    connected_ = connected;
    property_ = property;
    site_ = site;
    counts_.clear();
    search_.clear();
    error_.reset();
    lastRead_.reset();
    // A read that started under the old settings must not publish.
    ++generation_;
    Q_EMIT changed();
}

QCoro::Task<> VisitorsModel::refresh(bool force) {
    // The model may be destroyed during a co_await, so this is tested before a member is touched
    // again.
    const std::weak_ptr<int> life = life_;
    reloadSettings();
    if (!isReady()) co_return;
    // 180 seconds after a full read this returns; at 240 it reads again. A failed read leaves
    // lastRead_ alone, so it adds no wait.
    if (!force && lastRead_ && Clock::shared().now().secondsSince(*lastRead_) < kReadInterval) co_return;
    const int generation = generation_;
    loading_ = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        if (!property_.isEmpty()) {
            auto counts = co_await services_.visitorCounts(property_, Clock::shared().now());
            if (life.expired()) co_return;
            if (generation != generation_) co_return;
            counts_ = std::move(counts);
            // Counts show before the search figures arrive, and stay if that second read fails.
            Q_EMIT changed();
        }
        if (!site_.isEmpty()) {
            auto search = co_await services_.searchStats(site_, Clock::shared().now());
            if (life.expired()) co_return;
            if (generation != generation_) co_return;
            search_ = std::move(search);
        }
    } catch (...) {
        // Held until the checks below have run, so a failure under old settings is not shown.
        failure = std::current_exception();
    }
    if (life.expired()) co_return;
    if (generation != generation_) {
        loading_ = false;
        Q_EMIT changed();
        co_return;
    }
    if (failure) {
        bool cancelled = false;
        try {
            std::rethrow_exception(failure);
        } catch (const CancelledError&) {
            cancelled = true;
        } catch (...) {
        }
        // A cancelled read leaves the earlier error text standing.
        if (!cancelled) error_ = GoogleAPI::describe(failure);
    } else {
        error_.reset();
        lastRead_ = Clock::shared().now();
    }
    loading_ = false;
    Q_EMIT changed();
}

QCoro::Task<bool> VisitorsModel::disconnectGoogle() {
    const std::weak_ptr<int> life = life_;
    // Raised before the wait, so a read in flight is already outdated while the sign-out runs.
    ++generation_;
    bool told = true;
    if (services_.disconnect) told = co_await services_.disconnect();
    if (life.expired()) co_return told;
    defaults_.set(QStringLiteral("google.ga4.property"), QString());
    defaults_.set(QStringLiteral("google.searchConsole.site"), QString());
    loading_ = false;
    reloadSettings();
    // reloadSettings() returns early when no setting differs, so the figures are cleared here as
    // well.
    counts_.clear();
    search_.clear();
    Q_EMIT changed();
    co_return told;
}

} // namespace Quorvel
