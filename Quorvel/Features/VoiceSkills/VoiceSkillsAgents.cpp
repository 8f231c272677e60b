/*
 * Tells how the coding agents are doing from the newest matching event in the alert centre's
 * history, without waiting for anything. The hook state is refreshed first, then the history is
 * filtered into a local list that feeds both the sentence and the card. With no event to tell, the
 * hook state decides between saying that nothing has come yet and pointing to the settings.
 * Otherwise the kind of the newest event, and for a request its age, choose the words and the
 * tone.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Foundation/Clock.h"

#include "QuorvelKit/Agents/AILimitText.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"

// What the coding agents last reported, from the alert centre's history.

namespace Quorvel {

using QuorvelKit::AgentEvent;
using QuorvelKit::AgentEventKind;
using QuorvelKit::AgentKind;
using QuorvelKit::ToolID;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

// A needs-you event younger than this is still waiting.
constexpr double kWaitingSeconds = 1800;
// Limits the card alone; the sentence is taken from the first event of the full filtered list.
constexpr int kEventRows = 5;

QString agentName(AgentKind agent) {
    return agent == AgentKind::codex ? QStringLiteral("Codex") : QStringLiteral("Claude");
}

const char* rowSymbol(AgentEventKind kind) {
    switch (kind) {
    case AgentEventKind::done:
        return "checkmark.circle.fill";
    case AgentEventKind::needsYou:
        return "hand.raised.fill";
    case AgentEventKind::error:
        return "exclamationmark.triangle.fill";
    }
    // Reached only by a value outside the three kinds above, which would otherwise run off the end
    // of the function.
    return "checkmark.circle.fill";
}

} // namespace

// The alert centre can be null: the list then stays empty and the hooks count as off, so the
// answer is that agent alerts are off.
VoiceAnswer VoiceSkills::agentStatus(std::optional<AgentKind> agent) {
    AgentAlerts* alerts = stores().alerts();
    // The hook files are read only when they are regular files, so a FIFO
    // or a device in their place never holds up the main thread.
    if (alerts) alerts->refreshHookState();
    const QuorvelKit::Date now = Clock::shared().now();

    // The filter keeps the history's order and the first entry is taken as the latest below, so
    // the history has to run from newest to oldest.
    std::vector<AgentEvent> events;
    if (alerts)
        for (const auto& event : alerts->history())
            if (!agent || event.agent == *agent) events.push_back(event);
    const bool claudeOn = alerts && alerts->claudeOn();
    const bool codexOn = alerts && alerts->codexOn();
    // For a general question one hook is enough. With Claude on, Codex off and no events, that
    // question gets "No word from your agents yet.", while asking about Codex gets "Agent alerts
    // are off for Codex."
    const bool hooksOn = !agent ? (claudeOn || codexOn) : (*agent == AgentKind::codex ? codexOn : claudeOn);

    // The hook state matters only here: events already in the history are told even when the
    // alerts are now off.
    if (events.empty()) {
        if (hooksOn)
            return VoiceSkills::toolAnswer(ToolID::aiUsage,
                                           QStringLiteral("No word from ") +
                                               (agent ? agentName(*agent) : QStringLiteral("your agents")) +
                                               QStringLiteral(" yet."),
                                           QStringLiteral("I'll say when one finishes or needs you."),
                                           VoiceCardContent::none(), VoiceTone::neutral, 6);
        return VoiceSkills::toolAnswer(
            ToolID::aiUsage,
            QStringLiteral("Agent alerts are off") +
                (agent ? QStringLiteral(" for ") + agentName(*agent) : QString()) + QLatin1Char('.'),
            QStringLiteral("Turn them on in Settings \u2192 Agents to hear when they finish."),
            VoiceCardContent::none(), VoiceTone::warning, 6);
    }

    const AgentEvent& latest = events.front();
    // Carries its own leading space and is empty without a project, so the sentences below join up
    // correctly in both cases.
    const QString project =
        latest.project ? QStringLiteral(" in ") + qs(Math::clip(*latest.project, 20)) : QString();
    const QString ago = qs(Math::agoWords(latest.date, now, environment().calendar()));
    const QString name = agentName(latest.agent);
    QString text;
    VoiceTone tone = VoiceTone::neutral;
    switch (latest.kind) {
    case AgentEventKind::done:
        text = name + QStringLiteral(" finished") + project + QLatin1Char(' ') + ago + QLatin1Char('.');
        tone = VoiceTone::good;
        break;
    case AgentEventKind::needsYou:
        // A request 600 seconds old is told as still waiting, with no time given; one of 2700
        // seconds is told as past, with how long ago. Exactly 1800 seconds already counts as past.
        text = now.secondsSince(latest.date) < kWaitingSeconds
                   ? name + QStringLiteral(" is waiting for you") + project + QLatin1Char('.')
                   : name + QStringLiteral(" asked for you") + project + QLatin1Char(' ') + ago +
                         QLatin1Char('.');
        tone = VoiceTone::warning;
        break;
    case AgentEventKind::error:
        text = name + QStringLiteral(" stopped with an error") + project + QLatin1Char(' ') + ago +
               QLatin1Char('.');
        tone = VoiceTone::bad;
        break;
    }
    std::optional<QString> detail;
    // A message can run over several lines, but the detail is a single line of limited width, so
    // the first line is taken before clipping.
    if (latest.message)
        detail = qs(Math::clip(QuorvelKit::AgentEventParser::firstLine(*latest.message), kDetailWidth));

    std::vector<VoiceRow> rows;
    // Starts at the newest event, so the first row shows the one the sentence is about.
    for (std::size_t i = 0; i < events.size() && i < std::size_t(kEventRows); ++i) {
        const auto& e = events[i];
        rows.emplace_back(QString::fromUtf8(rowSymbol(e.kind)), qs(e.title()),
                          e.project ? std::optional<QString>(qs(*e.project)) : std::nullopt,
                          qs(QuorvelKit::AILimitText::ago(e.date, now)), ToolID::aiUsage);
    }
    return VoiceSkills::toolAnswer(ToolID::aiUsage, text, detail, VoiceCardContent::rows(std::move(rows)),
                                   tone, 8);
}

} // namespace Quorvel
