/*
 * Opens tools, stops whatever is running, and finds and runs the user's shortcuts. A shortcut
 * takes two steps: runShortcut matches the spoken name and matchAnswer asks for confirmation, then
 * the stored confirm action calls runConfirmed and ranAnswer reports the outcome. Both steps wait
 * on a callback with a time limit, and no value after that limit means "not yet", not failure. The
 * model is held through a guarded pointer and tested again after each wait, because it may
 * disappear meanwhile.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsActions.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Platform/ShortcutRunner.h"
#include "Quorvel/Tools/NowPlaying/NowPlayingService.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "Quorvel/Tools/Timers/TimersStore.h"

#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <QPointer>
#include <QStringList>

// Open a tool, stop what is going on, and run one of the user's shortcuts
// (only after the user confirms: a shortcut can do anything).

namespace Quorvel {

using QuorvelKit::ToolID;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

QString clipped(const std::string& text, std::int64_t max) {
    return qs(Math::clip(text, max));
}

// Seconds to wait for the name match.
constexpr double kMatchLimit = 3.0;
// Seconds to wait for a confirmed run before answering that it is still running.
constexpr double kRunLimit = 8.0;

// Sets the tool whatever the caller passed, but adds the open chip only if there are no chips. A
// caller with its own chips has to include that one itself.
VoiceAnswer shortcutsAnswer(QString text, VoiceAnswer::Fields fields) {
    fields.tool = ToolID::shortcuts;
    if (fields.chips.empty()) fields.chips = {VoiceChip::open(ToolID::shortcuts)};
    return VoiceAnswer(std::move(text), std::move(fields));
}

// Declared ahead because runConfirmed uses it before its definition.
VoiceAnswer ranAnswer(const std::string& name, const std::optional<ShortcutExec>& result);

// Only awaits: the answer is built outside the coroutine.
QCoro::Task<VoiceAnswer> runConfirmed(QPointer<ShortcutsModel> model, std::string name) {
    // Named, not a temporary of the co_await expression: the compiler must
    // not tear down anything that lives across the suspension.
    std::function<QCoro::Task<ShortcutExec>()> operation = [model, name]() -> QCoro::Task<ShortcutExec> {
        // Tested when the operation starts rather than when the question was asked, since the user
        // may take a while to confirm.
        if (!model) {
            ShortcutExec gone;
            gone.error = "Shortcuts are not available.";
            co_return gone;
        }
        CallbackResult<ShortcutExec> done;
        auto deliver = done.deliver();
        // The handler keeps its own copy of deliver, so it does not depend on this local variable
        // when the run finishes later.
        model->runNamed(name, [deliver](const ShortcutExec& exec) { deliver(exec); });
        co_return co_await done;
    };
    QCoro::Task<std::optional<ShortcutExec>> waiting =
        VoiceWait::result<ShortcutExec>(kRunLimit, std::move(operation));
    const std::optional<ShortcutExec> result = co_await std::move(waiting);
    co_return ranAnswer(name, result);
}

// Three outcomes are kept apart: no result yet, a non-zero status, and success with or without
// output.
VoiceAnswer ranAnswer(const std::string& name, const std::optional<ShortcutExec>& result) {
    const QString shortName = clipped(name, 36);
    if (!result)
        return shortcutsAnswer(shortName + QStringLiteral(" is still running."),
                               {.detail = QStringLiteral("It will finish on its own.")});
    if (result->status != 0)
        return shortcutsAnswer(
            shortName + QStringLiteral(" failed."),
            {.detail = result->error.empty() ? std::nullopt : std::optional(clipped(result->error, 70)),
             .tone = VoiceTone::bad});
    // Trimming first means output made only of spaces or line breaks counts as none and gets no
    // copy chip.
    const QString output = qs(result->output).trimmed();
    if (output.isEmpty())
        return shortcutsAnswer(shortName + QStringLiteral(" ran."), {.tone = VoiceTone::good});
    // The detail is clipped to 70 characters, but the copy chip hands over all of the trimmed
    // output.
    return shortcutsAnswer(shortName + QStringLiteral(" ran."),
                           {.detail = clipped(output.toStdString(), 70),
                            .chips = {VoiceChip::copy(output), VoiceChip::open(ToolID::shortcuts)},
                            .tone = VoiceTone::good});
}

} // namespace

// Runs nothing itself. It waits for the match and leaves the wording, and the question to the
// user, to matchAnswer.
QCoro::Task<VoiceAnswer> VoiceSkills::runShortcut(const std::string& spokenName) {
    const std::string spoken = spokenName; // the caller's text may not outlive the wait
    QPointer<ShortcutsModel> model(&stores().shortcuts());
    std::function<QCoro::Task<Math::ShortcutMatch>()> operation =
        [model, spoken]() -> QCoro::Task<Math::ShortcutMatch> {
        if (!model) {
            Math::ShortcutMatch none;
            co_return none;
        }
        CallbackResult<Math::ShortcutMatch> done;
        auto deliver = done.deliver();
        // The match arrives through a callback; awaiting done turns it into a value this coroutine
        // can return.
        model->match(spoken, [deliver](const Math::ShortcutMatch& match) { deliver(match); });
        co_return co_await done;
    };
    QCoro::Task<std::optional<Math::ShortcutMatch>> waiting =
        VoiceWait::result<Math::ShortcutMatch>(kMatchLimit, std::move(operation));
    const std::optional<Math::ShortcutMatch> found = co_await std::move(waiting);
    co_return VoiceSkillsActions::matchAnswer(model, spoken, found);
}

VoiceAnswer
VoiceSkillsActions::matchAnswer(QPointer<ShortcutsModel> model, const std::string& spoken,
                                const std::optional<QuorvelKit::VoiceSkillMath::ShortcutMatch>& found) {
    // No value means the match did not arrive in time, which differs from a match that arrived and
    // found nothing.
    if (!found)
        return shortcutsAnswer(QStringLiteral("Shortcuts are still loading."),
                               {.detail = QStringLiteral("Ask again in a moment.")});
    if (found->match) {
        const std::string name = *found->match; // run in full, shown clipped
        // The answer only asks. The confirm action holds the name and the guarded pointer by
        // value, so it still works after this call has returned, and nothing runs until it is
        // called.
        return VoiceAnswer(QStringLiteral("Run ") + clipped(name, 40) + QLatin1Char('?'),
                           {.tool = ToolID::shortcuts,
                            .detail = QStringLiteral("Shortcuts can do anything, so I ask first."),
                            .chips = {VoiceChip::confirm(QStringLiteral("Run")), VoiceChip::cancel()},
                            .confirm = [model, name]() { return runConfirmed(model, name); },
                            .seconds = 10});
    }
    const bool hasNames = model && !model->names().empty();
    // A failed listing is reported only when there are no names; names already known are still
    // good enough to suggest from.
    if (!hasNames && model && model->phase() == ShortcutsModel::Phase::failed)
        return shortcutsAnswer(
            QStringLiteral("Couldn't list your shortcuts."),
            {.detail = clipped(model->failure().toStdString(), 70), .tone = VoiceTone::bad});
    if (hasNames) {
        std::vector<VoiceRow> rows;
        QStringList names;
        // Each close name goes both into a row and into the "Closest: " line. With none, the
        // detail is left out instead of ending after the colon.
        for (const auto& name : found->closest) {
            rows.emplace_back(qs(std::string(QuorvelKit::symbol(ToolID::shortcuts))), qs(name), std::nullopt,
                              std::nullopt, ToolID::shortcuts);
            names << qs(name);
        }
        return shortcutsAnswer(
            QStringLiteral("No shortcut called \u201c") + clipped(spoken, 28) + QStringLiteral("\u201d."),
            {.spoken = QStringLiteral("I couldn't find that shortcut."),
             .detail = names.isEmpty()
                           ? std::nullopt
                           : std::optional(QStringLiteral("Closest: ") + names.join(QStringLiteral(", "))),
             .card = VoiceCardContent::rows(std::move(rows)),
             .tone = VoiceTone::warning,
             .seconds = 8});
    }
    // What remains is a listing without names that has not failed.
    return shortcutsAnswer(QStringLiteral("You don't have any shortcuts yet."),
                           {.detail = QStringLiteral("Make one in the Shortcuts app.")});
}

VoiceAnswer VoiceSkills::open(ToolID tool) {
    const VoiceSkillStores& table = stores();
    // A retired tool has no page of its own to show, so home takes its place. The tool is chosen
    // before the panel opens, so the panel need not come up on the earlier one first.
    table.showTool(QuorvelKit::isRetired(tool) ? ToolID::home : tool);
    // An open panel is left alone; it only changes to the tool.
    if (!table.panelOpen()) table.setPanelOpen(true);
    return VoiceAnswer(QStringLiteral("Opening ") + qs(std::string(QuorvelKit::title(tool))) +
                           QLatin1Char('.'),
                       {.tool = tool, .spoken = QString(), .seconds = 1.2});
}

// Stops one thing per request, a running timer mode before music. With both active, the first
// "stop" ends the mode and leaves the song playing, and a second one pauses it.
VoiceAnswer VoiceSkills::stop() {
    if (const auto mode = stores().timers().runningMode())
        return VoiceSkillsActions::stopMode(stores().timers(), *mode);
    const auto& track = stores().nowPlaying().track();
    // Goes through media() so that the permission check, the refusal check and the undo apply here
    // too.
    if (track && track->playing) return media(QuorvelKit::VoiceMediaCommand::pause);
    return VoiceAnswer(QStringLiteral("Okay."), {.spoken = QString(), .seconds = 1.5});
}

} // namespace Quorvel
