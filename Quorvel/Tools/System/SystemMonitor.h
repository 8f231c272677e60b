#pragma once
// The live system figures every display shares: one sampler run on its own
// serial queue every 2 s while at least one display is on screen, the
// latest reading and short histories for the charts.
#ifndef Q_MOC_RUN
#include "QuorvelKit/System/SystemSampler.h"
#endif
#include "Quorvel/Foundation/Clock.h"

#include <QObject>

#include <memory>
#include <vector>

namespace Quorvel {

class SerialQueue;

class SystemMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr double kInterval = 2.0;
    static constexpr std::size_t kHistoryLength = 40;

    // A monitor over the given figures; the application reads this machine
    // (machineProbes).
    explicit SystemMonitor(QuorvelKit::SystemSampler::Probes probes, QObject* parent = nullptr);
    ~SystemMonitor() override;
    // The real figures of this machine (/proc, /sys, the home folder).
    static QuorvelKit::SystemSampler::Probes machineProbes();

    const QuorvelKit::SystemReading& reading() const { return reading_; }
    const std::vector<double>& cpuHistory() const { return cpuHistory_; }
    const std::vector<double>& netDownHistory() const { return netDownHistory_; }
    const std::vector<double>& netUpHistory() const { return netUpHistory_; }
    int visible() const { return visible_; }
    bool sampling() const { return timer_ != nullptr; }

    // One more display on screen: the first one samples at once and starts
    // the timer.
    void show();
    // One display fewer; the last one stops the timer.
    void hide();
    // One sample now. `busiest` > 0 also asks for that many of the busiest
    // processes, their shares measured since the previous such sample;
    // busiest() keeps the last list.
    void sampleNow(std::size_t busiest = 0);
    // The busiest processes of the last sample that asked for them,
    // busiest first.
    const std::vector<QuorvelKit::ProcessShare>& busiest() const { return busiest_; }
    // Waits for queued samples (tests).
    void waitForSamples();

Q_SIGNALS:
    void changed();

private:
    void publish(const QuorvelKit::SystemReading& reading, bool withProcesses);

    std::shared_ptr<QuorvelKit::SystemSampler> sampler_;
    std::unique_ptr<SerialQueue> queue_;
    QuorvelKit::SystemReading reading_;
    std::vector<double> cpuHistory_, netDownHistory_, netUpHistory_;
    std::vector<QuorvelKit::ProcessShare> busiest_;
    WorkHandle timer_;
    int visible_ = 0;
};

} // namespace Quorvel
