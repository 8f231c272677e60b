#pragma once
// What Ask can be asked to do, the fixed instructions each action hands the
// model, whether a model can answer at all, and every text the tool shows
// for those states and for failures.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

enum class AskAction { ask, rewrite, summarize, actionItems };
inline constexpr std::array kAskActions{AskAction::ask, AskAction::rewrite, AskAction::summarize,
                                        AskAction::actionItems};

// Whether the model server can answer. On this system only `available`,
// `notEnabled` (no usable server address) and `notReady` (the server is
// silent, refuses, or lists no usable model) occur; the other two cases
// stay so that every reader of the enumeration handles the same set.
enum class AskAvailability { available, notEnabled, notEligible, notReady, unsupportedOS };

// Why a request failed, as far as the tool words it differently.
enum class AskFailure { contextTooLong, refused, unsupportedLanguage, other };

struct AskTexts {
    static std::string_view raw(AskAction action);
    static std::optional<AskAction> action(std::string_view raw);
    static std::string_view title(AskAction action);
    static std::string_view symbol(AskAction action);
    // The system instructions of the action's request.
    static std::string_view instructions(AskAction action);

    // The message for an empty input.
    static std::string_view emptyInput(AskAction action);
    // The message shown in place of an answer; `description` is used only
    // for `other` and must already be bounded plain text.
    static std::string failure(AskFailure failure, std::string_view description);

    struct Panel {
        std::string_view title;
        std::string_view message;
        std::optional<std::string_view> buttonTitle;
        std::optional<std::string_view> buttonSymbol;
    };
    // The availability panel's texts; nothing meaningful for `available`.
    static Panel panel(AskAvailability availability);

    // The panel of a server that answers but does not list the model Ask
    // is set to use: its buttons open the settings and check again.
    static constexpr std::string_view kNotListedTitle = "That model isn't on the model server";
    static constexpr std::string_view kCheckAgain = "Check again";
    static constexpr std::string_view kCheckAgainSymbol = "arrow.clockwise";
    // Names `wanted` and the first kListedShown of the models the server
    // `listed` (how many more there are after them), each as bounded plain
    // text.
    static constexpr std::size_t kListedShown = 4;
    static std::string notListedMessage(std::string_view wanted, const std::vector<std::string>& listed);

    static constexpr std::string_view kEyebrow = "Ask";
    // While the first check of the model server has not answered.
    static constexpr std::string_view kProbingTitle = "Looking for the model server…";
    static constexpr std::string_view kProbingMessage = "Ask answers with a model server on this computer.";
    static constexpr std::string_view kFootnote = "Answers are made on this computer. Nothing leaves it.";
    static constexpr std::string_view kEmptyTitle = "What can I help with?";
    static constexpr std::string_view kEmptyMessage =
        "Ask a question, or copy some text and pick an action. Answers are made on this computer.";
    static constexpr std::string_view kPlaceholder = "Ask anything, or paste text for the actions above";
    static constexpr std::string_view kHintClipboard = "Uses the clipboard";
    static constexpr std::string_view kHintText = "Uses your text";
    static constexpr std::string_view kCopied = "Answer copied";
    static constexpr std::string_view kThinking = "Thinking…";
};

} // namespace QuorvelKit
