/*
 * Samples the machine on a timer while displays are counted as visible, and keeps the results for
 * them. show() and hide() keep the count; sampleNow() queues the sampler's work, and publish()
 * stores the reading, extends the histories and then signals the change.
 */
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Foundation/SerialQueue.h"

#include <QDir>

#include <chrono>
#include <thread>

namespace Quorvel {

SystemMonitor::SystemMonitor(QuorvelKit::SystemSampler::Probes probes, QObject* parent)
    : QObject(parent), sampler_(std::make_shared<QuorvelKit::SystemSampler>(std::move(probes))),
      queue_(std::make_unique<SerialQueue>("app.quorvel.system")) {
    // Gives displays a valid reading before the first sample arrives.
    reading_ = sampler_->empty();
}

SystemMonitor::~SystemMonitor() {
    // The timer's callback captures this.
    if (timer_) timer_->cancel();
}

QuorvelKit::SystemSampler::Probes SystemMonitor::machineProbes() {
    return QuorvelKit::SystemSampler::filesUnder(
        "/", QDir::homePath().toStdString(),
        [] {
            return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        },
        [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); });
}

void SystemMonitor::show() {
    ++visible_;
    if (timer_) return;
    sampleNow();
    timer_ = MainQueue::every(kInterval, [this] { sampleNow(); });
}

void SystemMonitor::hide() {
    // An unmatched hide() leaves the count at zero rather than below it.
    if (visible_ <= 1) {
        visible_ = 0;
        if (timer_) timer_->cancel();
        timer_.reset();
        return;
    }
    --visible_;
}

void SystemMonitor::sampleNow(std::size_t busiest) {
    // The sampler is shared with the queued job, so a monitor that goes away
    // never leaves a job with a dangling sampler.
    queue_->async([sampler = sampler_, busiest] { return sampler->sample(busiest); }, this,
                  [this, busiest](QuorvelKit::SystemReading reading) { publish(reading, busiest > 0); });
}

void SystemMonitor::waitForSamples() {
    queue_->waitUntilIdle();
}

void SystemMonitor::publish(const QuorvelKit::SystemReading& reading, bool withProcesses) {
    reading_ = reading;
    // Timer samples ask for no processes, so they must not wipe the last list.
    if (withProcesses) busiest_ = reading.busiest;
    auto push = [](std::vector<double>& history, double value) {
        history.push_back(value);
        // Drops the oldest values: at 41 entries, the first one goes.
        if (history.size() > kHistoryLength) history.erase(history.begin(), history.end() - kHistoryLength);
    };
    push(cpuHistory_, reading.cpu);
    push(netDownHistory_, reading.netDown);
    push(netUpHistory_, reading.netUp);
    Q_EMIT changed();
}

} // namespace Quorvel
