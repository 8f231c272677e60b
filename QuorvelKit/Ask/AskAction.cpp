/*
 * Maps each Ask action, failure and availability state to the texts the tool shows or sends to the
 * model. Most functions are plain switches that return views of string literals, which stay valid
 * for the whole run, so callers may keep them. failure() and notListedMessage() build their text
 * from outside input and return owned strings. The switches have no default case, so a new
 * enumerator needs an entry in each of them; without one it falls through to the return after the
 * switch.
 */
#include "QuorvelKit/Ask/AskAction.h"
#include "QuorvelKit/Ask/AskReplies.h"

#include <algorithm>

namespace QuorvelKit {

// These names are also what action() accepts, so changing one makes text stored under the old name
// unknown.
std::string_view AskTexts::raw(AskAction action) {
    switch (action) {
    case AskAction::ask:
        return "ask";
    case AskAction::rewrite:
        return "rewrite";
    case AskAction::summarize:
        return "summarize";
    case AskAction::actionItems:
        return "actionItems";
    }
    return "ask";
}

// Exact, case-sensitive match; an unknown name gives none rather than a default action. It
// searches kAskActions, so an action left out of that array can't be found by name.
std::optional<AskAction> AskTexts::action(std::string_view raw) {
    for (AskAction a : kAskActions)
        if (AskTexts::raw(a) == raw) return a;
    return std::nullopt;
}

std::string_view AskTexts::title(AskAction action) {
    switch (action) {
    case AskAction::ask:
        return "Ask";
    case AskAction::rewrite:
        return "Rewrite";
    case AskAction::summarize:
        return "Summarize";
    case AskAction::actionItems:
        return "Extract action items";
    }
    return "Ask";
}

// Symbol names, not text for the user; whatever draws the button has to know them.
std::string_view AskTexts::symbol(AskAction action) {
    switch (action) {
    case AskAction::ask:
        return "arrow.up";
    case AskAction::rewrite:
        return "pencil.line";
    case AskAction::summarize:
        return "text.alignleft";
    case AskAction::actionItems:
        return "checklist";
    }
    return "arrow.up";
}

// The fixed reply formats matter because the model's text is the answer: "only" keeps
// introductions out of a rewrite or summary, and the action-item prompt fixes a "- " prefix and a
// sentence for an empty result.
std::string_view AskTexts::instructions(AskAction action) {
    switch (action) {
    case AskAction::ask:
        return "You are a helpful, concise assistant inside a small Linux panel. Answer briefly and clearly.";
    case AskAction::rewrite:
        return "Rewrite the user's text so it is clear, natural and well written. Keep the meaning and the "
               "language of the original. Reply with the rewritten text only.";
    case AskAction::summarize:
        return "Summarize the user's text in at most five short bullet points. Use the language of the "
               "original. Reply with the bullets only.";
    case AskAction::actionItems:
        return "List the action items in the user's text as a short checklist, one per line starting with "
               "\"- \". Include owners and dates when they are mentioned. If there are none, reply \"No "
               "action items.\"";
    }
    return {};
}

// Only a question has to be typed; the other actions can also take their text from the clipboard,
// so their message mentions it.
std::string_view AskTexts::emptyInput(AskAction action) {
    return action == AskAction::ask ? "Type a question first."
                                    : "Type or paste some text, or copy text to the clipboard first.";
}

// The three known causes have fixed sentences and ignore the description.
std::string AskTexts::failure(AskFailure failure, std::string_view description) {
    switch (failure) {
    case AskFailure::contextTooLong:
        return "That text is too long for the on-device model. Try a shorter piece.";
    case AskFailure::refused:
        return "The model declined to answer this one.";
    case AskFailure::unsupportedLanguage:
        return "This language isn't supported by the on-device model yet.";
    case AskFailure::other:
        break;
    }
    return "Couldn't get an answer: " + std::string(description);
}

// A button is offered only where the user can act: opening the settings when Ask is off, or
// checking again while the server gets ready. The other states leave both button fields empty.
AskTexts::Panel AskTexts::panel(AskAvailability availability) {
    switch (availability) {
    case AskAvailability::notEnabled:
        return {"Ask is off",
                "Set the address of a model server on this computer in Settings → Tools. Then ask, rewrite "
                "and summarize right from the notch.",
                "Open Settings", "gearshape.fill"};
    case AskAvailability::notEligible:
        return {"This computer can't run Ask",
                "Ask answers with a model server on this computer, which this setup doesn't support.",
                std::nullopt, std::nullopt};
    case AskAvailability::notReady:
        return {"The model server is getting ready",
                "The model server on this computer isn't answering yet or lists no model. Check again in a "
                "few minutes.",
                "Check again", "arrow.clockwise"};
    case AskAvailability::unsupportedOS:
        return {"Ask needs a newer system", "Update the system to use Ask.", std::nullopt, std::nullopt};
    case AskAvailability::available:
        break;
    }
    return {"", "", std::nullopt, std::nullopt};
}

std::string AskTexts::notListedMessage(std::string_view wanted, const std::vector<std::string>& listed) {
    // Names come from the server and the settings file: plain, short, and
    // only a few of them.
    std::vector<std::string> names;
    // A name with nothing left after bounding is dropped here, so it is neither shown nor counted
    // in "more".
    for (const auto& name : listed)
        if (auto shown = AskReplies::boundedMessage(name, 40); !shown.empty()) names.push_back(std::move(shown));
    std::string text = "Ask is set to use \u201C" + AskReplies::boundedMessage(wanted, 60) + "\u201D, ";
    // Reached when the server lists nothing and also when no listed name could be shown.
    if (names.empty()) return text + "which the model server doesn't list. Choose another in Settings \u2192 Tools.";
    text += "but the model server lists only ";
    const std::size_t shown = std::min(names.size(), kListedShown);
    // Can't wrap below zero, because shown is at most the number of names.
    const std::size_t more = names.size() - shown;
    for (std::size_t i = 0; i < shown; ++i) {
        // "and" joins the last name only when no count follows, since the count brings its own:
        // two names give "a and b", four give "a, b, c and d", and six give "a, b, c, d and 2
        // more".
        if (i > 0) text += (i + 1 == shown && more == 0) ? " and " : ", ";
        text += names[i];
    }
    if (more > 0) text += " and " + std::to_string(more) + " more";
    return text + ". Choose one of them in Settings \u2192 Tools.";
}

} // namespace QuorvelKit
