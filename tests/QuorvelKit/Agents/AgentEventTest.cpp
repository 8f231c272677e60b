/*
 * Covers the agent event, its JSON form on one line, and the parsers that build events from a
 * Claude hook's input and transcript tail or from a Codex notification. Decoding is strict and
 * yields nothing when a field is wrong, while the parsers still return a basic event when their
 * input cannot be read. The helpers for durations, message lines and project names are then tested
 * on their own.
 */
#include "QuorvelKit/Agents/AgentEvent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace QuorvelKit;

namespace {
// A quarter second is exact in binary, so the date compares equal after a trip through text.
const Date now = Date::fromUnix(1'760'000'000.25);

// A transcript holds one JSON object per line; this adds the line end.
std::string line(const std::string& json) {
    return json + "\n";
}
} // namespace

TEST(AgentEvent, RequiredFieldsOnlyEncodeToThreeKeysAndRoundTrip) {
    AgentEvent e;
    e.agent = AgentKind::codex;
    e.kind = AgentEventKind::needsYou;
    e.date = now;
    const std::string text = e.encoded();
    EXPECT_EQ(text.find(' '), std::string::npos);
    // The wire name is "needs", not the enumerator's name, and decoding refuses "needsYou".
    EXPECT_NE(text.find("\"kind\":\"needs\""), std::string::npos);
    const auto object = nlohmann::json::parse(text);
    // Optional fields that are not set are left out and not written as null.
    EXPECT_EQ(object.size(), 3u);
    EXPECT_EQ(AgentEvent::decode(text), e);
}

TEST(AgentEvent, EveryFieldSurvivesTheWireOnOneLine) {
    // The values are positional, so a field added or moved inside AgentEvent shifts them. The
    // message holds a line break, a slash and quotes, which all need care in JSON.
    AgentEvent e{AgentKind::claude,
                 AgentEventKind::error,
                 "shop",
                 "line one\nline two / \"quoted\"",
                 192.125,
                 "konsole",
                 Date::fromUnix(1'760'000'000.123456),
                 "konsole",
                 4242,
                 "/dev/pts/7"};
    const std::string text = e.encoded();
    // The line break in the message must be written as an escape, because a raw one would split
    // the event in two lines.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find("\\/dev\\/pts\\/7"), std::string::npos); // slashes written escaped
    // The date's microseconds must come back as the same double.
    EXPECT_EQ(AgentEvent::decode(text), e);
}

TEST(AgentEvent, DecodeRejectsAndAccepts) {
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // One wrong field refuses the whole event, even an optional one, while nulls and unknown keys
    // are passed over. 4294967296 is 2^32, more than a 32-bit process id can hold. A tty must name
    // a terminal device itself: "/dev/tty/../sda" starts well but leads elsewhere. A boolean is
    // not taken as a number either.
    const std::vector<Case> cases = {
        {"minimal", R"({"agent":"claude","kind":"done","date":1})", true},
        {"any key order, extra keys, nulls",
         R"({"date":2.5,"x":[1],"kind":"error","project":null,"agent":"codex","appPID":null})", true},
        {"unescaped slashes", R"({"agent":"claude","kind":"done","date":1,"tty":"/dev/pts/3"})", true},
        {"tty console", R"({"agent":"claude","kind":"done","date":1,"tty":"/dev/tty2"})", true},
        {"case name instead of raw", R"({"agent":"claude","kind":"needsYou","date":1})", false},
        {"no date", R"({"agent":"claude","kind":"done"})", false},
        {"unknown agent", R"({"agent":"gemini","kind":"done","date":1})", false},
        {"date as text", R"({"agent":"claude","kind":"done","date":"1"})", false},
        {"date as bool", R"({"agent":"claude","kind":"done","date":true})", false},
        {"project as number", R"({"agent":"claude","kind":"done","date":1,"project":3})", false},
        {"pid as float", R"({"agent":"claude","kind":"done","date":1,"appPID":3.5})", false},
        {"pid out of range", R"({"agent":"claude","kind":"done","date":1,"appPID":4294967296})", false},
        {"negative worked", R"({"agent":"claude","kind":"done","date":1,"worked":-1})", false},
        {"tty outside /dev", R"({"agent":"claude","kind":"done","date":1,"tty":"/etc/passwd"})", false},
        {"tty climbing out", R"({"agent":"claude","kind":"done","date":1,"tty":"/dev/tty/../sda"})", false},
        {"pts not a number", R"({"agent":"claude","kind":"done","date":1,"tty":"/dev/pts/x"})", false},
        {"a list", R"([1,2])", false},
        {"not json", "agent=claude", false},
        {"empty", "", false},
        {"the failure form", "{}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentEvent::decode(c.text).has_value(), c.accepted) << c.name;
}

TEST(AgentEvent, Titles) {
    AgentEvent e;
    // A default event is Claude's and of kind done.
    EXPECT_EQ(e.title(), "Claude Code finished");
    e.agent = AgentKind::codex;
    e.kind = AgentEventKind::needsYou;
    EXPECT_EQ(e.title(), "Codex needs you");
    e.kind = AgentEventKind::error;
    EXPECT_EQ(e.title(), "Codex stopped");
}

TEST(AgentEventParser, ClaudeWithoutInputKeepsOnlyTheBasics) {
    const AgentEvent e = AgentEventParser::claude(AgentEventKind::done, "", std::nullopt, "kitty", now);
    // Without a transcript the time worked stays unset, which is not the same as 0. The terminal
    // and the date come from the arguments and so survive unreadable input.
    EXPECT_EQ(e, (AgentEvent{AgentKind::claude, AgentEventKind::done, {}, {}, {}, "kitty", now, {}, {}, {}}));
    // Not an object, not JSON: the same.
    EXPECT_EQ(AgentEventParser::claude(AgentEventKind::done, "[1]", std::nullopt, "kitty", now), e);
    EXPECT_EQ(AgentEventParser::claude(AgentEventKind::done, "{oops", std::nullopt, "kitty", now), e);
}

TEST(AgentEventParser, ClaudeNeedsTakesTheMessageFromInputAndTimeFromTranscript) {
    const std::string input =
        R"({"cwd":"/home/a/shop/","message":"Claude needs your permission to use Bash"})";
    const std::string tail =
        line(R"({"type":"user","message":{"content":"go"},"timestamp":"2025-10-09T08:00:00.000Z"})") +
        line(R"({"type":"assistant","message":{"content":[{"type":"text","text":"Done it"}]}})");
    // The prompt was sent at 08:00:00, so 125 seconds have been worked by now.
    const Date at = Date::fromUnix(1759996800 + 125); // 08:02:05Z
    const AgentEvent needs =
        AgentEventParser::claude(AgentEventKind::needsYou, input, tail, std::nullopt, at);
    // The trailing slash of cwd does not hide the folder name.
    EXPECT_EQ(needs.project, "shop");
    EXPECT_EQ(needs.message, "Claude needs your permission to use Bash");
    EXPECT_EQ(needs.worked, 125.0);
    // The kind decides where the message comes from: needsYou takes the one in the input, done
    // takes the last answer of the transcript, and error takes none, even with the same input and
    // tail.
    const AgentEvent done = AgentEventParser::claude(AgentEventKind::done, input, tail, std::nullopt, at);
    EXPECT_EQ(done.message, "Done it");
    const AgentEvent error = AgentEventParser::claude(AgentEventKind::error, input, tail, std::nullopt, at);
    EXPECT_EQ(error.message, std::nullopt);
    // A prompt later than now counts as no time worked.
    EXPECT_EQ(
        AgentEventParser::claude(AgentEventKind::done, input, tail, std::nullopt, Date::fromUnix(0)).worked,
        0.0);
}

TEST(AgentEventParser, TranscriptScan) {
    const std::string toolCall = R"({"type":"tool_use","id":"t1"})";
    struct Case {
        const char* name;
        // The end of a transcript, which may begin in the middle of a line or even of a character.
        std::string tail;
        std::optional<std::string> answer;
        std::optional<double> prompt;
    };
    // The last usable line wins, so a line with nothing but a tool call or blank text falls back
    // to the one before. A user line that holds a tool result is not a prompt. The bytes E2 82
    // begin a three-byte UTF-8 character whose rest is cut off; that first line must be skipped
    // without losing the whole line after it. 09:15:02.5 on the given day is 1738314902.5 in Unix
    // seconds.
    const std::vector<Case> cases = {
        {"text then tool call",
         line(R"({"type":"assistant","message":{"content":[{"type":"text","text":"Answer"},)" + toolCall +
              "]}}"),
         "Answer", std::nullopt},
        {"tool-call-only line falls back to an earlier one",
         line(R"({"type":"assistant","message":{"content":[{"type":"text","text":"Earlier"}]}})") +
             line(R"({"type":"assistant","message":{"content":[)" + toolCall + "]}}"),
         "Earlier", std::nullopt},
        {"blank last text falls back",
         line(R"({"type":"assistant","message":{"content":[{"type":"text","text":"First"}]}})") +
             line(R"({"type":"assistant","message":{"content":[{"type":"text","text":" \n "}]}})"),
         "First", std::nullopt},
        {"tool results are not prompts",
         line(
             R"({"type":"user","message":{"content":[{"type":"text","text":"hi"}]},"timestamp":"2025-01-31T09:15:02.500Z"})") +
             line(
                 R"({"type":"user","message":{"content":[{"type":"tool_result"}]},"timestamp":"2025-01-31T09:20:00.000Z"})"),
         std::nullopt, 1738314902.5},
        {"a prompt without fraction is skipped for an earlier one",
         line(R"({"type":"user","message":{"content":"a"},"timestamp":"2025-01-31T09:15:02.000Z"})") +
             line(R"({"type":"user","message":{"content":"b"},"timestamp":"2025-01-31T09:16:00Z"})"),
         std::nullopt, 1738314902.0},
        {"cut mid-line and mid-character",
         std::string("\xE2\x82") + R"(xt":"cut"}]}})" + "\n" +
             line(R"({"type":"assistant","message":{"content":[{"type":"text","text":"Whole ✓"}]}})"),
         "Whole ✓", std::nullopt},
        {"broken bytes inside a line are replaced",
         line(std::string(R"({"type":"assistant","message":{"content":[{"type":"text","text":"a)") + "\xFF" +
              R"(b"}]}})"),
         "a\uFFFDb", std::nullopt},
        {"nothing usable", "garbage\n\n{}\n", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto scan = AgentEventParser::transcript(c.tail);
        EXPECT_EQ(scan.lastAnswer, c.answer) << c.name;
        EXPECT_EQ(scan.lastPrompt.has_value(), c.prompt.has_value()) << c.name;
        // EXPECT carries on after a failure, so this guard keeps an empty optional from being
        // read.
        if (scan.lastPrompt && c.prompt) {
            EXPECT_DOUBLE_EQ(scan.lastPrompt->unixSeconds, *c.prompt) << c.name;
        }
    }
}

TEST(AgentEventParser, Codex) {
    // The kind is done whether or not there is a notification to read.
    const AgentEvent bare = AgentEventParser::codex(std::nullopt, std::nullopt, now);
    EXPECT_EQ(bare, (AgentEvent{AgentKind::codex, AgentEventKind::done, {}, {}, {}, {}, now, {}, {}, {}}));
    // In the raw string \n is a JSON escape, so the parsed message has two lines. The first is
    // kept and loses its heading marks.
    const AgentEvent full = AgentEventParser::codex(
        R"({"type":"agent-turn-complete","cwd":"/w/api","last-assistant-message":"## Fixed\nmore"})",
        "vscode", now);
    EXPECT_EQ(full.project, "api");
    EXPECT_EQ(full.message, "Fixed");
    EXPECT_EQ(full.terminal, "vscode");
    EXPECT_EQ(AgentEventParser::codex("not json", std::nullopt, now), bare);
}

TEST(AgentEventParser, Duration) {
    // Seconds are rounded first: 59.5 becomes 60 and reads "1m 00s", and -0.4 becomes 0 without a
    // sign. From an hour on the seconds are dropped, so 3930 is "1h 05m". Hours are not turned
    // into days: 90061 is "25h 01m".
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0s"},        {42.4, "42s"},    {59.5, "1m 00s"},   {185, "3m 05s"}, {3599.4, "59m 59s"},
        {3600, "1h 00m"}, {3930, "1h 05m"}, {90061, "25h 01m"}, {-0.4, "0s"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(AgentEventParser::duration(seconds), text) << seconds;
}

TEST(AgentEventParser, FirstLine) {
    const std::string s120(120, 'x');
    const std::string s121 = std::string(120, 'y') + "z";
    // Blank lines are skipped, and Markdown marks and wide or non-breaking spaces are trimmed. 120
    // characters pass whole; 121 are cut to 119 so that the ellipsis brings the text back to 120.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\n\n  ## **Build** **passed** `ok`\nmore\nlines", "Build passed ok"},
        {"- item -", "item"},
        {s120, s120},
        {s121, std::string(119, 'y') + "\u2026"},
        {"   \n\t\n", ""},
        {"", ""},
        {"first\r\nsecond", "first"},
        {"\r\n\r\nthird\r\n", "third"},
        {"\u3000wide space\u00A0", "wide space"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(AgentEventParser::firstLine(in), out) << in;
    // Characters are user-perceived: 121 flags are cut to 119 and "…".
    std::string flags;
    // Each flag is two code points and eight bytes in UTF-8. A cut counted in code points would
    // end after about 60 flags, and one counted in bytes could split a flag.
    for (int i = 0; i < 121; ++i)
        flags += "\U0001F1E9\U0001F1EA";
    std::string expected;
    for (int i = 0; i < 119; ++i)
        expected += "\U0001F1E9\U0001F1EA";
    EXPECT_EQ(AgentEventParser::firstLine(flags), expected + "\u2026");
}

TEST(AgentEventParser, ProjectName) {
    // The last path component is the name, with or without a slash after it.
    EXPECT_EQ(AgentEventParser::projectName("/w/shop/"), "shop");
    EXPECT_EQ(AgentEventParser::projectName("/w/shop"), "shop");
    EXPECT_EQ(AgentEventParser::projectName("shop"), "shop");
    EXPECT_EQ(AgentEventParser::projectName(""), std::nullopt);
}
