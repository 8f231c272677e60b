/*
 * Feeds single log lines of Claude Code and Codex to the parser and checks the records that come
 * out: replies with tokens, prompts and tool calls. There are two ways to read a line, a fast one
 * and a full JSON decoding, and most tables run through both and expect the same result. The
 * default call tries the fast way and falls back to the full one where the fast one gives up.
 * String builders write realistic lines with single parts swapped, so each case differs only in
 * what it names.
 */
#include "QuorvelKit/AIUsage/AIUsageParser.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace QuorvelKit;
using Kind = AIUsageEntry::Kind;
using Reading = AIUsageReading;

namespace QuorvelKit {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of
// AIUsageEntry; otherwise a failed comparison would not print the fields.
void PrintTo(const AIUsageEntry& e, std::ostream* os) {
    *os << "{" << e.date.unixSeconds << ", model=" << e.model << ", tokens=" << e.tokens
        << ", session=" << e.session << ", key=" << e.key << ", kind=" << AIUsageEntry::rawValue(e.kind)
        << ", project=" << e.project << "}";
}
} // namespace QuorvelKit

namespace {

// 2025-03-07T14:05:09.123Z
constexpr double kT = 1741356309.123;

// A Claude Code assistant line as the agent writes it, with parts swapped in.
std::string assistant(
    std::string usage =
        R"({"input_tokens":10,"cache_creation_input_tokens":200,"cache_read_input_tokens":3000,"output_tokens":45,"service_tier":"standard"})",
    std::string model = "claude-sonnet-4-5", std::string ids = R"("id":"msg_01A",)",
    std::string request = R"("requestId":"req_01B",)", std::string timestamp = "2025-03-07T14:05:09.123Z",
    std::string cwd = "/home/ana/code/app", std::string content = R"([{"type":"text","text":"Done."}])") {
    // ids and request are whole members with their trailing comma, so an empty string leaves the
    // key out and the line is still JSON. usage and content are inserted as raw JSON, while model,
    // timestamp and cwd land inside quotes and must already be escaped.
    return R"({"parentUuid":"p1","isSidechain":false,"userType":"external","cwd":")" + cwd +
           R"(","sessionId":"s-1","version":"1.0.98","gitBranch":"main","message":{)" + ids +
           R"("type":"message","role":"assistant","model":")" + model + R"(","content":)" + content +
           R"(,"stop_reason":"end_turn","stop_sequence":null,"usage":)" + usage + "}," + request +
           R"("type":"assistant","uuid":"u1","timestamp":")" + timestamp + R"("})";
}

// The defaults, with the session "s-1", mirror those of assistant(), so a case names only what it
// changes.
AIUsageEntry reply(std::int64_t tokens, std::string key, std::string model = "claude-sonnet-4-5",
                   std::string project = "app", double date = kT) {
    return AIUsageEntry{Date::fromUnix(date), std::move(model),  tokens, "s-1", std::move(key),
                        Kind::reply,          std::move(project)};
}

} // namespace

TEST(AIUsageParser, ClaudeRepliesFastAndFullReadingsAgree) {
    struct Case {
        const char* name;
        std::string line;
        std::optional<AIUsageEntry> expected;
        bool fastReads; // the fast reading handles it (else it falls back)
    };
    // All four token fields are added: 10 + 200 + 3000 + 45 = 3255. Each number is cut to a whole
    // one before adding, so 12.7 and 1e2 give 12 + 100 = 112. A sum past 64 bits yields no record
    // instead of wrapping round, and an output_tokens inside the content is not counted. The key
    // is message id, colon, request id; when both are missing, timestamp and model take their
    // place.
    const Case cases[] = {
        {"all four token fields", assistant(), reply(3255, "msg_01A:req_01B"), true},
        {"input and output only", assistant(R"({"input_tokens":7,"output_tokens":3})"),
         reply(10, "msg_01A:req_01B"), true},
        {"no token field at all",
         assistant(R"({"service_tier":"standard"})", "claude-sonnet-4-5", R"("id":"msg_01A",)",
                   R"("requestId":"req_01B",)", "2025-03-07T14:05:09.123Z", "/home/ana/code/app",
                   R"([{"type":"text","text":"x","meta":{"output_tokens":3}}])"),
         reply(0, "msg_01A:req_01B"), true},
        {"fraction cut off", assistant(R"({"input_tokens":12.7,"output_tokens":1e2})"),
         reply(112, "msg_01A:req_01B"), true},
        {"a token count as text counts 0", assistant(R"({"input_tokens":"50","output_tokens":5})"),
         reply(5, "msg_01A:req_01B"), true},
        {"synthetic model", assistant(R"({"input_tokens":0,"output_tokens":0})", "<synthetic>"), std::nullopt,
         false},
        {"no ids: timestamp and model", assistant(R"({"output_tokens":4})", "claude-opus-4-1", "", ""),
         reply(4, "2025-03-07T14:05:09.123Z:claude-opus-4-1", "claude-opus-4-1"), true},
        {"request id only",
         assistant(R"({"output_tokens":4})", "claude-opus-4-1", "", R"("requestId":"r9",)"),
         reply(4, ":r9", "claude-opus-4-1"), true},
        {"space after the usage colon", assistant(R"( {"output_tokens":4})"), reply(4, "msg_01A:req_01B"),
         true},
        {"string deep inside usage", assistant(R"({"output_tokens":4,"a":{"b":{"c":{"d":"x"}}}})"),
         reply(4, "msg_01A:req_01B"), true},
        {"escaped quote in the model", assistant(R"({"output_tokens":1})", R"(claude-\"q\")"),
         reply(1, "msg_01A:req_01B", "claude-\"q\""), true},
        {"timestamp without fraction",
         assistant(R"({"output_tokens":2})", "claude-sonnet-4-5", R"("id":"msg_01A",)",
                   R"("requestId":"req_01B",)", "2025-03-07T14:05:09Z"),
         reply(2, "msg_01A:req_01B", "claude-sonnet-4-5", "app", 1741356309), true},
        {"unreadable timestamp",
         assistant(R"({"output_tokens":2})", "claude-sonnet-4-5", R"("id":"msg_01A",)",
                   R"("requestId":"req_01B",)", "07/03/2025 14:05"),
         std::nullopt, false},
        {"token count beyond 64 bits", assistant(R"({"input_tokens":1e30,"output_tokens":2})"), std::nullopt,
         false},
        {"sum beyond 64 bits", assistant(R"({"input_tokens":9223372036854775807,"output_tokens":2})"),
         std::nullopt, false},
        {"worktree folder",
         assistant(R"({"output_tokens":2})", "claude-sonnet-4-5", R"("id":"msg_01A",)",
                   R"("requestId":"req_01B",)", "2025-03-07T14:05:09.123Z",
                   "/home/ana/app/.claude/worktrees/fix-1"),
         reply(2, "msg_01A:req_01B", "claude-sonnet-4-5", "app"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AIUsageParser::claude(c.line), c.expected);
        EXPECT_EQ(AIUsageParser::claude(c.line, Reading::full), c.expected);
        // An empty result here only means that the fast reading passed on the line. The default
        // call must then reach the expected result through the full one, which is why both are
        // checked above.
        const auto fast = AIUsageParser::claudeFastReading(c.line);
        EXPECT_EQ(fast.has_value(), c.fastReads);
        if (fast) {
            EXPECT_EQ(fast, c.expected);
        }
    }
}

TEST(AIUsageParser, ClaudeMessageIdOfAnyFormIsTheKey) {
    // The id has no "msg_" in front, so this fails if a reading looks for that prefix instead of
    // the key.
    const std::string line = assistant(R"({"output_tokens":4})", "claude-sonnet-4-5", R"("id":"abc",)");
    EXPECT_EQ(AIUsageParser::claude(line)->key, "abc:req_01B");
    EXPECT_EQ(AIUsageParser::claudeFastReading(line)->key, "abc:req_01B");
    EXPECT_EQ(AIUsageParser::claude(line, Reading::full)->key, "abc:req_01B");
}

// Lines that are JSON, where values that look like the line's own stand
// elsewhere in it (a tool's input, a quoted object, a repeated key): every
// reading takes each value only at its place, and the last of repeated keys.
TEST(AIUsageParser, ClaudeReadingsTakeKeysOnlyAtTheirPlace) {
    // The input repeats the names of the line's own keys with other values, and holds another
    // tool_use object that must not be counted as a call.
    const std::string tool =
        R"([{"type":"tool_use","id":"toolu_1","name":"Write","input":{"usage":{"output_tokens":999},)"
        R"("requestId":"fake","timestamp":"2020-01-01T00:00:00Z","sessionId":"x","cwd":"/elsewhere",)"
        R"("id":"msg_fake","model":"fake","nested":{"type":"tool_use","id":"toolu_deep"}}}])";
    // The tool's input comes before everything of the line's own.
    const std::string early =
        R"({"message":{"content":)" + tool +
        R"(,"id":"msg_1","model":"claude-opus-4-1","usage":{"input_tokens":1,"output_tokens":2}},)"
        R"("cwd":"/home/ana/app","sessionId":"s-1","requestId":"req_1","type":"assistant",)"
        R"("timestamp":"2025-03-07T14:05:09Z"})";
    // Reading the first match in the text would give 999 tokens, the key msg_fake:fake and a date
    // in 2020; the right values are 1 + 2 = 3 tokens and the ids that stand at their own level.
    const AIUsageEntry earlyReply{
        Date::fromUnix(1741356309), "claude-opus-4-1", 3, "s-1", "msg_1:req_1", Kind::reply, "app"};
    const AIUsageEntry earlyTool{Date::fromUnix(1741356309), "", 0, "s-1", "tool:toolu_1", Kind::tool, "app"};

    // Repeated keys: the last wins, also for the whole "message".
    const std::string repeated =
        R"({"type":"assistant","message":{"model":"gone","usage":{"output_tokens":50},"id":"msg_0"},)"
        R"("message":{"model":"a","usage":{"output_tokens":1},"id":"abc","model":"b"},)"
        R"("timestamp":"2020-01-01T00:00:00Z","timestamp":"2025-03-07T14:05:09Z"})";
    // There is no request id, so the key ends in its colon, and the missing session and folder are
    // left empty.
    const AIUsageEntry repeatedReply{Date::fromUnix(1741356309), "b", 1, "", "abc:", Kind::reply, ""};

    // A user line quoting an assistant-like object is no reply.
    const std::string quoting =
        R"({"type":"user","quoted":{"type":"assistant","message":{"model":"m","id":"msg_2",)"
        R"("usage":{"output_tokens":5}},"timestamp":"2025-03-07T14:05:09Z"},"uuid":"u-9",)"
        R"("message":{"role":"user","content":"go"},"timestamp":"2025-03-07T14:05:09Z"})";
    // Nor is an assistant line whose "message" is no object.
    const std::string flat =
        R"({"type":"assistant","message":"text","model":"m","usage":{"output_tokens":5},)"
        R"("timestamp":"2025-03-07T14:05:09Z"})";

    struct Case {
        const char* name;
        std::string line;
        std::optional<AIUsageEntry> reply;
        std::vector<AIUsageEntry> tools;
    };
    const Case cases[] = {
        {"keys inside a tool's input", early, earlyReply, {earlyTool}},
        {"repeated keys", repeated, repeatedReply, {}},
        {"a user line quoting an assistant", quoting, std::nullopt, {}},
        {"message that is no object", flat, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AIUsageParser::claude(c.line, Reading::full), c.reply);
        EXPECT_EQ(AIUsageParser::claude(c.line), c.reply);
        EXPECT_EQ(AIUsageParser::claudeTools(c.line, Reading::full), c.tools);
        EXPECT_EQ(AIUsageParser::claudeTools(c.line), c.tools);
        // The scanner's way: one reading of the line for all three.
        AIUsageLineReader reader;
        // This call scans the line and the reader remembers what it found. The questions about the
        // scanned line below rely on that, so it must come first and with the same line.
        const auto reply = reader.claudeAssistantReply(c.line);
        // The reader hands out a view, which is turned into an entry of its own for the
        // comparison.
        EXPECT_EQ(reply ? std::optional(reply->entry()) : std::nullopt, c.reply);
        std::vector<AIUsageRecordView> views;
        if (reader.scannedLineHasToolUse()) reader.claudeToolsOfScannedLine(c.line, views);
        EXPECT_EQ(views.size(), c.tools.size());
        // Being an assistant line is separate from holding a reply: the line with a text message
        // gives no reply and is still expected to be one. The std::string on the right makes this
        // compare the text and not two pointers.
        EXPECT_EQ(reader.scannedLineIsAssistant(c.line),
                  c.name != std::string("a user line quoting an assistant"));
    }
    // The user line is not lost: its own message is a prompt, keyed by its own uuid and not by
    // anything in the quoted object.
    const auto prompt = AIUsageParser::claudePrompt(quoting);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->key, "prompt:u-9");
}

TEST(AIUsageParser, ClaudeEscapedValuesReadInLinearTime) {
    // A value of 1.5 MiB of escapes: read once, not once per escape (which
    // took seconds at this size and minutes at a few times it).
    std::string text;
    // Each round adds three bytes, so 2^19 rounds make 1.5 MiB.
    for (int i = 0; i < (1 << 19); ++i)
        text += "\\\\n"; // an escaped backslash, then "n"
    const std::string line =
        assistant(R"({"output_tokens":4})", "claude-sonnet-4-5", R"("id":"msg_01A",)",
                  R"("requestId":"req_01B",)", "2025-03-07T14:05:09.123Z", "/home/ana/" + text);
    // A steady clock is not moved by changes to the system time, so the measured span cannot jump.
    const auto start = std::chrono::steady_clock::now();
    const auto entry = AIUsageParser::claude(line);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(entry);
    // The text has no slash, so all of it is the last folder name. Three bytes become two
    // characters per round: 2^19 * 2 = 2^20.
    EXPECT_EQ(entry->project.size(), 1u << 20); // a backslash and an "n" per escape pair
    EXPECT_LT(seconds, 2.0);
}

TEST(AIUsageParser, ClaudeFastReadingKeepsReadablePartsOfBadUtf8) {
    // C3 opens a two-byte character, but the bracket after it cannot continue one, and FF does not
    // occur in UTF-8 at all.
    const std::string line =
        assistant(R"({"output_tokens":4})", "claude-sonnet-4-5", R"("id":"msg_01A",)",
                  R"("requestId":"req_01B",)", "2025-03-07T14:05:09.123Z", "/home/ana/caf\xC3(\xFF");
    const auto entry = AIUsageParser::claude(line);
    ASSERT_TRUE(entry);
    // EF BF BD is the replacement character U+FFFD. Each bad byte turns into one of them, and the
    // bracket between them is kept.
    EXPECT_EQ(entry->project, "caf\xEF\xBF\xBD(\xEF\xBF\xBD");
    // Not JSON at all for a decoder: only the fast reading can take it.
    EXPECT_FALSE(AIUsageParser::claude(line, Reading::full));
}

TEST(AIUsageParser, ClaudeRepliesNeedBothNeedles) {
    std::string line = assistant();
    EXPECT_TRUE(AIUsageParser::mightBeClaudeUsage(line));
    // The 18 characters are the needle itself. With a space after the colon the line is still
    // valid JSON, but the needle is matched byte for byte.
    line.replace(line.find("\"type\":\"assistant\""), 18, "\"type\": \"assistant\"");
    EXPECT_FALSE(AIUsageParser::mightBeClaudeUsage(line));
    // The needles are a gate in front of the readings: without a match the line is refused,
    // although decoding it would find the reply.
    EXPECT_FALSE(AIUsageParser::claude(line));
}

TEST(AIUsageParser, ClaudeToolCalls) {
    // The content puts a text item before the two calls, so the calls have to be picked out by
    // type and not by position.
    const std::string twoTools = assistant(
        R"({"input_tokens":1,"output_tokens":2})", "claude-sonnet-4-5", R"("id":"msg_01A",)",
        R"("requestId":"req_01B",)", "2025-03-07T14:05:09.123Z", "/home/ana/code/app",
        R"([{"type":"text","text":"Let me look."},{"type":"tool_use","id":"toolu_1","name":"Read","input":{"file_path":"/a"}},{"type":"tool_use","id":"toolu_2","name":"Bash","input":{"command":"ls"}}])");
    for (const auto reading : {Reading::fast, Reading::full}) {
        const auto tools = AIUsageParser::claudeTools(twoTools, reading);
        ASSERT_EQ(tools.size(), 2u);
        // A tool call carries no tokens and no model, as those belong to the reply of the same
        // line. Time, session and project are taken from the line around it.
        EXPECT_EQ(tools[0],
                  (AIUsageEntry{Date::fromUnix(kT), "", 0, "s-1", "tool:toolu_1", Kind::tool, "app"}));
        EXPECT_EQ(tools[1].key, "tool:toolu_2");
    }
    // The same line also holds the reply: three records in all.
    EXPECT_TRUE(AIUsageParser::claude(twoTools));

    // Ids written before the type are found by decoding the line.
    const std::string idFirst =
        assistant(R"({"output_tokens":2})", "claude-sonnet-4-5", R"("id":"msg_01A",)",
                  R"("requestId":"req_01B",)", "2025-03-07T14:05:09.123Z", "/home/ana/code/app",
                  R"([{"id":"toolu_9","type":"tool_use","name":"Read"}])");
    const auto found = AIUsageParser::claudeTools(idFirst);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].key, "tool:toolu_9");
    // A line without any tool call gives an empty list.
    EXPECT_TRUE(AIUsageParser::claudeTools(assistant()).empty());
}

namespace {
// content is raw JSON, so a plain text needs its own quotes. extra follows the same rule as the
// ids of assistant(): whole members with a trailing comma, or nothing.
std::string user(std::string content, std::string extra = R"("uuid":"u-7",)",
                 std::string cwd = "/home/ana/code/app") {
    return R"({"parentUuid":null,"isSidechain":false,"userType":"external","cwd":")" + cwd +
           R"(","sessionId":"s-1","version":"1.0.98",)" + extra +
           R"("type":"user","message":{"role":"user","content":)" + content +
           R"(},"timestamp":"2025-03-07T14:05:09.123Z"})";
}
} // namespace

TEST(AIUsageParser, ClaudePromptsBothReadings) {
    const AIUsageEntry prompt{Date::fromUnix(kT), "", 0, "s-1", "prompt:u-7", Kind::prompt, "app"};
    struct Case {
        const char* name;
        std::string line;
        std::optional<AIUsageEntry> expected;
    };
    // Without a uuid the key is made of session and timestamp, which keeps prompts of different
    // moments apart.
    AIUsageEntry noUuid = prompt;
    noUuid.key = "prompt:s-1:2025-03-07T14:05:09.123Z";
    AIUsageEntry noFolder = prompt;
    noFolder.project = "";
    // A prompt is a text, or a list whose first text item decides: if that item has no text, a
    // later one does not help. A tool result or an item that is no object rules the whole list
    // out. White space in front is skipped, also the Unicode kinds, and a text that then starts
    // with "<" is not a prompt. U+200B is not white space, so there the text does not start with
    // the tag.
    const Case cases[] = {
        {"text content", user(R"("fix the build")"), prompt},
        {"first text item", user(R"([{"type":"image","source":{}},{"type":"text","text":"look"}])"), prompt},
        {"escaped text", user(R"("\u00a0\n  hi")"), prompt},
        {"tool result", user(R"([{"type":"tool_result","content":"x"},{"type":"text","text":"a"}])"),
         std::nullopt},
        {"only white space", user(R"(" \n\t\u3000")"), std::nullopt},
        {"only other Unicode spaces", user(R"("\u2000\u200a\u2028\u2029\u202f\u205f\u1680\u0085")"),
         std::nullopt},
        {"a tag after a thin space", user(R"("\u2009<x>")"), std::nullopt},
        {"a zero-width space is not white space", user(R"("\u200b<x>")"), prompt},
        {"a tag", user(R"("  <command-name>/clear</command-name>")"), std::nullopt},
        {"text item without text", user(R"([{"type":"text"},{"type":"text","text":"b"}])"), std::nullopt},
        {"an item that is not an object", user(R"([{"type":"text","text":"b"},3])"), std::nullopt},
        {"numeric content", user("42"), std::nullopt},
        {"meta", user(R"("hi")", R"("uuid":"u-7","isMeta":true,)"), std::nullopt},
        {"sidechain",
         user(R"("hi")").replace(user(R"("hi")").find("\"isSidechain\":false"), 19, "\"isSidechain\":true"),
         std::nullopt},
        {"origin of another kind", user(R"("hi")", R"("uuid":"u-7","origin":{"kind":"task"},)"),
         std::nullopt},
        {"human origin", user(R"("hi")", R"("uuid":"u-7","origin":{"kind":"human"},)"), prompt},
        {"no uuid", user(R"("hi")", ""), noUuid},
        {"empty folder", user(R"("hi")", R"("uuid":"u-7",)", ""), noFolder},
        {"not JSON", user(R"("hi")") + "}", std::nullopt},
    };
    // Each case runs through the default and the full reading, so a line that the fast way refuses
    // must be refused by the decoder too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AIUsageParser::claudePrompt(c.line), c.expected);
        EXPECT_EQ(AIUsageParser::claudePrompt(c.line, Reading::full), c.expected);
    }
}

namespace {
constexpr const char* kCodexTs = "2025-09-12T10:00:00.500Z";
constexpr double kCodexT = 1757671200.5;

// The argument becomes last_token_usage. The running total of 990 beside it stays fixed, so a
// parser that read the wrong object would report 990 in every case.
std::string tokenCount(std::string last) {
    return std::string(R"({"timestamp":")") + kCodexTs +
           R"(","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":900,"output_tokens":90,"total_tokens":990},"last_token_usage":)" +
           last + R"(,"model_context_window":272000},"rate_limits":{"primary":{"used_percent":12.0}}}})";
}
} // namespace

TEST(AIUsageParser, CodexRepliesBothReadings) {
    // Session, key, model and project are not in a token_count line; the caller passes them in,
    // and they must come back unchanged.
    const AIUsageEntry base{Date::fromUnix(kCodexT), "gpt-5-codex", 0,    "rollout-1",
                            "/l/r.jsonl:40",         Kind::reply,   "app"};
    auto withTokens = [&](std::int64_t t) {
        AIUsageEntry e = base;
        e.tokens = t;
        return e;
    };
    struct Case {
        const char* name;
        std::string line;
        std::optional<AIUsageEntry> expected;
    };
    // total_tokens is taken as it stands, 120, and not added to its parts. Only a total of 0 falls
    // back to the sum, 10 + 5 = 15, and if that is 0 as well there is no record. 1e19 is more than
    // a signed 64-bit number can hold. The last case has the needle in a note, but the payload's
    // type decides.
    const Case cases[] = {
        {"total tokens",
         tokenCount(R"({"input_tokens":100,"cached_input_tokens":50,"output_tokens":20,"total_tokens":120})"),
         withTokens(120)},
        {"total 0 falls back to input and output",
         tokenCount(R"({"total_tokens":0,"input_tokens":10,"output_tokens":5})"), withTokens(15)},
        {"nothing", tokenCount(R"({"total_tokens":0})"), std::nullopt},
        {"no info",
         std::string(R"({"timestamp":")") + kCodexTs +
             R"(","type":"event_msg","payload":{"type":"token_count"}})",
         std::nullopt},
        {"info null",
         std::string(R"({"timestamp":")") + kCodexTs +
             R"(","type":"event_msg","payload":{"type":"token_count","info":null}})",
         std::nullopt},
        {"out of range", tokenCount(R"({"total_tokens":1e19})"), std::nullopt},
        {"other payload type",
         std::string(R"({"timestamp":")") + kCodexTs +
             R"(","type":"event_msg","payload":{"type":"agent_message","info":{"last_token_usage":{"total_tokens":5}},"note":"token_count"}})",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto reading : {Reading::fast, Reading::full})
            EXPECT_EQ(
                AIUsageParser::codex(c.line, "rollout-1", "/l/r.jsonl:40", "gpt-5-codex", "app", reading),
                c.expected);
    }
}

TEST(AIUsageParser, CodexContextPromptsAndTools) {
    // The folder ends in a slash and the instructions hold escaped quotes, neither of which may
    // disturb the name "site".
    const std::string meta =
        std::string(R"({"timestamp":")") + kCodexTs +
        R"(","type":"session_meta","payload":{"id":"x","cwd":"/home/ana/site/","instructions":"be \"nice\""}})";
    // An empty folder is not the same as a missing one: here the project is the empty string,
    // while the line below, without cwd, leaves it unset.
    const std::string turn = std::string(R"({"timestamp":")") + kCodexTs +
                             R"(","type":"turn_context","payload":{"cwd":"","model":"gpt-5.1-codex-max"}})";
    const std::string turnModelOnly = std::string(R"({"timestamp":")") + kCodexTs +
                                      R"(","type":"turn_context","payload":{"model":"gpt-5"}})";
    const std::string started = std::string(R"({"timestamp":")") + kCodexTs +
                                R"(","type":"event_msg","payload":{"type":"task_started","turn_id":"t-3"}})";
    const std::string startedNoTurn = std::string(R"({"timestamp":")") + kCodexTs +
                                      R"(","type":"event_msg","payload":{"type":"task_started"}})";
    // The arguments are JSON inside a string, so their escaped quotes must not be read as members
    // of the payload.
    const std::string call =
        std::string(R"({"timestamp":")") + kCodexTs +
        R"(","type":"response_item","payload":{"type":"function_call","name":"shell","arguments":"{\"cmd\":[\"ls\"]}","call_id":"call_7"}})";
    // Without a call_id the payload's id names the call.
    const std::string callById =
        std::string(R"({"timestamp":")") + kCodexTs +
        R"(","type":"response_item","payload":{"type":"custom_tool_call","id":"ct_1"}})";
    // A call_id that is a number is not used as a name, so the key passed in by the caller stands.
    const std::string callNumericId =
        std::string(R"({"timestamp":")") + kCodexTs +
        R"(","type":"response_item","payload":{"type":"local_shell_call","call_id":5}})";
    // The result of a call shares its call_id. Counting it would add a second tool record for one
    // call, and its text also holds _call followed by a quote, as a call's type would.
    const std::string output =
        std::string(R"({"timestamp":")") + kCodexTs +
        R"(","type":"response_item","payload":{"type":"function_call_output","call_id":"call_7","output":"x_call\""}})";

    for (const auto reading : {Reading::fast, Reading::full}) {
        SCOPED_TRACE(reading == Reading::fast ? "fast" : "full");
        EXPECT_EQ(AIUsageParser::codexContext(meta, reading), (AICodexContext{"site", std::nullopt}));
        EXPECT_EQ(AIUsageParser::codexContext(turn, reading), (AICodexContext{"", "gpt-5.1-codex-max"}));
        EXPECT_EQ(AIUsageParser::codexContext(turnModelOnly, reading),
                  (AICodexContext{std::nullopt, "gpt-5"}));
        EXPECT_FALSE(AIUsageParser::codexContext(started, reading));

        // "r", "k:1" and "app" are the caller's session, fallback key and project; the fallback is
        // used only when the line names no turn.
        const auto prompt = AIUsageParser::codexPrompt(started, "r", "k:1", "app", reading);
        EXPECT_EQ(prompt,
                  (AIUsageEntry{Date::fromUnix(kCodexT), "", 0, "r", "prompt:t-3", Kind::prompt, "app"}));
        EXPECT_EQ(AIUsageParser::codexPrompt(startedNoTurn, "r", "k:1", "app", reading)->key, "k:1");

        EXPECT_EQ(AIUsageParser::codexTool(call, "r", "k:1", "app", reading),
                  (AIUsageEntry{Date::fromUnix(kCodexT), "", 0, "r", "tool:call_7", Kind::tool, "app"}));
        EXPECT_EQ(AIUsageParser::codexTool(callById, "r", "k:1", "app", reading)->key, "tool:ct_1");
        EXPECT_EQ(AIUsageParser::codexTool(callNumericId, "r", "k:1", "app", reading)->key, "k:1");
        EXPECT_FALSE(AIUsageParser::codexTool(output, "r", "k:1", "app", reading));
    }
}

TEST(AIUsageParser, ProjectNames) {
    // The last folder names the project, with a trailing slash ignored. For a worktree it is the
    // folder that holds .claude, so work in "fix-1" counts towards "app". The root has no last
    // folder and stays "/".
    const std::pair<std::optional<std::string_view>, std::string> cases[] = {
        {std::nullopt, ""},
        {"", ""},
        {"/home/ana/app/.claude/worktrees/fix-1", "app"},
        {"/Users/ana/Library/Application Support/Claude/local/x", "Claude app"},
        {"/home/ana/site/", "site"},
        {"/home/ana/site", "site"},
        {"relative", "relative"},
        {"/", "/"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(AIUsageParser::project(path), expected) << path.value_or("none");
    // The quotes belong to the needle, so it matches only the whole JSON string and not a longer
    // name that contains it.
    EXPECT_EQ(AIUsageParser::codexNeedle(), "\"token_count\"");
}
