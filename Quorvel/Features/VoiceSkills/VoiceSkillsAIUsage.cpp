/*
 * Answers spoken questions about AI plan limits, their resets and token use by turning the usage
 * store's figures into a sentence, a detail line and a card. The limit and reset handlers share
 * one path: refresh the store, wait briefly for its next change, copy the snapshots of the
 * providers asked about, then phrase the usable ones or explain why there are none. The token
 * handler starts a scan instead and needs the usage to be loaded before it adds anything up. Each
 * handler reads the clock once, after its wait, so the figures in one answer are measured from the
 * same moment.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsAIWords.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"

#include "QuorvelKit/AIUsage/AIUsageAnalyzer.h"
#include "QuorvelKit/AIUsage/AIUsageLimits.h"
#include "QuorvelKit/Agents/AILimitText.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <QStringList>

#include <algorithm>

// Plan limits, their resets and the tokens used, from the AI usage store.

namespace Quorvel {

using QuorvelKit::AgentKind;
using QuorvelKit::AILimitLevel;
using QuorvelKit::AILimitSnapshot;
using QuorvelKit::AILimitWindow;
using QuorvelKit::AIProvider;
using QuorvelKit::AIUsageLimits;
using QuorvelKit::Date;
using QuorvelKit::ToolID;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

// Seconds. When this runs out, aiLimit and aiReset still answer, from the snapshots the store
// holds at that point.
constexpr double kLimitsWait = 1.0;
// Seconds. When this runs out, aiTokens gives no figures and says that the count is still under
// way.
constexpr double kTokensWait = 1.5;

// The order matters: with no agent named Claude comes first, so aiReset speaks of it when both are
// usable, and its setup answer is the one given when neither is. The list is never empty, which is
// what lets callers take front().
std::vector<AIProvider> providersAsked(std::optional<AgentKind> agent) {
    if (!agent) return {AIProvider::claude, AIProvider::codex};
    return {*agent == AgentKind::codex ? AIProvider::codex : AIProvider::claude};
}

// The window check is a precondition of the handlers: aiLimit and aiReset dereference the result
// of primary() without testing it, and that is none for a snapshot without windows.
bool usable(const AILimitSnapshot& s) {
    return s.status == AILimitSnapshot::Status::connected && !s.windows.empty();
}

QString providerName(AIProvider provider) {
    return qs(QuorvelKit::AILimitText::providerWord(provider));
}
QString windowWord(AILimitWindow::Kind kind) {
    return qs(QuorvelKit::AILimitText::windowWord(kind));
}

// 0 once the window has reset, else its used percent rounded half away
// from zero: the figure the AI usage card shows.
long long shownPercent(const AILimitWindow& window, Date now) {
    return AIUsageLimits::row(window, now).percent;
}

// The first week window that is not the session window itself.
const AILimitWindow* weekWindow(const AILimitSnapshot& s, const AILimitWindow& session) {
    // Without a five-hour window the session window can itself be a week window; skipping it keeps
    // the same figure from being told twice. The pointer returned points into s.windows, so it
    // lives only as long as that snapshot.
    for (const auto& w : s.windows)
        if (w.kind == AILimitWindow::Kind::week && !(w == session)) return &w;
    return nullptr;
}

// At most two rows per provider, in the order its snapshot lists the windows, so two usable
// providers give up to four. A window without reset wording keeps its row and its percent and
// lacks just that text.
std::vector<VoiceRow> limitRows(const std::vector<AILimitSnapshot>& usableList, Date now) {
    std::vector<VoiceRow> rows;
    for (const auto& s : usableList) {
        for (std::size_t i = 0; i < s.windows.size() && i < 2; ++i) {
            const auto& w = s.windows[i];
            const auto reset = QuorvelKit::AILimitText::reset(w, now);
            rows.emplace_back(qs(QuorvelKit::symbol(ToolID::aiUsage)),
                              providerName(s.provider) + QStringLiteral(" \u00b7 ") +
                                  qs(AILimitWindow::name(w.kind)),
                              reset ? std::optional<QString>(qs(*reset)) : std::nullopt,
                              QString::number(shownPercent(w, now)) + QLatin1Char('%'), ToolID::aiUsage);
        }
    }
    if (rows.size() >= 6) rows.resize(5);
    return rows;
}

// Holds one snapshot per provider asked about, in the order asked, and the subset that has figures
// in the same order. The handlers need both: the subset to phrase an answer, the full list to
// explain why there is none or to mention the provider left out.
struct Asked {
    std::vector<AILimitSnapshot> all;
    std::vector<AILimitSnapshot> usable;
};

// The snapshots are copied, so the references and pointers the handlers take from the result do
// not reach into the store.
Asked snapshotsAsked(const AIUsageStore& store, std::optional<AgentKind> agent) {
    Asked out;
    for (const auto provider : providersAsked(agent)) {
        out.all.push_back(store.snapshot(provider));
        if (usable(out.all.back())) out.usable.push_back(out.all.back());
    }
    return out;
}

// Nothing is returned, so the caller cannot tell a fresh report from a wait that ran out; either
// way it goes on to read what the store holds.
QCoro::Task<> awaitLimits(AIUsageStore& store) {
    store.refresh();
    // The condition accepts any state, because the store's present snapshots do not show whether
    // they date from before the refresh. What is waited for is the next change signal, not a
    // value.
    co_await VoiceWait::until(
        &store, &AIUsageStore::snapshotsChanged, [] { return true; }, kLimitsWait, [](bool) { return true; },
        VoiceWait::Start::nextChange);
}

} // namespace

namespace AIWords {

// A window past its reset counts as 0, so the text then reads "Claude 0%" and not the last percent
// reported.
std::optional<QString> sessionPercentText(const AILimitSnapshot& snapshot, Date now) {
    const auto w = AIUsageLimits::primary(snapshot);
    if (!w) return std::nullopt;
    return providerName(snapshot.provider) + QLatin1Char(' ') + QString::number(shownPercent(*w, now)) +
           QLatin1Char('%');
}

} // namespace AIWords

namespace {

// Has a value in every case; without reset wording it is just the percent, as in "Week 41%". The
// wording is lower-cased because here it follows other text, while in a row it stands alone.
std::optional<QString> weekLimitText(const AILimitWindow& w, Date now) {
    QString text = QStringLiteral("Week ") + QString::number(shownPercent(w, now)) + QLatin1Char('%');
    if (const auto reset = QuorvelKit::AILimitText::reset(w, now))
        text += QStringLiteral(" \u00b7 ") + qs(*reset).toLower();
    return text;
}

// None both without windows and without reset wording, so the provider simply drops out of the
// line this would be joined into.
std::optional<QString> resetPhrase(const AILimitSnapshot& s, Date now) {
    const auto w = AIUsageLimits::primary(s);
    if (!w) return std::nullopt;
    const auto reset = QuorvelKit::AILimitText::reset(*w, now);
    if (!reset) return std::nullopt;
    return providerName(s.provider) + QLatin1Char(' ') + qs(*reset).toLower();
}

// Called with the first provider asked about when none has usable limits. The tone is a warning
// just where the user has to connect something; a provider that is not installed or has yet to
// report stays neutral.
VoiceAnswer limitSetupAnswer(const AILimitSnapshot& s) {
    const QString name = providerName(s.provider);
    switch (s.status) {
    case AILimitSnapshot::Status::notInstalled:
        return VoiceSkills::toolAnswer(ToolID::aiUsage,
                                       qs(QuorvelKit::name(s.provider)) +
                                           QStringLiteral(" isn't set up on this computer."),
                                       std::nullopt, VoiceCardContent::none(), VoiceTone::neutral, 6);
    case AILimitSnapshot::Status::needsConnect:
        return VoiceSkills::toolAnswer(
            ToolID::aiUsage, QStringLiteral("Connect ") + name + QStringLiteral(" in AI Usage first."),
            QStringLiteral("It reads limits from Claude Code's status line."), VoiceCardContent::none(),
            VoiceTone::warning, 6);
    // A connected snapshot comes here when it has no windows, since usable() accepts it otherwise.
    // It is told in the same words as a waiting one: there is a connection, but no figures.
    case AILimitSnapshot::Status::connected:
    case AILimitSnapshot::Status::waiting:
        break;
    }
    // The snapshot's own message takes precedence over the general hint.
    return VoiceSkills::toolAnswer(ToolID::aiUsage, name + QStringLiteral(" hasn't reported its limits yet."),
                                   s.message ? qs(*s.message)
                                             : QStringLiteral("It reports after its next reply."),
                                   VoiceCardContent::none(), VoiceTone::neutral, 6);
}

} // namespace

// One usable provider gets a full sentence on its session window, with the week in the detail
// line. Two share a sentence such as "Claude 68%, Codex 12% of the session used.", and their
// resets move to the detail line.
QCoro::Task<VoiceAnswer> VoiceSkills::aiLimit(std::optional<AgentKind> agent) {
    AIUsageStore& store = stores().aiUsage();
    co_await awaitLimits(store);
    const Date now = Clock::shared().now();
    const Asked asked = snapshotsAsked(store, agent);
    if (asked.usable.empty()) co_return limitSetupAnswer(asked.all.front());

    // The tone follows the worst window of all usable providers, including windows the sentence
    // does not mention: a session at normal beside a week at critical gives the bad tone. std::max
    // needs the levels declared in rising order of severity.
    AILimitLevel level = AILimitLevel::normal;
    for (const auto& s : asked.usable)
        for (const auto& w : s.windows)
            level = std::max(level, w.level(now));
    const VoiceTone tone = level == AILimitLevel::critical  ? VoiceTone::bad
                           : level == AILimitLevel::warning ? VoiceTone::warning
                                                            : VoiceTone::neutral;
    QString text;
    std::optional<QString> detail;
    if (asked.usable.size() == 1) {
        const AILimitSnapshot& s = asked.usable.front();
        const AILimitWindow w = *AIUsageLimits::primary(s);
        const QString name = providerName(s.provider);
        const QString word = windowWord(w.kind);
        const QString percent = QString::number(shownPercent(w, now));
        // Tested before the countdown: once the window has reset, there is no time left to count
        // and the percent reported belongs to the window that ended.
        if (w.hasReset(now))
            text = name + QStringLiteral("'s ") + word + QStringLiteral(" limit just reset.");
        else if (!w.resetsAt)
            text =
                name + QLatin1Char(' ') + word + QStringLiteral(" is ") + percent + QStringLiteral("% used.");
        else
            text = name + QLatin1Char(' ') + word + QLatin1Char(' ') + percent +
                   QStringLiteral("% used, resets in ") +
                   qs(Math::durationWords(w.resetsAt->secondsSince(now))) + QLatin1Char('.');
        const AILimitWindow* week = weekWindow(s, w);
        const std::optional<QString> weekText = week ? weekLimitText(*week, now) : std::nullopt;
        detail = weekText;
        // A general question that found figures for one provider says so about the other, but only
        // when that one is waiting or needs connecting. One that is not installed goes
        // unmentioned, and the detail stays the week text alone.
        if (!agent) {
            for (const auto& other : asked.all) {
                if (other.provider == s.provider) continue;
                if (other.status == AILimitSnapshot::Status::waiting ||
                    other.status == AILimitSnapshot::Status::needsConnect)
                    detail = detailLine(
                        {weekText, providerName(other.provider) + QStringLiteral(": no limits yet")});
                break;
            }
        }
    } else {
        // Collected separately, so a provider without reset wording still has its percent in the
        // sentence.
        QStringList percents, phrases;
        for (const auto& s : asked.usable) {
            if (const auto p = AIWords::sessionPercentText(s, now)) percents << *p;
            if (const auto r = resetPhrase(s, now)) phrases << *r;
        }
        text = percents.join(QStringLiteral(", ")) + QStringLiteral(" of the session used.");
        detail = phrases.join(QStringLiteral(" \u00b7 "));
    }
    // An empty agent does not compare equal to claude, so the widget is shown just when Claude was
    // asked for by name. General questions and those about Codex get the rows.
    const bool widget = agent == AgentKind::claude && asked.usable.front().provider == AIProvider::claude;
    co_return VoiceSkills::toolAnswer(ToolID::aiUsage, text, detail,
                                      widget ? VoiceCardContent::widget(QuorvelKit::HomeWidget::aiUsage)
                                             : VoiceCardContent::rows(limitRows(asked.usable, now)),
                                      tone, 8);
}

// The sentence covers the first usable provider: with Claude waiting and Codex reporting, a
// general question is answered about Codex. A second usable provider appears as the last part of
// the detail line.
QCoro::Task<VoiceAnswer> VoiceSkills::aiReset(std::optional<AgentKind> agent) {
    AIUsageStore& store = stores().aiUsage();
    co_await awaitLimits(store);
    const Date now = Clock::shared().now();
    const Asked asked = snapshotsAsked(store, agent);
    if (asked.usable.empty()) co_return limitSetupAnswer(asked.all.front());

    const AILimitSnapshot& s = asked.usable.front();
    const AILimitWindow w = *AIUsageLimits::primary(s);
    const QString name = providerName(s.provider);
    const long long percent = shownPercent(w, now);
    QString text;
    // The order of the cases matters as in aiLimit: a window that has reset must not reach the
    // countdown.
    if (w.hasReset(now))
        text = name + QStringLiteral("'s ") + windowWord(w.kind) + QStringLiteral(" limit has reset.");
    else if (!w.resetsAt)
        text = name + QStringLiteral(" didn't say when it resets.");
    else
        text = name + QStringLiteral(" resets in ") + qs(Math::durationWords(w.resetsAt->secondsSince(now))) +
               QLatin1Char('.');

    // The sentence gives the time left, the first part the same moment on the user's clock. Parts
    // can be missing or none, and detailLine() leaves out the empty ones, so the line just gets
    // shorter.
    std::vector<std::optional<QString>> parts;
    if (w.resetsAt)
        parts.push_back(QStringLiteral("At ") + qs(environment().calendar().formatShortTime(*w.resetsAt)) +
                        QStringLiteral(", ") + QString::number(percent) + QStringLiteral("% used"));
    if (const AILimitWindow* week = weekWindow(s, w)) {
        if (const auto reset = QuorvelKit::AILimitText::reset(*week, now))
            parts.push_back(QStringLiteral("Week ") + qs(*reset).toLower());
    }
    if (asked.usable.size() > 1) parts.push_back(resetPhrase(asked.usable[1], now));
    co_return VoiceSkills::toolAnswer(ToolID::aiUsage, text, detailLine(parts),
                                      VoiceCardContent::rows(limitRows(asked.usable, now)),
                                      VoiceTone::neutral, 8);
}

QCoro::Task<VoiceAnswer> VoiceSkills::aiTokens(std::optional<AgentKind> agent,
                                               QuorvelKit::VoicePeriod period) {
    AIUsageStore& store = stores().aiUsage();
    // The scan is started before the wait. Unlike awaitLimits(), the wait tests a flag of the
    // store, so what matters is that usage is loaded and not that a change was seen.
    store.scanUsage(false);
    const bool met = co_await VoiceWait::until(
        &store, &AIUsageStore::usageLoadedChanged, [&store] { return store.usageLoaded(); }, kTokensWait,
        [](bool loaded) { return loaded; });
    if (!met)
        co_return VoiceSkills::toolAnswer(
            ToolID::aiUsage, QStringLiteral("Still counting your tokens."),
            QStringLiteral("The first count reads your whole history. Ask again in a moment."),
            VoiceCardContent::none(), VoiceTone::neutral, 6);

    const Date now = Clock::shared().now();
    const QuorvelKit::Calendar calendar = environment().calendar();
    std::int64_t total = 0;
    bool exact = true;
    QString label;
    QStringList perProvider;
    for (const auto provider : providersAsked(agent)) {
        const auto summary = store.summary(provider);
        const std::vector<std::int64_t> days(summary.days.begin(), summary.days.end());
        const Math::Tokens figures = Math::tokens(days, period, now, calendar);
        total += figures.tokens;
        // One provider whose figures do not cover the whole period makes the sum inexact, and the
        // detail line then says that only the last 7 days are counted.
        exact = exact && figures.exact;
        // The first provider's label serves for the sum, as each provider is asked for the same
        // period, moment and calendar.
        if (label.isEmpty()) label = qs(figures.label);
        perProvider << providerName(provider) + QLatin1Char(' ') +
                           qs(QuorvelKit::AIUsageAnalyzer::compact(figures.tokens));
    }
    QString text;
    if (!agent)
        text = total == 0 ? QStringLiteral("No AI tokens ") + label + QLatin1Char('.')
                          : QStringLiteral("You used ") + qs(Math::tokenWords(total)) +
                                QStringLiteral(" tokens ") + label + QLatin1Char('.');
    else {
        const QString name = providerName(providersAsked(agent).front());
        text = total == 0
                   ? QStringLiteral("No ") + name + QStringLiteral(" tokens ") + label + QLatin1Char('.')
                   : name + QStringLiteral(" used ") + qs(Math::tokenWords(total)) +
                         QStringLiteral(" tokens ") + label + QLatin1Char('.');
    }
    // The coverage note comes first. The split per provider follows only for a general question,
    // where the sentence gives a sum: 1,200,000 for Claude and 300,000 for Codex are spoken as one
    // total of 1,500,000 and listed apart here.
    const auto detail = detailLine(
        {exact ? std::nullopt : std::optional<QString>(QStringLiteral("Only the last 7 days are counted")),
         agent ? std::nullopt : std::optional<QString>(perProvider.join(QStringLiteral(" \u00b7 ")))});
    co_return VoiceSkills::toolAnswer(ToolID::aiUsage, text, detail,
                                      VoiceCardContent::stat(qs(QuorvelKit::AIUsageAnalyzer::compact(total)),
                                                             QStringLiteral("tokens ") + label),
                                      VoiceTone::neutral, 8);
}

} // namespace Quorvel
