#pragma once
// The owner of the assistant's own notices. While it runs it checks once a
// minute: it asks its sources for the facts of the moment, passes them to
// the rules together with the state the rules carry from one check to the
// next, keeps the moments the user switched on, and hands the notices that
// are due to the voice center as one proactive answer (the most important
// leads, the others become its rows). Agent reports arrive between checks
// and are handed on at once.
//
// It also answers the voice center's question whether a proactive answer
// may be spoken: not in quiet hours, not in a call when the user asked for
// that, and not within two minutes of the last one spoken.
//
// Nothing runs until start(); stop() ends the timer and the voice center's
// question. The state lives as long as the object and is not written to
// disk: after a restart the first check records the sales already there.
#include "Quorvel/Features/Voice/ProactiveSources.h"
#include "Quorvel/Features/Voice/VoiceAnswer.h"
#include "Quorvel/Foundation/Clock.h"

#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Voice/ProactiveMoment.h"
#include "QuorvelKit/Voice/ProactiveRules.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quorvel {

class VoiceCenter;
class VoiceSettings;

class ProactiveCenter : public QObject {
    Q_OBJECT
public:
    static constexpr double kInterval = 60;     // one check a minute: the break and CPU rules count minutes
    static constexpr double kSpeakGap = 120;    // no two notices spoken closer than this
    static constexpr double kAwayAfter = 300;   // idle this long starts an absence
    static constexpr double kNoticeSeconds = 8; // a notice on screen
    static constexpr double kSummarySeconds = 12;

    ProactiveCenter(VoiceSettings& settings, VoiceCenter& voice, std::shared_ptr<ProactiveSources> sources,
                    Clock& clock, std::function<QuorvelKit::Calendar()> calendar, QObject* parent = nullptr);
    ~ProactiveCenter() override;

    void start();
    void stop();
    bool running() const { return bool(timer_); }

    // One check now (the timer's work). With the assistant switched off it
    // does nothing at all.
    void check();
    // A coding agent finished, needs the user or stopped.
    void agentEvent(const ProactiveAgentEvent& event);
    // The due events as the voice center gets them; none when nothing is due.
    static std::optional<VoiceAnswer> answer(const std::vector<QuorvelKit::ProactiveEvent>& events,
                                             const std::map<std::string, std::string>& links,
                                             const std::vector<ProactiveSummaryLine>& summary);
    // The voice center's question: whether a proactive answer stays silent
    // now. A "no" counts as speaking now.
    bool quietNow();

    // The rules' state, for tests and diagnostics.
    const QuorvelKit::ProactiveMemory& memory() const { return memory_; }
    int ticks() const { return ticks_; }
    const std::set<std::string>& seenSales() const { return seenSales_; }
    bool salesFirstRun() const { return salesFirstRun_; }
    double monthBefore() const { return monthBefore_; }
    int activeMinutes() const { return activeMinutes_; }
    const std::map<std::string, int>& runawayStreak() const { return runawayStreak_; }
    std::optional<QuorvelKit::Date> awaySince() const { return awaySince_; }
    const std::map<std::string, int>& awayAgents() const { return awayAgents_; }
    int awaySales() const { return awaySales_; }
    std::optional<QuorvelKit::Date> lastSpoken() const { return lastSpoken_; }

Q_SIGNALS:
    // Every answer handed to the voice center.
    void presented(const QString& text);

private:
    bool on(QuorvelKit::ProactiveMoment moment) const;
    void pause();
    void deliver(const std::vector<QuorvelKit::ProactiveEvent>& events,
                 const std::vector<ProactiveSummaryLine>& summary,
                 const std::map<std::string, std::string>& links);
    std::vector<std::string> awaySummary() const;

    VoiceSettings& settings_;
    VoiceCenter& voice_;
    std::shared_ptr<ProactiveSources> sources_;
    Clock& clock_;
    std::function<QuorvelKit::Calendar()> calendar_;

    QuorvelKit::ProactiveMemory memory_;
    WorkHandle timer_;
    int ticks_ = 0;
    std::set<std::string> seenSales_;
    bool salesFirstRun_ = true;
    double monthBefore_ = 0;
    std::string salesMonth_; // the month key monthBefore belongs to
    int activeMinutes_ = 0;
    std::map<std::string, int> runawayStreak_;
    std::optional<QuorvelKit::Date> awaySince_;
    std::map<std::string, int> awayAgents_;
    int awaySales_ = 0;
    std::optional<QuorvelKit::Date> lastSpoken_;
    std::optional<ProactiveTimers::Phase> lastPhase_;
    std::optional<QuorvelKit::Date> lastCountdownEnd_;
    // Windows as last seen, kept through their reset so the reset notice
    // sees the share used before it.
    std::vector<QuorvelKit::ProactiveRules::LimitWindow> lastWindows_;
};

} // namespace Quorvel
