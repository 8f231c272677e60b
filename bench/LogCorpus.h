/*
 * Generates the log files and counts the expected figures while writing them, so the truth comes
 * from the generator and not from a log reader. generateCorpus splits the byte target between the
 * two agents, then calls one session writer after another until each share is reached. The writers
 * build each JSON line by hand, send it through detail::Writer, and add their days to one
 * CorpusTruth. A single Rng is passed through everything, so adding, removing or reordering one
 * draw changes all the output after it.
 */
#pragma once
// A deterministic generator of realistic Claude Code and Codex logs, with
// its own ground truth of the per-day figures under this system's rule (a
// later line with the same key replaces the earlier one). The benchmark's
// corpus tool and a test both use it.
//
// What it writes, per agent:
// - Claude Code: ~/.claude/projects/<project folder>/<session>.jsonl, with
//   prompts, assistant messages streamed as one line per content block (the
//   same message and request id on each), tool calls and their results
//   (most of the bytes), meta, sidechain, summary and synthetic lines.
// - Codex: ~/.codex/sessions/YYYY/MM/DD/rollout-...jsonl, with the session
//   meta, turn contexts, prompts, reasoning, function calls and outputs,
//   and token counts (the first of a session without info).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace QuorvelBench {

// The byte target is a lower bound, because a session ends only after it has passed its budget.
// projects must be at least 1, since each session picks its folder from that list, and codexShare
// must lie between 0 and 1.
struct CorpusOptions {
    std::uint64_t targetBytes = 100ull << 20;
    std::uint64_t seed = 1;
    int projects = 300;
    double codexShare = 0.1;                // share of the bytes written as Codex logs
    bool identicalDuplicates = true;        // streamed lines of a message carry one usage; else it grows
    std::int64_t endDay = 20435;            // days since 1970 of the last day (2025-12-14)
    int spanDays = 240;                     // days of activity before it
    std::uint64_t sessionScale = 1'000'000; // a typical long session is a few times this many bytes
};

// For Claude Code, tokens are input, cache creation, cache read and output added up, and a reply
// is one message and request id pair. For Codex, tokens are input plus output, and a reply is one
// token count that carries info.
struct DayTruth {
    std::int64_t tokens = 0, replies = 0, prompts = 0, tools = 0;
    friend bool operator==(const DayTruth&, const DayTruth&) = default;
};

// Day keys are zero-padded, so the maps iterate in date order. A day without counted activity has
// no entry, rather than an entry of zeros.
struct CorpusTruth {
    std::map<std::string, DayTruth> claude, codex; // UTC day keys
    std::uint64_t claudeBytes = 0, codexBytes = 0, claudeFiles = 0, codexFiles = 0;
    std::int64_t lastMillis = 0; // the latest timestamp written
};

// A small seeded generator with its own distributions. The standard distributions may give
// different values from one standard library to another, which would make the corpus depend on the
// toolchain.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}
    std::uint64_t next() { // splitmix64
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Zero yields 0 without drawing. The modulo favours small values slightly, which does not
    // matter for the small limits used here.
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
    // Both ends are included: range(4, 60) calls below(57) and gives 4 to 60. hi must not be less
    // than lo.
    std::int64_t range(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(below(hi - lo + 1));
    }
    // Keeps the top 53 bits and divides by 2^53, so the result is exact in a double and lies from
    // 0 up to, but not including, 1. Hence chance(0) is never true and chance(1) always is.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    bool chance(double p) { return unit() < p; }
    // Many small values and a long tail.
    std::int64_t skewed(std::int64_t lo, std::int64_t hi) {
        // The product of three uniform draws averages 1/8, so skewed(20, 1500) averages about 205
        // while values above 1000 still occur. hi itself is not reached.
        const double u = unit() * unit() * unit();
        return lo + static_cast<std::int64_t>(u * static_cast<double>(hi - lo));
    }
    // Session sizes: most sessions are short, a few run for megabytes.
    std::uint64_t sessionBytes(std::uint64_t scale) {
        // With a scale of 1,000,000, 70% of sessions get 4,000 to 60,000 bytes, 25% get up to
        // 600,000 and 5% up to 6,000,000. Multiplying before dividing by 1000 matters, as 4 / 1000
        // would be 0 in integers.
        const double u = unit();
        if (u < 0.70) return static_cast<std::uint64_t>(range(4, 60)) * scale / 1000;
        if (u < 0.95) return static_cast<std::uint64_t>(range(60, 600)) * scale / 1000;
        return static_cast<std::uint64_t>(range(600, 6000)) * scale / 1000;
    }

private:
    std::uint64_t s_;
};

namespace detail {

inline void appendInt(std::string& out, std::int64_t v) {
    out += std::to_string(v);
}

// Widens but never cuts: 7 at width 2 gives "07", and 12345 at width 4 stays whole. Meant for
// values of zero or more, as the zeros would go in front of a minus sign.
inline void appendPadded(std::string& out, std::int64_t v, int width) {
    std::string digits = std::to_string(v);
    for (int i = static_cast<int>(digits.size()); i < width; ++i)
        out += '0';
    out += digits;
}

struct Civil {
    std::int64_t y;
    unsigned m, d;
};

// Converts days since 1970-01-01 to a Gregorian date. The shift of 719468 moves the origin to
// 0000-03-01; years that begin in March have the leap day at their end, so month lengths follow
// one formula. 146097 is the number of days in 400 years. Day 0 becomes 719468: era 4, year 369 of
// the era, day 306 of that year, month index 10, hence January 1, and the y + (m <= 2) step turns
// 1969 into 1970.
inline Civil civil(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// Rounds down for times before 1970 as well: -1 ms gives day -1, 1969-12-31, where plain division
// would give day 0.
inline std::string dayKey(std::int64_t ms) {
    const Civil c = civil(ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000);
    std::string out;
    appendPadded(out, c.y, 4);
    out += '-';
    appendPadded(out, c.m, 2);
    out += '-';
    appendPadded(out, c.d, 2);
    return out;
}

// "2025-03-07T14:05:09.123Z"
inline void appendTimestamp(std::string& out, std::int64_t ms) {
    // Expects a time at or after 1970, so that rest is between 0 and 86,399,999. For 3,723,004 ms
    // the parts are 1, 62 % 60 = 2, 3723 % 60 = 3 and 4, which prints 01:02:03.004.
    const std::int64_t day = ms / 86400000;
    const std::int64_t rest = ms - day * 86400000;
    out += dayKey(ms);
    out += 'T';
    appendPadded(out, rest / 3600000, 2);
    out += ':';
    appendPadded(out, rest / 60000 % 60, 2);
    out += ':';
    appendPadded(out, rest / 1000 % 60, 2);
    out += '.';
    appendPadded(out, rest % 1000, 3);
    out += 'Z';
}

// The words go into JSON strings unescaped, so none may hold a quote, a backslash or a control
// character. They also name the project folders, so a slash would add a path level. Changing the
// number of words changes which ones a seed picks.
constexpr const char* kWords[] = {
    "the",       "build",      "fails",    "when",      "we",     "run",         "tests",       "function",
    "return",    "value",      "const",    "auto",      "struct", "config",      "parser",      "error",
    "handle",    "request",    "response", "cache",     "update", "render",      "layout",      "widget",
    "index",     "query",      "schema",   "migration", "deploy", "branch",      "commit",      "merge",
    "review",    "refactor",   "module",   "import",    "export", "default",     "async",       "await",
    "promise",   "string",     "number",   "array",     "object", "null",        "undefined",   "if",
    "else",      "for",        "while",    "switch",    "case",   "break",       "continue",    "class",
    "public",    "private",    "static",   "void",      "int",    "std::vector", "std::string", "template",
    "namespace", "include",    "println",  "self",      "props",  "state",       "effect",      "router",
    "handler",   "middleware", "token",    "session",   "user",   "account",     "invoice",     "payment",
    "stripe",    "webhook",    "database", "postgres",  "redis",  "queue",       "worker",      "timeout",
    "retry",     "log"};

// Text with the escapes a JSON string of code or prose carries.
inline void appendText(std::string& out, Rng& rng, std::size_t bytes) {
    // The text comes out already escaped, ready to paste between quotes, and the size counts those
    // escaped bytes. Whole words and escapes are added until the size is reached, so the result
    // can run a few bytes over but never ends inside an escape. A size of 0 adds nothing.
    const std::size_t start = out.size();
    int column = 0;
    while (out.size() - start < bytes) {
        const char* w = kWords[rng.below(std::size(kWords))];
        out += w;
        column += static_cast<int>(std::char_traits<char>::length(w));
        // Out of 100 words, about 8 are followed by an escaped quote, 3 by "()", 2 by " = ", 1 by
        // an escaped tab and 1 by "{}"; the rest stand bare.
        const auto r = rng.below(100);
        if (r < 8)
            out += "\\\"";
        else if (r < 11)
            out += "()";
        else if (r < 13)
            out += " = ";
        else if (r < 14)
            out += "\\t";
        else if (r < 15)
            out += "{}";
        // The column counts the letters of the words alone. The limit is drawn anew for each word,
        // between 60 and 89, which leaves the lines uneven in length.
        if (column > 60 + static_cast<int>(rng.below(30))) {
            out += rng.chance(0.9) ? "\\n" : "\\n    ";
            column = 0;
        } else {
            out += ' ';
        }
    }
}

inline void appendId(std::string& out, Rng& rng, std::size_t length) {
    // The 62 below is the number of letters and digits. The array is one longer because of its
    // terminating null, so using sizeof there would put null bytes into ids.
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t i = 0; i < length; ++i)
        out += alphabet[rng.below(62)];
}

// Gives the 8-4-4-4-12 shape with random hex digits in every other place, the version and variant
// digits included.
inline std::string uuid(Rng& rng) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 36; ++i)
        out += (i == 8 || i == 13 || i == 18 || i == 23) ? '-' : hex[rng.below(16)];
    return out;
}

// Creates the missing folders, replaces an existing file and counts what is handed to it. The
// session writers steer by bytes(), so their budget checks need no look at the file itself.
class Writer {
public:
    explicit Writer(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps "\n" as one byte on Windows too, which the + 1 in line() relies on.
        out_.open(path, std::ios::binary | std::ios::trunc);
    }
    void line(const std::string& text) {
        out_ << text << '\n';
        bytes_ += text.size() + 1;
    }
    std::uint64_t bytes() const { return bytes_; }

private:
    std::ofstream out_;
    std::uint64_t bytes_ = 0;
};

constexpr const char* kClaudeModels[] = {"claude-sonnet-4-5-20250929", "claude-opus-4-1-20250805",
                                         "claude-haiku-4-5-20251001", "claude-sonnet-4-20250514"};
constexpr const char* kTools[] = {"Read", "Bash", "Edit", "Grep", "Glob", "Write", "TodoWrite"};

struct ClaudeSession {
    std::string projectPath, sessionId, file;
};

// One Claude Code session, written until about `budget` bytes.
inline std::uint64_t writeClaudeSession(const std::string& home, const std::string& projectPath, Rng& rng,
                                        std::int64_t startMs, std::uint64_t budget,
                                        const CorpusOptions& options, CorpusTruth& truth) {
    const std::string session = uuid(rng);
    std::string folder = projectPath;
    // The folder name is the project path with its slashes turned into dashes:
    // "/home/dev/code/cache-3" becomes "-home-dev-code-cache-3".
    std::replace(folder.begin(), folder.end(), '/', '-');
    Writer w(std::filesystem::path(home) / ".claude/projects" / folder / (session + ".jsonl"));
    // What the latest line of one message contributed. Each further line with the same key
    // overwrites it.
    struct Held {
        std::string day;
        std::int64_t tokens;
    };
    std::unordered_map<std::string, Held> replies; // key -> day and tokens (the last line wins)
    std::map<std::string, std::int64_t> promptsByDay, toolsByDay;

    std::int64_t t = startMs;
    // Holds finished JSON, either a bare null or an id with its quotes, so that common can paste
    // it as it is.
    std::string parent = "null";
    const std::string model = kClaudeModels[rng.below(std::size(kClaudeModels))];
    const std::string head = std::string(R"({"parentUuid":)");
    // Opens a line and stops after a comma, so the caller must add at least one member before
    // closing it. It reads parent, which tail then replaces; calling tail first would make a line
    // its own parent.
    auto common = [&](std::string& s, bool sidechain) {
        s += head;
        s += parent;
        s += R"(,"isSidechain":)";
        s += sidechain ? "true" : "false";
        s += R"(,"userType":"external","cwd":")";
        s += projectPath;
        s += R"(","sessionId":")";
        s += session;
        s += R"(","version":"2.0.14","gitBranch":"main",)";
    };
    // Closes the line with its id and the current t, and makes that id the parent of the next
    // line. Figures for a line must use the same t, so t may move only after both are done.
    auto tail = [&](std::string& s, const std::string& id) {
        s += R"(,"uuid":")";
        s += id;
        s += R"(","timestamp":")";
        appendTimestamp(s, t);
        s += "\"}";
        parent = "\"" + id + "\"";
    };
    // Avoid the last seconds of a day, so that a message's streamed lines
    // stay on one day for every reader.
    auto tick = [&](std::int64_t lo, std::int64_t hi) {
        // A time in the last two minutes of a day jumps to one second past the next midnight:
        // 23:59:00 becomes 00:00:01. A message has at most five blocks, with four gaps of up to
        // 900 ms, so its 3.6 seconds fit well within the two minutes kept free.
        t += rng.range(lo, hi);
        const std::int64_t inDay = t % 86400000;
        if (inDay > 86400000 - 120000) t += 86400000 - inDay + 1000;
    };

    // Three sessions in ten open with a summary line. It has no timestamp, stays out of the parent
    // chain and adds nothing to the truth.
    if (rng.chance(0.3)) {
        std::string s = R"({"type":"summary","summary":")";
        appendText(s, rng, 60);
        s += R"(","leafUuid":")" + uuid(rng) + "\"}";
        w.line(s);
    }
    // The budget is checked between prompts, and a started exchange may carry the file past it.
    while (w.bytes() < budget) {
        // A prompt (sometimes a command or a meta line, which count as none).
        {
            std::string s;
            common(s, false);
            // Kinds 0 and 1, one in twenty each, write a command or a meta line. They look like
            // user messages but leave promptsByDay alone, so a reader that counts them disagrees
            // with the truth.
            const auto kind = rng.below(20);
            const std::string id = uuid(rng);
            if (kind == 0) {
                s +=
                    R"("type":"user","message":{"role":"user","content":"<command-name>/clear</command-name>\n<command-message>clear</command-message>"})";
            } else if (kind == 1) {
                s +=
                    R"("isMeta":true,"type":"user","message":{"role":"user","content":"Caveat: the messages below were generated by the user while running local commands."})";
            } else {
                s += R"("type":"user","message":{"role":"user","content":)";
                if (rng.chance(0.5)) {
                    s += '"';
                    appendText(s, rng, static_cast<std::size_t>(rng.skewed(20, 1500)));
                    s += '"';
                } else {
                    s += R"([{"type":"text","text":")";
                    appendText(s, rng, static_cast<std::size_t>(rng.skewed(20, 1500)));
                    s += R"("}])";
                }
                s += "}";
                ++promptsByDay[dayKey(t)];
            }
            tail(s, id);
            w.line(s);
        }
        // The agent's messages for this prompt.
        const int messages = static_cast<int>(rng.range(1, 8));
        // The 4096 bytes of slack exceed the longest prompt line, so a prompt that crosses the
        // budget still gets at least one message.
        for (int m = 0; m < messages && w.bytes() < budget + 4096; ++m) {
            tick(1500, 25000);
            // Both ids are drawn once per message, outside the block loop, because the pair is the
            // key that ties its streamed lines together.
            std::string msgId = "msg_01";
            appendId(msgId, rng, 22);
            std::string reqId = "req_011C";
            appendId(reqId, rng, 20);
            // About one message in a hundred is synthetic: it has its own model name and zero
            // usage, and is not entered as a reply. Its tool calls still count.
            const bool synthetic = rng.chance(0.01);
            const std::string lineModel = synthetic ? "<synthetic>" : model;
            const std::int64_t input = synthetic ? 0 : rng.range(1, 12);
            const std::int64_t created = synthetic ? 0 : rng.skewed(0, 40000);
            const std::int64_t read = synthetic ? 0 : rng.range(10000, 160000);
            const std::int64_t output = synthetic ? 0 : rng.skewed(1, 3000);
            const bool sidechain = rng.chance(0.05);
            // Content blocks: optional thinking and text, then tool calls.
            std::vector<int> blocks; // 0 thinking, 1 text, 2 tool_use
            if (rng.chance(0.3)) blocks.push_back(0);
            if (rng.chance(0.7)) blocks.push_back(1);
            const int tools = rng.chance(0.7) ? static_cast<int>(rng.range(1, 3)) : 0;
            for (int k = 0; k < tools; ++k)
                blocks.push_back(2);
            // With neither thinking, text nor tools drawn, about 6% of the time, a text block is
            // added. Without it the message would write no line and so carry no usage.
            if (blocks.empty()) blocks.push_back(1);
            std::vector<std::string> toolIds;
            for (std::size_t b = 0; b < blocks.size(); ++b) {
                const bool last = b + 1 == blocks.size();
                std::int64_t out = output;
                // Makes usage grow along the stream: with three blocks and an output of 1000, the
                // lines carry 250, 500 and then the full 1000. A reader that adds the lines up, or
                // keeps the first, gets a different sum from the truth.
                if (!options.identicalDuplicates && !last)
                    out = std::max<std::int64_t>(1, output * (b + 1) / (blocks.size() + 1));
                std::string s;
                common(s, sidechain);
                s += R"("message":{"id":")" + msgId + R"(","type":"message","role":"assistant","model":")" +
                     lineModel + R"(","content":[)";
                if (blocks[b] == 0) {
                    s += R"({"type":"thinking","thinking":")";
                    appendText(s, rng, static_cast<std::size_t>(rng.skewed(100, 4000)));
                    s += R"(","signature":")";
                    appendId(s, rng, 300);
                    s += "\"}";
                } else if (blocks[b] == 1) {
                    s += R"({"type":"text","text":")";
                    appendText(s, rng, static_cast<std::size_t>(rng.skewed(20, 2500)));
                    s += "\"}";
                } else {
                    std::string toolId = "toolu_01";
                    appendId(toolId, rng, 22);
                    toolIds.push_back(toolId);
                    s += R"({"type":"tool_use","id":")" + toolId + R"(","name":")" +
                         kTools[rng.below(std::size(kTools))] + R"(","input":{"file_path":")" + projectPath +
                         "/src/";
                    appendId(s, rng, 8);
                    s += R"(.ts","description":")";
                    appendText(s, rng, static_cast<std::size_t>(rng.skewed(10, 600)));
                    s += "\"}}";
                }
                s += R"(],"stop_reason":)";
                // Only the final line of a message has a stop reason; the earlier ones carry null.
                s += last ? (tools > 0 ? "\"tool_use\"" : "\"end_turn\"") : "null";
                s += R"(,"stop_sequence":null,"usage":{"input_tokens":)";
                appendInt(s, input);
                s += R"(,"cache_creation_input_tokens":)";
                appendInt(s, created);
                s += R"(,"cache_read_input_tokens":)";
                appendInt(s, read);
                // Repeats the cache creation tokens, split by cache lifetime. The truth counts
                // them once, so a reader must not add this object to the field above.
                s += R"(,"cache_creation":{"ephemeral_5m_input_tokens":)";
                appendInt(s, created);
                s += R"(,"ephemeral_1h_input_tokens":0},"output_tokens":)";
                appendInt(s, out);
                s += R"(,"service_tier":"standard"}},"requestId":")" + reqId + R"(","type":"assistant")";
                tail(s, uuid(rng));
                w.line(s);
                // Assignment, not addition: the last line of the message wins. The key joins both
                // ids, and the day is the one just written by tail, as t has not moved since.
                if (!synthetic) replies[msgId + ":" + reqId] = Held{dayKey(t), input + created + read + out};
                // Tools are counted once per block, as each call is written on a single line.
                if (blocks[b] == 2) ++toolsByDay[dayKey(t)];
                // Adds the gap directly and not through tick, whose jump over midnight could split
                // the message between two days.
                if (!last) t += rng.range(50, 900);
            }
            // Tool results: the bulk of the bytes.
            for (const auto& toolId : toolIds) {
                // Here tick may cross midnight freely, since a tool result adds nothing to any
                // day's figures.
                tick(200, 8000);
                std::string s;
                common(s, sidechain);
                std::string text;
                appendText(text, rng, static_cast<std::size_t>(rng.skewed(200, 24000)));
                // A result is written with type and role "user" but is not a prompt, so
                // promptsByDay stays as it is.
                s += R"("type":"user","message":{"role":"user","content":[{"tool_use_id":")" + toolId +
                     R"(","type":"tool_result","content":")" + text + R"("}]})";
                std::string id = uuid(rng);
                // The id and timestamp stand before toolUseResult here, so tail cannot close the
                // line; parent is therefore set by hand below.
                s += R"(,"uuid":")" + id + R"(","timestamp":")";
                appendTimestamp(s, t);
                s += R"(","toolUseResult":{"type":"text","file":{"filePath":")" + projectPath +
                     R"(/src/x.ts","content":")";
                s += text.substr(0, text.size() / 2);
                s += R"(","numLines":)";
                appendInt(s, static_cast<std::int64_t>(text.size() / 40));
                s += "}}}";
                parent = "\"" + id + "\"";
                w.line(s);
            }
        }
        tick(10000, 600000);
    }
    truth.lastMillis = std::max(truth.lastMillis, t);
    // Added only now, because a key's last line is known for certain once the session is complete.
    // Several sessions can share a day, hence the additions, and the map's unspecified order does
    // not affect the sums.
    for (const auto& [key, held] : replies) {
        auto& day = truth.claude[held.day];
        day.tokens += held.tokens;
        day.replies += 1;
    }
    for (const auto& [day, n] : promptsByDay)
        truth.claude[day].prompts += n;
    for (const auto& [day, n] : toolsByDay)
        truth.claude[day].tools += n;
    truth.claudeFiles += 1;
    truth.claudeBytes += w.bytes();
    return w.bytes();
}

inline std::uint64_t writeCodexSession(const std::string& home, const std::string& projectPath, Rng& rng,
                                       std::int64_t startMs, std::uint64_t budget, CorpusTruth& truth) {
    // The folder comes from the start day alone. A session that runs past midnight stays in this
    // file, while its figures go to the day of each event.
    const Civil c = civil(startMs / 86400000);
    std::string dayFolder;
    appendPadded(dayFolder, c.y, 4);
    dayFolder += '/';
    appendPadded(dayFolder, c.m, 2);
    dayFolder += '/';
    appendPadded(dayFolder, c.d, 2);
    std::string name = "rollout-";
    appendTimestamp(name, startMs);
    // Keeps "rollout-" (8 characters) and the time down to the second (19), dropping the
    // milliseconds and the Z. With the colons replaced, the name reads like
    // "rollout-2025-03-07T14-05-09-" and then an id.
    name = name.substr(0, 27);
    std::replace(name.begin(), name.end(), ':', '-');
    name += "-" + uuid(rng) + ".jsonl";
    Writer w(std::filesystem::path(home) / ".codex/sessions" / dayFolder / name);
    std::int64_t t = startMs;
    // Assigns to s instead of appending, which clears the previous line from the shared buffer. It
    // leaves two objects open, the line and its payload, and each caller closes both.
    auto start = [&](std::string& s, const char* type) {
        s = R"({"timestamp":")";
        appendTimestamp(s, t);
        s += R"(","type":")";
        s += type;
        s += R"(","payload":{)";
    };
    std::string s;
    start(s, "session_meta");
    s += R"("id":")" + uuid(rng) + R"(","timestamp":")";
    appendTimestamp(s, t);
    s += R"(","cwd":")" + projectPath +
         R"(","originator":"codex_cli_rs","cli_version":"0.46.0","instructions":")";
    // These 6000 bytes are written before the budget is first checked, so even a tiny budget
    // yields a file larger than that.
    appendText(s, rng, 6000);
    s += R"(","git":{"commit_hash":")";
    appendId(s, rng, 40);
    s += R"(","branch":"main"}}})";
    w.line(s);
    // The running sum for the whole session, carried across prompts, as is the flag for the first
    // token count.
    std::int64_t total = 0;
    bool first = true;
    const char* model = rng.chance(0.6) ? "gpt-5-codex" : "gpt-5";
    while (w.bytes() < budget) {
        // Time moves without the midnight jump used for Claude Code, because each counted Codex
        // event is one line with its own timestamp.
        t += rng.range(20000, 900000);
        start(s, "turn_context");
        s +=
            R"("cwd":")" + projectPath +
            R"(","approval_policy":"on-request","sandbox_policy":{"mode":"workspace-write","network_access":false},"model":")" +
            model + R"(","effort":"medium","summary":"auto"}})";
        w.line(s);
        start(s, "response_item");
        s += R"("type":"message","role":"user","content":[{"type":"input_text","text":")";
        appendText(s, rng, static_cast<std::size_t>(rng.skewed(20, 1500)));
        s += "\"}]}}";
        w.line(s);
        start(s, "event_msg");
        std::string turn = uuid(rng);
        s += R"("type":"task_started","turn_id":")" + turn + R"(","model_context_window":272000}})";
        w.line(s);
        // Counted once for the exchange, though both the user message and the task start were
        // written for it. t has not changed since either line.
        ++truth.codex[dayKey(t)].prompts;
        const int calls = static_cast<int>(rng.range(1, 6));
        for (int k = 0; k < calls; ++k) {
            t += rng.range(1000, 20000);
            start(s, "response_item");
            s += R"("type":"reasoning","summary":[{"type":"summary_text","text":")";
            appendText(s, rng, static_cast<std::size_t>(rng.skewed(50, 800)));
            s += R"("}],"content":null,"encrypted_content":")";
            appendId(s, rng, static_cast<std::size_t>(rng.skewed(200, 3000)));
            s += "\"}}";
            w.line(s);
            start(s, "response_item");
            std::string callId = "call_";
            appendId(callId, rng, 24);
            // The arguments are JSON text inside a JSON string, so their inner quotes need
            // backslashes; the raw literals pass these through unchanged.
            s +=
                R"("type":"function_call","name":"shell","arguments":"{\"command\":[\"bash\",\"-lc\",\"rg -n )";
            appendId(s, rng, 12);
            s += R"(\"],\"workdir\":\")" + projectPath + R"(\"}","call_id":")" + callId + "\"}}";
            w.line(s);
            // Must come before t moves on to the output line, so that the call counts on the day
            // of its own timestamp.
            ++truth.codex[dayKey(t)].tools;
            t += rng.range(200, 5000);
            start(s, "response_item");
            s += R"("type":"function_call_output","call_id":")" + callId + R"(","output":"{\"output\":\")";
            appendText(s, rng, static_cast<std::size_t>(rng.skewed(100, 16000)));
            s += R"(\",\"metadata\":{\"exit_code\":0}}"}})";
            w.line(s);
            start(s, "event_msg");
            // The first token count of a session has null info and adds neither tokens nor a
            // reply. A session with n calls therefore has n - 1 replies.
            if (first) {
                s +=
                    R"("type":"token_count","info":null,"rate_limits":{"primary":{"used_percent":3.0,"window_minutes":300,"resets_in_seconds":9000},"secondary":{"used_percent":1.0,"window_minutes":10080,"resets_in_seconds":500000}}}})";
                first = false;
            } else {
                // Cached tokens are part of the input and reasoning tokens part of the output, so
                // neither enters the sum. An input of 30,000 with 15,000 cached and an output of
                // 900 with 300 for reasoning make 30,900.
                const std::int64_t input = rng.range(2000, 60000), cached = input / 2,
                                   output = rng.skewed(10, 4000);
                const std::int64_t reasoning = output / 3, sum = input + output;
                total += sum;
                s += R"("type":"token_count","info":{"total_token_usage":{"input_tokens":)";
                // The cumulative block puts the whole running total under input and leaves output
                // at zero, so its parts still add up to its total. The last_token_usage block
                // holds the split for this call.
                appendInt(s, total);
                s +=
                    R"(,"cached_input_tokens":0,"output_tokens":0,"reasoning_output_tokens":0,"total_tokens":)";
                appendInt(s, total);
                s += R"(},"last_token_usage":{"input_tokens":)";
                appendInt(s, input);
                s += R"(,"cached_input_tokens":)";
                appendInt(s, cached);
                s += R"(,"output_tokens":)";
                appendInt(s, output);
                s += R"(,"reasoning_output_tokens":)";
                appendInt(s, reasoning);
                s += R"(,"total_tokens":)";
                appendInt(s, sum);
                s +=
                    R"(},"model_context_window":272000},"rate_limits":{"primary":{"used_percent":12.0,"window_minutes":300,"resets_in_seconds":9000},"secondary":{"used_percent":4.0,"window_minutes":10080,"resets_in_seconds":500000},"plan_type":"plus"}}})";
                // Takes the usage of this call, not the running total; adding totals would count
                // earlier calls again.
                auto& day = truth.codex[dayKey(t)];
                day.tokens += sum;
                day.replies += 1;
            }
            w.line(s);
        }
        start(s, "event_msg");
        s += R"("type":"agent_message","message":")";
        appendText(s, rng, static_cast<std::size_t>(rng.skewed(40, 1200)));
        s += "\"}}";
        w.line(s);
    }
    truth.lastMillis = std::max(truth.lastMillis, t);
    truth.codexFiles += 1;
    truth.codexBytes += w.bytes();
    return w.bytes();
}

} // namespace detail

// Writes the corpus under `home` (which should be empty) and returns its truth.
inline CorpusTruth generateCorpus(const std::string& home, const CorpusOptions& options) {
    // Project paths are drawn first, then all Claude Code sessions, then the Codex ones. A change
    // to the Codex writer therefore leaves the Claude Code files of a seed as they were.
    CorpusTruth truth;
    Rng rng(options.seed);
    std::vector<std::string> projects;
    for (int p = 0; p < options.projects; ++p) {
        std::string path = "/home/dev/code/";
        path += detail::kWords[rng.below(std::size(detail::kWords))];
        path += '-';
        // The index keeps paths distinct when two projects draw the same word. One in twenty also
        // gets a worktree folder below it.
        path += std::to_string(p);
        if (rng.chance(0.05)) path += "/.claude/worktrees/feature-" + std::to_string(rng.below(9));
        projects.push_back(path);
    }
    const std::uint64_t codexTarget =
        static_cast<std::uint64_t>(static_cast<double>(options.targetBytes) * options.codexShare);
    // Taken as the remainder, so the two shares add up to the target exactly. A share above 1
    // would make this unsigned subtraction wrap.
    const std::uint64_t claudeTarget = options.targetBytes - codexTarget;
    // The + 1 makes the span include the last day: with endDay 20435 and 240 days, the first is
    // 20196.
    const std::int64_t firstDayMs = (options.endDay - options.spanDays + 1) * 86400000LL;
    const std::int64_t spanMs = options.spanDays * 86400000LL;
    // Holds back one day, plus a millisecond for every 40 bytes of budget, from the end of the
    // span. The minimum of 1 covers short spans: with a single day nothing is left, and each
    // session starts at the very beginning of that day.
    auto startTime = [&](std::uint64_t budget) {
        // Sessions start at a random time, early enough to end by the last day.
        const std::int64_t room =
            std::max<std::int64_t>(spanMs - static_cast<std::int64_t>(budget / 40) - 86400000, 1);
        return firstDayMs + static_cast<std::int64_t>(rng.below(static_cast<std::uint64_t>(room)));
    };
    std::uint64_t written = 0;
    // The loop condition keeps the subtraction in std::min above zero. Capping the budget at what
    // remains stops a late long session from running far past the target. The start time still
    // uses the budget as drawn.
    while (written < claudeTarget) {
        const std::uint64_t budget = rng.sessionBytes(options.sessionScale);
        written +=
            detail::writeClaudeSession(home, projects[rng.below(projects.size())], rng, startTime(budget),
                                       std::min(budget, claudeTarget - written), options, truth);
    }
    written = 0;
    while (written < codexTarget) {
        // Codex sessions draw from the same size pattern at double the scale, so by default they
        // range from 8,000 to 12,000,000 bytes before the cap.
        const std::uint64_t budget = rng.sessionBytes(2 * options.sessionScale);
        written +=
            detail::writeCodexSession(home, projects[rng.below(projects.size())], rng, startTime(budget),
                                      std::min(budget, codexTarget - written), truth);
    }
    return truth;
}

} // namespace QuorvelBench
