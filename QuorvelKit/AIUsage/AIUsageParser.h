#pragma once
// Turns one line of a coding agent's conversation log (JSON Lines) into
// usage records. Every reader first tests the raw bytes for a few short
// byte sequences and gives up when one is missing; a Claude Code reply is
// then read straight from the bytes ("fast reading") and decoded in full
// only when that fails. A line that does not qualify yields no record;
// nothing is reported.
#include "QuorvelKit/AIUsage/AIUsageEntry.h"

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

// How the readers below decode JSON. `fast` reads the bytes without
// building a document (the log scanner's way); `full` decodes the whole
// line with nlohmann/json. Both give the same records for well-formed lines.
enum class AIUsageReading { fast, full };

// A record whose texts point into the line, into the caller's texts or into
// the reader's own buffers: valid until the reader reads the next line.
struct AIUsageRecordView {
    Date date;
    std::string_view model;
    std::int64_t tokens = 0;
    std::string_view session;
    std::array<std::string_view, 4> key{}; // the key is the parts joined
    AIUsageEntry::Kind kind = AIUsageEntry::Kind::reply;
    std::string_view project;

    std::string keyText() const;
    AIUsageEntry entry() const;
};

struct AICodexContext {
    std::optional<std::string> project;
    std::optional<std::string> model;
    friend bool operator==(const AICodexContext&, const AICodexContext&) = default;
};

// The readers with reusable buffers, for a caller that reads many lines
// (one per thread). The static functions of AIUsageParser wrap it.
class AIUsageLineReader {
public:
    using Reading = AIUsageReading;

    // Claude Code. `claudeReply` reads fast and falls back to full decoding;
    // with Reading::full it decodes in full only.
    std::optional<AIUsageRecordView> claudeReply(std::string_view line, Reading reading = Reading::fast);
    // The fast reading alone: none whenever it would fall back.
    std::optional<AIUsageRecordView> claudeReplyFast(std::string_view line);
    // For a caller that has already found the line's output-tokens and
    // assistant needles (the scanner): the reply, reading the line's keys
    // once; then, when scannedLineHasToolUse(), the tool calls of the same
    // line from the same reading. The reply's texts stay valid meanwhile.
    std::optional<AIUsageRecordView> claudeAssistantReply(std::string_view line);
    bool scannedLineHasToolUse() const;
    // False when the line's top-level "type" is surely not "assistant" (a
    // user line quoting an assistant-like object): a prompt may stand there.
    bool scannedLineIsAssistant(std::string_view line) const;
    void claudeToolsOfScannedLine(std::string_view line, std::vector<AIUsageRecordView>& out,
                                  Reading reading = Reading::fast);
    // The user and tool-result needles tested; the meta and sidechain ones not.
    std::optional<AIUsageRecordView> claudePromptOfTestedLine(std::string_view line);
    // The tool calls of an assistant line, in line order (`out` is replaced).
    void claudeTools(std::string_view line, std::vector<AIUsageRecordView>& out,
                     Reading reading = Reading::fast);
    std::optional<AIUsageRecordView> claudePrompt(std::string_view line, Reading reading = Reading::fast);

    // Codex. `session`, `key`, `model` and `project` come from the caller.
    std::optional<AICodexContext> codexContext(std::string_view line, Reading reading = Reading::fast);
    std::optional<AIUsageRecordView> codexReply(std::string_view line, std::string_view session,
                                                std::string_view key, std::string_view model,
                                                std::string_view project, Reading reading = Reading::fast);
    std::optional<AIUsageRecordView> codexPrompt(std::string_view line, std::string_view session,
                                                 std::string_view key, std::string_view project,
                                                 Reading reading = Reading::fast);
    std::optional<AIUsageRecordView> codexTool(std::string_view line, std::string_view session,
                                               std::string_view key, std::string_view project,
                                               Reading reading = Reading::fast);

    // Buffers for decoded texts (public for the document readers only).
    struct Buffers {
        std::string model, timestamp, messageId, requestId, session, cwd, keyPart, project;
        std::string toolTimestamp, toolSession, toolCwd;
        std::deque<std::string> ids;
    };

private:
    // Where the values of a Claude Code line stand: each is the offset of
    // the value's first byte, found at its place in the structure (root
    // keys at the top level; model, id, usage and content inside
    // "message"), the last one where a key repeats, as a decoder keeps it.
    struct ClaudeKeys {
        static constexpr std::size_t kNone = std::string_view::npos;
        std::size_t type = kNone, timestamp = kNone, requestId = kNone, session = kNone, cwd = kNone;
        std::size_t model = kNone, messageId = kNone, usage = kNone; // in "message" when it is an object
        bool messageObject = false;
        // "message"."content" is an array of objects: the values of the
        // "id"s of its elements of type "tool_use", in order.
        bool toolsReadable = false;
        std::vector<std::size_t> toolIds;
        // The line's structure was read to its end; when false, nothing of
        // the above is trusted and the validating reading decides.
        bool sure = false;
    };
    void scanClaudeKeys(std::string_view line);
    std::optional<AIUsageRecordView> claudeReplyOfScannedLine(std::string_view line);

    Buffers buf_;
    ClaudeKeys keys_;
    std::string keyScratch_;
    std::vector<std::string_view> idViews_;
};

struct AIUsageParser {
    using Reading = AIUsageReading;

    static std::optional<AIUsageEntry> claude(std::string_view line, Reading reading = Reading::fast);
    static std::vector<AIUsageEntry> claudeTools(std::string_view line, Reading reading = Reading::fast);
    static std::optional<AIUsageEntry> claudePrompt(std::string_view line, Reading reading = Reading::fast);
    static bool mightBeClaudeUsage(std::string_view line);
    static std::optional<AICodexContext> codexContext(std::string_view line, Reading reading = Reading::fast);
    static std::optional<AIUsageEntry> codex(std::string_view line, std::string_view session,
                                             std::string_view key, std::string_view model,
                                             std::string_view project, Reading reading = Reading::fast);
    static std::optional<AIUsageEntry> codexPrompt(std::string_view line, std::string_view session,
                                                   std::string_view key, std::string_view project,
                                                   Reading reading = Reading::fast);
    static std::optional<AIUsageEntry> codexTool(std::string_view line, std::string_view session,
                                                 std::string_view key, std::string_view project,
                                                 Reading reading = Reading::fast);
    // Project name of a working folder: "" for none, "Claude app" for the
    // desktop app's folders, else the folder's last component (worktrees of
    // ".claude/worktrees/" count as their repository).
    static std::string project(std::optional<std::string_view> path);
    // The same as a view into `path` (or into a constant).
    static std::string_view projectView(std::string_view path);
    // The Codex reply needle: "token_count" in quotes.
    static std::string_view codexNeedle();
    // The fast reading of a Claude Code reply alone (for comparisons).
    static std::optional<AIUsageEntry> claudeFastReading(std::string_view line);
};

} // namespace QuorvelKit
