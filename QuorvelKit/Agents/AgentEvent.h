#pragma once
// One report of a coding agent (it finished its turn, needs the user, or
// stopped on an error) and its one-line JSON, the only thing that crosses
// from the short-lived hook process to the running application. The
// parsers turn what the two agents hand their hooks into an event; the
// caller passes the current time.
#include "QuorvelKit/Base/Calendar.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvelKit {

enum class AgentKind : std::uint8_t { claude, codex };
enum class AgentEventKind : std::uint8_t { done, needsYou, error };

struct AgentKinds {
    static constexpr std::array<AgentKind, 2> kAllCases{AgentKind::claude, AgentKind::codex};
    static std::string_view rawValue(AgentKind kind); // "claude", "codex"
    static std::optional<AgentKind> fromRaw(std::string_view raw);
    static std::string_view title(AgentKind kind); // "Claude Code", "Codex"
};

struct AgentEventKinds {
    static std::string_view rawValue(AgentEventKind kind); // "done", "needs", "error"
    static std::optional<AgentEventKind> fromRaw(std::string_view raw);
};

struct AgentEvent {
    AgentKind agent = AgentKind::claude;
    AgentEventKind kind = AgentEventKind::done;
    std::optional<std::string> project;  // last component of the working folder
    std::optional<std::string> message;  // one line for the card
    std::optional<double> worked;        // seconds from the last prompt, never negative
    std::optional<std::string> terminal; // TERM_PROGRAM as the hook saw it
    Date date;
    std::optional<std::string> app;     // the program hosting the agent (the terminal)
    std::optional<std::int32_t> appPID; // that program's process id
    std::optional<std::string> tty;     // "/dev/pts/N" or "/dev/tty…"
    friend bool operator==(const AgentEvent&, const AgentEvent&) = default;

    // Compact one-line JSON; absent fields are left out, "/" is written
    // "\/". "{}" when the event cannot be encoded (a non-finite number).
    std::string encoded() const;
    // None for text that is not a JSON object, lacks "agent", "kind" or
    // "date", holds an unknown agent or kind word or a value of the wrong
    // type, or names a terminal device outside /dev/tty… and /dev/pts/N.
    // Null counts as missing; unknown keys are ignored.
    static std::optional<AgentEvent> decode(std::string_view text);

    // "Claude Code finished", "Codex needs you", "Claude Code stopped".
    std::string title() const;
};

// "/dev/tty…" (a device whose name begins with "tty") or "/dev/pts/N".
bool isTerminalDevicePath(std::string_view path);

struct AgentEventParser {
    struct TranscriptScan {
        std::optional<std::string> lastAnswer;
        std::optional<Date> lastPrompt;
    };

    // A Claude Code hook: `stdinBytes` is what Claude Code wrote to the
    // hook's standard input, `transcriptTail` the end of its conversation log.
    static AgentEvent claude(AgentEventKind kind, std::string_view stdinBytes,
                             std::optional<std::string_view> transcriptTail,
                             std::optional<std::string> terminal, Date now);
    // The end of a conversation log, walked from its last line backwards;
    // it may begin inside a line or inside a character.
    static TranscriptScan transcript(std::string_view tail);
    // A Codex notify call: the JSON it appends as the last argument.
    static AgentEvent codex(std::optional<std::string_view> argument, std::optional<std::string> terminal,
                            Date now);
    // "42s", "3m 05s", "1h 05m".
    static std::string duration(double seconds);
    // The first non-empty line, markdown marks removed, at most 120
    // user-perceived characters ("…" ends a cut line).
    static std::string firstLine(std::string_view text);
    // The last path component of a folder path; none for an empty path.
    static std::optional<std::string> projectName(std::string_view path);
};

} // namespace QuorvelKit
