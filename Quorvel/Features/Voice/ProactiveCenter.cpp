/*
 * Watches a set of sources on a timer and turns what they report into short spoken or shown
 * notices. Each check() refreshes the sources, runs the rules of the switched-on moments, gathers
 * their events and passes them to deliver(), which merges them through answer() into one
 * VoiceAnswer for the voice center. Agent events arrive from outside through agentEvent() and take
 * the same last steps. What was seen at the previous check lives in members, and memory_ keeps
 * keys that stop the same thing being announced twice. start() installs the timer and the quiet
 * hook, stop() removes them, and pause() clears the running state while the assistant is off.
 */
#include "Quorvel/Features/Voice/ProactiveCenter.h"
#include "Quorvel/Foundation/QtText.h"

#include "Quorvel/Features/Voice/VoiceCenter.h"
#include "Quorvel/Features/Voice/VoiceSettings.h"

#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <QPointer>
#include <QUrl>

#include <cmath>
#include <utility>

namespace Quorvel {

using QuorvelKit::Date;
using QuorvelKit::ProactiveEvent;
using QuorvelKit::ProactiveMoment;
namespace Rules = QuorvelKit::ProactiveRules;

// Converts to hundredths before formatting: 12.5 becomes 1250. Converting a double that does not
// fit into a 64-bit integer is undefined, so NaN, infinity and anything beyond 9e18 (the type ends
// near 9.22e18) are shown as 0 instead.
std::string ProactiveSources::money(double amount, const std::string& currency) {
    double minor = std::round(amount * 100);
    if (!std::isfinite(minor) || std::fabs(minor) > 9e18) minor = 0;
    return QuorvelKit::VoiceSkillMath::money(static_cast<std::int64_t>(minor), currency);
}

namespace {

// The tool that a notice can open; nullopt means it gets no open chip. The switch lists each
// moment without a default, so compilers that check enum switches can point out a new one. The
// return after it covers values outside the enum.
std::optional<QuorvelKit::ToolID> toolOf(ProactiveMoment moment) {
    using QuorvelKit::ToolID;
    switch (moment) {
    case ProactiveMoment::agentDone:
    case ProactiveMoment::aiLimit:
    case ProactiveMoment::limitReset:
        return ToolID::aiUsage;
    case ProactiveMoment::meetingSoon:
        return ToolID::calendar;
    case ProactiveMoment::newSale:
        return ToolID::sales;
    case ProactiveMoment::focusDone:
        return ToolID::timers;
    case ProactiveMoment::rainSoon:
        return ToolID::weather;
    case ProactiveMoment::battery:
    case ProactiveMoment::diskLow:
    case ProactiveMoment::runawayProcess:
        return ToolID::system;
    case ProactiveMoment::stockMove:
        return ToolID::stocks;
    case ProactiveMoment::morningBrief:
    case ProactiveMoment::welcomeBack:
    case ProactiveMoment::eveningWrap:
    case ProactiveMoment::breakNudge:
        return std::nullopt;
    }
    return std::nullopt;
}

// Unlike toolOf() this has a default, so a moment added later is neutral until it is listed here.
VoiceTone toneOf(const ProactiveEvent& event) {
    switch (event.moment) {
    case ProactiveMoment::aiLimit:
    case ProactiveMoment::diskLow:
    case ProactiveMoment::runawayProcess:
        return VoiceTone::warning;
    case ProactiveMoment::battery:
        // A full battery is good news, and other battery events are warnings. They share one
        // moment, so the key tells them apart and has to stay the same text as the key the battery
        // rule gives its event.
        return event.key == "battery|full" ? VoiceTone::good : VoiceTone::warning;
    case ProactiveMoment::newSale:
    case ProactiveMoment::limitReset:
    case ProactiveMoment::focusDone:
        return VoiceTone::good;
    default:
        return VoiceTone::neutral;
    }
}

// The day key with a two-digit hour after it, so 7 o'clock ends in T07 and 15 o'clock in T15. It
// changes every hour.
std::string hourKey(const QuorvelKit::Calendar& calendar, Date now) {
    const int hour = calendar.components(now).hour;
    return calendar.dayKey(now) + (hour < 10 ? "T0" : "T") + std::to_string(hour);
}

} // namespace

ProactiveCenter::ProactiveCenter(VoiceSettings& settings, VoiceCenter& voice,
                                 std::shared_ptr<ProactiveSources> sources, Clock& clock,
                                 std::function<QuorvelKit::Calendar()> calendar, QObject* parent)
    : QObject(parent), settings_(settings), voice_(voice), sources_(std::move(sources)), clock_(clock),
      calendar_(std::move(calendar)) {
    // Missing sources or a missing calendar get stand-by defaults here, which is why the rest of
    // the class uses both without a null check. Nothing runs until start().
    if (!sources_) sources_ = std::make_shared<ProactiveSources>();
    if (!calendar_) calendar_ = [] { return QuorvelKit::Calendar("UTC"); };
}

ProactiveCenter::~ProactiveCenter() {
    // Takes the quiet hook back out of the voice center, so the voice center must outlive this
    // object.
    stop();
}

void ProactiveCenter::start() {
    // A second start() does nothing, which keeps a single timer running.
    if (timer_) return;
    QPointer<ProactiveCenter> self(this);
    // Both callbacks hold a guarded pointer, so a late call after this object is gone does
    // nothing. The hook is set before the first check because that check may already present
    // something.
    voice_.setProactiveQuiet([self] { return self ? self->quietNow() : false; });
    timer_ = clock_.every(kInterval, [self] {
        if (self) self->check();
    });
    // The first check records what is there already (the sales of the
    // day, the timers' state) so that only what follows is announced.
    check();
}

// Ends the timer and the hook but keeps the remembered sales, keys and timer state. Resetting
// timer_ is what lets start() work again.
void ProactiveCenter::stop() {
    if (!timer_) return;
    timer_->cancel();
    timer_.reset();
    voice_.setProactiveQuiet({});
}

bool ProactiveCenter::on(ProactiveMoment moment) const {
    return settings_.enabled() && settings_.moments().contains(moment);
}

// Answers whether a notice should stay silent, and a "no" has an effect: it records now as the
// last time spoken, so notices within kSpeakGap of it are held quiet. Call it just once for each
// notice, when it is about to be spoken. The call state is asked for only if the user wants quiet
// in calls.
bool ProactiveCenter::quietNow() {
    const Date now = clock_.now();
    const auto calendar = calendar_();
    bool quiet = Rules::inQuietHours(now, settings_.quietStart(), settings_.quietEnd(), calendar) ||
                 (settings_.quietInCalls() && sources_->inCall()) ||
                 Rules::spokenRecently(lastSpoken_, now, kSpeakGap);
    if (!quiet) lastSpoken_ = now;
    return quiet;
}

// One line for each agent that reported and one for sales. Three reports from an agent read
// "reported 3 times", one reads "reported once", and no sales give no line.
std::vector<std::string> ProactiveCenter::awaySummary() const {
    std::vector<std::string> lines;
    for (const auto& [agent, count] : awayAgents_)
        lines.push_back(agent +
                        (count == 1 ? " reported once" : " reported " + std::to_string(count) + " times"));
    if (awaySales_ > 0)
        lines.push_back(awaySales_ == 1 ? "1 new sale" : std::to_string(awaySales_) + " new sales");
    return lines;
}

// Runs at every check while the assistant is off, so it must be harmless to repeat. It leaves
// seenSales_ and memory_ alone: what was already seen or announced stays known after switching on
// again.
void ProactiveCenter::pause() {
    // Counts of consecutive checks start again, and what happens while the
    // assistant is off is recorded, not announced, once it is back: the
    // first check then takes the sales and timers as they are.
    salesFirstRun_ = true;
    activeMinutes_ = 0;
    runawayStreak_.clear();
    awaySince_.reset();
    awayAgents_.clear();
    awaySales_ = 0;
    lastPhase_.reset();
    lastCountdownEnd_.reset();
    lastWindows_.clear();
}

void ProactiveCenter::check() {
    // Switched off, the assistant asks nothing of anyone: no refresh, no
    // sample, no rule.
    if (!settings_.enabled()) {
        pause();
        return;
    }
    ++ticks_;
    const Date now = clock_.now();
    const QuorvelKit::Calendar calendar = calendar_();
    const std::string dayKey = calendar.dayKey(now);
    // The first seven characters of the day key, which are the year and month.
    const std::string monthKey = dayKey.substr(0, 7);
    // Comes before any reading, so the rules below work on refreshed sources. The sources are told
    // which moments are wanted, and the call state is asked for only when notices are spoken and
    // should be quiet in calls.
    sources_->refresh(now,
                      ProactiveWants{settings_.moments(), settings_.speak() && settings_.quietInCalls()});

    // All rules add to one list, so one check leads to at most one notice, however many things
    // happened.
    std::vector<ProactiveEvent> events;
    auto add = [&events](std::vector<ProactiveEvent> more) {
        for (auto& event : more)
            events.push_back(std::move(event));
    };
    auto addOne = [&events](std::optional<ProactiveEvent> event) {
        if (event) events.push_back(std::move(*event));
    };
    std::vector<ProactiveSummaryLine> summary;
    std::map<std::string, std::string> links; // meeting notice key -> call link

    // Presence: an absence starts after a few idle minutes and ends at the
    // first check that finds the user back. Without an idle reading the
    // user counts as present.
    const std::optional<double> idle = sources_->idleSeconds();
    const bool present = !idle || *idle < kAwayAfter;
    // The absence is dated back to the last input, not to this check: 400 idle seconds put its
    // start 400 seconds before now. *idle is sure to hold a value here, since a missing reading
    // counts as present.
    if (!present && !awaySince_) awaySince_ = now.adding(-*idle);
    if (present && awaySince_) {
        // The summary has to be built before the counts are cleared below. They are cleared even
        // when this moment is off, so the next absence starts from zero.
        if (on(ProactiveMoment::welcomeBack))
            addOne(Rules::welcomeBack(now.secondsSince(*awaySince_), awaySummary(), now, memory_));
        awaySince_.reset();
        awayAgents_.clear();
        awaySales_ = 0;
    }
    // The briefs are asked for only with the user present. While the user is away the rule is not
    // run at all, so a due brief can still come after the return, if the rule then allows it.
    if (present && on(ProactiveMoment::morningBrief)) {
        if (auto event = Rules::morningBrief(now, calendar, dayKey, memory_)) {
            events.push_back(std::move(*event));
            summary = sources_->morningSummary(now, calendar);
        }
    }
    if (present && on(ProactiveMoment::eveningWrap)) {
        if (auto event = Rules::eveningWrap(now, calendar, settings_.eveningHour(), dayKey, memory_)) {
            events.push_back(std::move(*event));
            // If the morning brief came in the same check, its summary stays and the evening's is
            // not fetched.
            if (summary.empty()) summary = sources_->eveningSummary(now, calendar);
        }
    }

    // Plan limits. A window seen before its reset is carried for the ten
    // minutes after it, with the share used then, even once the source
    // reports the next window.
    std::vector<Rules::LimitWindow> windows = sources_->limitWindows();
    // The limit warning uses just the windows reported now. The carried ones are for the reset
    // rule, because their share belongs to a window that is over.
    if (on(ProactiveMoment::aiLimit))
        add(Rules::aiLimit(windows, now, memory_,
                           [&calendar](Date at) { return calendar.formatShortTime(at); }));
    std::vector<Rules::LimitWindow> carried = windows;
    for (const auto& old : lastWindows_) {
        // Keeps an old window only if it has a reset time that has passed less than 600 seconds
        // ago. One that reset at 12:00 is still carried at 12:09 and dropped at 12:10.
        if (!old.resetsAt || *old.resetsAt > now || now.secondsSince(*old.resetsAt) >= 600) continue;
        // The next window has the same provider and kind but another reset time, so it does not
        // count as the old one, and both stay in the list.
        bool reported = false;
        for (const auto& w : windows)
            reported =
                reported || (w.provider == old.provider && w.kind == old.kind && w.resetsAt == old.resetsAt);
        if (!reported) carried.push_back(old);
    }
    if (on(ProactiveMoment::limitReset)) add(Rules::limitReset(carried, now, memory_));
    // Stores the carried windows too, not just the reported ones. Otherwise an old window would
    // last a single check instead of ten minutes.
    lastWindows_ = std::move(carried);

    // Sales. The signatures are recorded even while the notice is off, so
    // switching it on later does not announce old sales; a new month starts
    // its revenue from nothing.
    if (auto sales = sources_->sales()) {
        if (salesMonth_ != monthKey) {
            monthBefore_ = 0;
            salesMonth_ = monthKey;
        }
        const std::size_t seenBefore = seenSales_.size();
        if (on(ProactiveMoment::newSale)) {
            // The rule gets the revenue from the last check and the one from now, along with the
            // first-run flag. monthBefore_ must therefore be updated after this call and not
            // before.
            add(Rules::sales(
                sales->recentPaid, seenSales_, salesFirstRun_, monthBefore_, sales->monthRevenue,
                [&](double amount) { return sources_->money(amount, sales->currency); }, monthKey, now,
                memory_));
        } else {
            for (const auto& sale : sales->recentPaid)
                seenSales_.insert(sale.signature);
        }
        // New sales are counted as the growth of the set of signatures: from 12 to 14 while the
        // user is away adds 2, and a sale seen before adds nothing. The first run is left out
        // because it fills the set with sales that were already there.
        if (awaySince_ && !salesFirstRun_) awaySales_ += static_cast<int>(seenSales_.size() - seenBefore);
        monthBefore_ = sales->monthRevenue;
        salesFirstRun_ = false;
    }

    if (on(ProactiveMoment::meetingSoon)) {
        std::vector<Rules::Meeting> meetings;
        for (const auto& m : sources_->meetings(now)) {
            meetings.push_back(m.meeting);
            if (m.link)
                links["meeting|" + m.meeting.id + "|" +
                      std::to_string(Rules::epochSeconds(m.meeting.start))] = *m.link;
        }
        add(Rules::meetingSoon(meetings, now, memory_));
    }
    if (on(ProactiveMoment::battery))
        if (auto battery = sources_->battery())
            addOne(Rules::battery(battery->percent, battery->charging, memory_, now));
    if (on(ProactiveMoment::diskLow))
        if (auto free = sources_->diskFree()) addOne(Rules::diskLow(*free, dayKey, now, memory_));
    if (on(ProactiveMoment::rainSoon))
        if (auto weather = sources_->weather())
            addOne(Rules::rainSoon(now, weather->currentSymbol, weather->hours, dayKey, memory_));
    if (on(ProactiveMoment::stockMove)) add(Rules::stockMoves(sources_->stockMoves(), dayKey, now, memory_));
    // Needs a real idle reading. Without one the user counts as present above, but that is no
    // proof of work without a pause.
    if (on(ProactiveMoment::breakNudge) && idle) addOne(Rules::breakNudge(activeMinutes_, *idle, now));
    if (on(ProactiveMoment::runawayProcess))
        addOne(
            Rules::runaway(sources_->busiestProcess(), runawayStreak_, hourKey(calendar, now), now, memory_));

    // Timers: a pomodoro phase that changed since the last check has ended;
    // a countdown whose end passed has ended (one stopped early has not).
    if (auto timers = sources_->timers()) {
        if (on(ProactiveMoment::focusDone)) {
            // Without a remembered phase there is nothing to compare, so the first check after a
            // start or pause() stays silent. Leaving the focus phase announces a break; any other
            // change of phase says that the break is over.
            if (lastPhase_ && *lastPhase_ != timers->phase) {
                const bool focusEnded = *lastPhase_ == ProactiveTimers::Phase::focus;
                std::string key =
                    std::string(focusEnded ? "focus|" : "rest|") + std::to_string(Rules::epochSeconds(now));
                if (memory_.once(key, now, 600))
                    events.emplace_back(ProactiveMoment::focusDone, key,
                                        focusEnded ? "Focus session done. Time for a break."
                                                   : "Break's over. Ready to focus?");
            }
            // Tests the end remembered from the last check, not the current one, so a countdown
            // already removed by the source is still announced. One stopped before its end is
            // replaced below while its end still lies ahead.
            if (lastCountdownEnd_ && *lastCountdownEnd_ <= now) {
                // The key is made from the end time, so the same countdown gives the same key at
                // each later check and is held back for 86400 seconds, a day. The phase key above
                // uses the current time instead, as a phase change brings no end time with it.
                std::string key = "countdown|" + std::to_string(Rules::epochSeconds(*lastCountdownEnd_));
                if (memory_.once(key, now, 86400))
                    events.emplace_back(ProactiveMoment::focusDone, key, "Your timer is done.");
            }
        }
        // Recorded even when the notice is off, so switching it on later does not announce an old
        // change.
        lastPhase_ = timers->phase;
        lastCountdownEnd_ = timers->countdownEnd;
        // A countdown that ended stays "running" until it is acted on: its
        // end is remembered above, so it is not announced twice.
    }

    deliver(events, summary, links);
}

// Handles a report at once instead of waiting for the next check. While the user is away it is
// counted for the welcome-back summary, even if agent notices are switched off.
void ProactiveCenter::agentEvent(const ProactiveAgentEvent& event) {
    if (!running()) return;
    if (awaySince_) ++awayAgents_[event.agent];
    if (!on(ProactiveMoment::agentDone)) return;
    const Date now = clock_.now();
    const char* what = event.kind == ProactiveAgentEvent::Kind::done       ? "finished"
                       : event.kind == ProactiveAgentEvent::Kind::needsYou ? "needs you"
                                                                           : "stopped";
    // A separate word for the key, so the wording shown to the user can change without affecting
    // which reports count as repeats.
    const char* kindKey = event.kind == ProactiveAgentEvent::Kind::done       ? "done"
                          : event.kind == ProactiveAgentEvent::Kind::needsYou ? "needsYou"
                                                                              : "error";
    // Agent, kind, project and event time make up the key, so the same report arriving twice
    // within 3600 seconds is shown once, while another project or time counts as new.
    std::string key = "agent|" + event.agent + "|" + kindKey + "|" + event.project.value_or("") + "|" +
                      std::to_string(Rules::epochSeconds(event.date));
    if (!memory_.once(key, now, 3600)) return;
    std::optional<std::string> detail;
    if (event.project && !event.project->empty()) detail = "In " + *event.project + ".";
    deliver({ProactiveEvent(ProactiveMoment::agentDone, key, event.agent + " " + what + ".", detail)}, {},
            {});
}

// Turns a list of events into one answer. The merge rule picks a lead, which gives the text, tone,
// tool and detail, and the other events become rows on a card. Without a merged result, such as
// from an empty check, there is no answer.
std::optional<VoiceAnswer> ProactiveCenter::answer(const std::vector<ProactiveEvent>& events,
                                                   const std::map<std::string, std::string>& links,
                                                   const std::vector<ProactiveSummaryLine>& summary) {
    auto merged = Rules::merge(events);
    if (!merged) return std::nullopt;
    const ProactiveEvent& lead = merged->lead;

    VoiceAnswer::Fields fields;
    fields.source = VoiceSource::proactive(lead.moment);
    fields.tone = toneOf(lead);
    fields.tool = toolOf(lead.moment);
    if (lead.detail) fields.detail = qs(*lead.detail);
    fields.seconds = kNoticeSeconds;

    auto isBriefing = [](const ProactiveEvent& event) {
        return event.moment == ProactiveMoment::morningBrief || event.moment == ProactiveMoment::eveningWrap;
    };
    // The summary belongs to the brief wherever it stands: a brief comes
    // once a day, so one that loses the lead to another notice must still
    // bring its summary, under its own row.
    std::vector<VoiceRow> rows;
    auto addSummary = [&rows, &summary] {
        for (const auto& line : summary)
            rows.emplace_back(qs(line.symbol), qs(line.title), std::nullopt, qs(line.value));
    };
    // Guards against adding the lines twice, since the morning and evening briefs could both be in
    // one merge while there is a single summary.
    bool summarised = false;
    if (isBriefing(lead)) {
        addSummary();
        summarised = true;
    }
    for (const auto& other : merged->rest) {
        std::optional<QString> subtitle;
        if (other.detail) subtitle = qs(*other.detail);
        rows.emplace_back(QString::fromUtf8(QuorvelKit::symbol(other.moment).data(),
                                            static_cast<qsizetype>(QuorvelKit::symbol(other.moment).size())),
                          qs(other.text), subtitle, std::nullopt, toolOf(other.moment));
        // Added straight after the brief's own row, before the next event, so the lines stand
        // under the notice they belong to.
        if (!summarised && isBriefing(other)) {
            addSummary();
            summarised = true;
        }
    }
    // A card takes longer to read than one line, so its time on screen replaces the shorter one
    // set above. This tests rows after the move into the card content would be too late, hence the
    // check first.
    if (!rows.empty()) {
        fields.card = VoiceCardContent::rows(std::move(rows));
        fields.seconds = kSummarySeconds;
    }

    // Only the lead's link is used. A meeting that ends up among the rows gets no Join chip, since
    // the chips belong to the answer as a whole.
    if (auto link = links.find(lead.key); link != links.end()) {
        QUrl url(qs(link->second));
        // A link that isOpenableLink() turns down gets no chip, and the notice is shown without
        // it.
        if (VoiceCenter::isOpenableLink(url))
            fields.chips.push_back(VoiceChip::link(QStringLiteral("Join"), url));
    }
    if (fields.tool) fields.chips.push_back(VoiceChip::open(*fields.tool));
    return VoiceAnswer(qs(lead.text), std::move(fields));
}

void ProactiveCenter::deliver(const std::vector<ProactiveEvent>& events,
                              const std::vector<ProactiveSummaryLine>& summary,
                              const std::map<std::string, std::string>& links) {
    auto built = answer(events, links, summary);
    if (!built) return;
    // The text is copied first because the answer is moved into present() and must not be read
    // after that.
    const QString text = built->text;
    voice_.present(std::move(*built));
    Q_EMIT presented(text);
}

} // namespace Quorvel
