/*
 * Turns limit snapshots into the glance and into alert cards. Snapshots reach evaluate() from the
 * store's change signal and from the timer's tick, which first asks the store to poll. The two
 * switches decide whether the timer exists; evaluate() itself runs on store changes either way.
 */
#include "Quorvel/Features/Alerts/LimitWatch.h"

#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"

namespace Quorvel {

using QuorvelKit::AILimitSnapshot;
using QuorvelKit::AIProvider;

LimitWatch::LimitWatch(AIUsageStore& store, AppSettings& settings, AgentAlerts& alerts, QObject* parent)
    : QObject(parent), store_(store), settings_(settings), alerts_(alerts) {}

LimitWatch::~LimitWatch() {
    if (timer_) timer_->cancel();
}

void LimitWatch::start() {
    // A second run would connect the signals again and evaluate each change twice.
    if (started_) return;
    started_ = true;
    connect(&store_, &AIUsageStore::snapshotsChanged, this, [this] { evaluate(store_.snapshots()); });
    evaluate(store_.snapshots());
    connect(&settings_, &AppSettings::closedStyleChanged, this, &LimitWatch::switchesChanged);
    connect(&alerts_, &AgentAlerts::limitAlertsChanged, this, &LimitWatch::switchesChanged);
    switchesChanged();
}

void LimitWatch::switchesChanged() {
    setTimer(alerts_.limitAlerts(), settings_.closedStyle() == QuorvelKit::ClosedStyle::agentLimit);
}

void LimitWatch::setTimer(bool alerts, bool glance) {
    if (!alerts) {
        // Done even when the glance keeps the timer alive, so steps tracked before the alerts went
        // off do not carry over.
        tracker_.forget();
        if (!glance) {
            if (timer_) timer_->cancel();
            timer_.reset();
            return;
        }
    }
    // A running timer is kept, so flipping one switch while the other holds it neither polls again
    // nor restarts the interval.
    if (timer_) return;
    store_.pollLimits(Clock::shared().now());
    QPointer<LimitWatch> self(this);
    timer_ = MainQueue::every(kPollInterval, [self] {
        if (self) self->tick();
    });
}

void LimitWatch::tick() {
    store_.pollLimits(Clock::shared().now());
    // Evaluated even if the poll changed nothing, because the results also depend on the current
    // time.
    evaluate(store_.snapshots());
}

void LimitWatch::evaluate(const std::map<AIProvider, AILimitSnapshot>& snapshots) {
    const QuorvelKit::Date now = Clock::shared().now();
    const auto pick = QuorvelKit::LimitGlance::pick(snapshots, now);
    if (pick != glance_) {
        glance_ = pick;
        Q_EMIT glanceChanged();
    }
    // The glance is settled above, as it must update with alerts off too.
    if (!alerts_.limitAlerts()) return;
    for (AIProvider provider : QuorvelKit::kAllAIProviders) {
        const auto it = snapshots.find(provider);
        if (it == snapshots.end() || it->second.status != AILimitSnapshot::Status::connected) continue;
        for (const auto& alert : tracker_.update(provider, it->second.windows, now, alerts_.limitSteps()))
            alerts_.limit(alert);
    }
}

} // namespace Quorvel
