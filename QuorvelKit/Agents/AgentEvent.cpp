/*
 * Builds events from the JSON that Claude Code and Codex hand over, words them for display, and
 * carries them as JSON text. The parser is lenient: a broken or missing field leaves that part of
 * the event empty, and an event comes out regardless. Decoding is strict by contrast, and one
 * field of a wrong type or range rejects the whole event. encoded and decode share their key names
 * and the raw words of the kinds, so a change to one side needs the same change on the other.
 */
#include "QuorvelKit/Agents/AgentEvent.h"

#include "QuorvelKit/Base/InternetDate.h"
#include "QuorvelKit/Base/UnicodeText.h"
#include "QuorvelKit/Base/Utf8Text.h"

#include <nlohmann/json.hpp>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace QuorvelKit {

using nlohmann::json;

std::string_view AgentKinds::rawValue(AgentKind kind) {
    return kind == AgentKind::codex ? "codex" : "claude";
}

// The match is exact, case included, and an unknown word gives none rather than a default.
std::optional<AgentKind> AgentKinds::fromRaw(std::string_view raw) {
    if (raw == "claude") return AgentKind::claude;
    if (raw == "codex") return AgentKind::codex;
    return std::nullopt;
}

std::string_view AgentKinds::title(AgentKind kind) {
    return kind == AgentKind::codex ? "Codex" : "Claude Code";
}

// The stored word for needsYou is "needs", which differs from the enumerator's name; fromRaw below
// expects the same word.
std::string_view AgentEventKinds::rawValue(AgentEventKind kind) {
    switch (kind) {
    case AgentEventKind::done:
        return "done";
    case AgentEventKind::needsYou:
        return "needs";
    case AgentEventKind::error:
        return "error";
    }
    return "done";
}

std::optional<AgentEventKind> AgentEventKinds::fromRaw(std::string_view raw) {
    if (raw == "done") return AgentEventKind::done;
    if (raw == "needs") return AgentEventKind::needsYou;
    if (raw == "error") return AgentEventKind::error;
    return std::nullopt;
}

// Accepts two shapes: /dev/pts/ followed by digits, and a name directly in /dev that begins with
// tty. It looks at the text alone and does not check that the device exists.
bool isTerminalDevicePath(std::string_view path) {
    constexpr std::string_view kPts = "/dev/pts/";
    if (path.starts_with(kPts)) {
        const std::string_view number = path.substr(kPts.size());
        // Nine digits at most keeps the number within 32 bits, and a bare "/dev/pts/" is refused.
        if (number.empty() || number.size() > 9) return false;
        for (char c : number)
            if (c < '0' || c > '9') return false;
        return true;
    }
    constexpr std::string_view kTty = "/dev/tty";
    if (!path.starts_with(kTty) || path.size() > 64) return false;
    // A device name, not a path that climbs out of /dev.
    for (char c : path.substr(5)) {
        // The check starts after the five characters of "/dev/", so any further slash fails:
        // /dev/ttys003 passes, /dev/tty/x does not.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// MARK: - JSON

std::string AgentEvent::encoded() const {
    // JSON has no form for NaN or infinity. The empty object stands for no event, since decode
    // refuses it for want of an agent.
    if (!std::isfinite(date.unixSeconds) || (worked && !std::isfinite(*worked))) return "{}";
    json object = json::object();
    object["agent"] = std::string(AgentKinds::rawValue(agent));
    object["kind"] = std::string(AgentEventKinds::rawValue(kind));
    object["date"] = date.unixSeconds;
    // Absent fields are left out rather than written as null; decode takes both as absent.
    if (project) object["project"] = *project;
    if (message) object["message"] = *message;
    if (worked) object["worked"] = *worked;
    if (terminal) object["terminal"] = *terminal;
    if (app) object["app"] = *app;
    if (appPID) object["appPID"] = *appPID;
    if (tty) object["tty"] = *tty;
    std::string text;
    try {
        // Broken UTF-8 in a field becomes U+FFFD rather than failing the event.
        text = object.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const json::exception&) {
        return "{}";
    }
    // Slashes only occur inside strings here; "\/" is the wire form.
    std::string out;
    out.reserve(text.size() + 16);
    // dump writes slashes plain, so each gets exactly one backslash here. A JSON reader turns the
    // pair back into a single slash, so decode sees the original text.
    for (char c : text) {
        if (c == '/') out += '\\';
        out += c;
    }
    return out;
}

namespace {

// Reads an optional string field: absent or null gives none, another type
// fails the whole decode.
bool readText(const json& object, const char* key, std::optional<std::string>& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

} // namespace

// The agent, kind and date are required, and the other fields may be absent or null. Parsing runs
// with exceptions off, so bad text comes back as a discarded value instead of throwing.
std::optional<AgentEvent> AgentEvent::decode(std::string_view text) {
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    const auto agent = object.find("agent");
    const auto kind = object.find("kind");
    const auto date = object.find("date");
    if (agent == object.end() || !agent->is_string()) return std::nullopt;
    if (kind == object.end() || !kind->is_string()) return std::nullopt;
    if (date == object.end() || !date->is_number()) return std::nullopt;
    AgentEvent event;
    const auto a = AgentKinds::fromRaw(agent->get_ref<const std::string&>());
    const auto k = AgentEventKinds::fromRaw(kind->get_ref<const std::string&>());
    if (!a || !k) return std::nullopt;
    event.agent = *a;
    event.kind = *k;
    event.date = Date::fromUnix(date->get<double>());
    if (!std::isfinite(event.date.unixSeconds)) return std::nullopt;
    if (!readText(object, "project", event.project) || !readText(object, "message", event.message) ||
        !readText(object, "terminal", event.terminal) || !readText(object, "app", event.app) ||
        !readText(object, "tty", event.tty))
        return std::nullopt;
    if (const auto worked = object.find("worked"); worked != object.end() && !worked->is_null()) {
        if (!worked->is_number()) return std::nullopt;
        const double seconds = worked->get<double>();
        // A time worked cannot be negative, so such a value rejects the event rather than being
        // raised to zero.
        if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
        event.worked = seconds;
    }
    if (const auto pid = object.find("appPID"); pid != object.end() && !pid->is_null()) {
        // The library stores a parsed integer without a minus sign as unsigned, and
        // is_number_integer is true for both forms, so the unsigned case has to come first. Each
        // branch checks the range before narrowing to 32 bits; 2147483648 is refused, and so is a
        // fraction such as 12.0.
        if (pid->is_number_unsigned()) {
            const auto value = pid->get<std::uint64_t>();
            if (value > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
            event.appPID = std::int32_t(value);
        } else if (pid->is_number_integer()) {
            const auto value = pid->get<std::int64_t>();
            if (value < std::numeric_limits<std::int32_t>::min() ||
                value > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            event.appPID = std::int32_t(value);
        } else {
            return std::nullopt;
        }
    }
    // The path check runs on decoding only; encoded writes tty as it stands.
    if (event.tty && !isTerminalDevicePath(*event.tty)) return std::nullopt;
    return event;
}

std::string AgentEvent::title() const {
    std::string text(AgentKinds::title(agent));
    switch (kind) {
    case AgentEventKind::done:
        return text + " finished";
    case AgentEventKind::needsYou:
        return text + " needs you";
    case AgentEventKind::error:
        return text + " stopped";
    }
    return text;
}

// MARK: - Parsers

namespace {

// Bad input becomes an empty object, so the lookups that follow simply find nothing and the
// callers need no error path.
json parseObject(std::string_view bytes) {
    json value = json::parse(bytes, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return json::object();
    return value;
}

// The pointer leads into the object and is valid only as long as that object lives unchanged.
const json* member(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> stringMember(const json& object, const char* key) {
    const json* value = member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// True for an empty string as well, so an empty answer is passed over like a blank one.
bool isWhitespaceOnly(std::string_view s) {
    for (unsigned char c : s)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return false;
    return true;
}

} // namespace

// The last part of the path, with trailing slashes dropped first: "/home/me/app/" gives "app". The
// loop leaves one character standing, so "///" ends as "/" and is returned as such, while an empty
// path gives none.
std::optional<std::string> AgentEventParser::projectName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path.empty()) return std::nullopt;
    if (path == "/") return std::string("/");
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Reads the lines from the last to the first and stops as soon as both the answer and the prompt
// time are found, so the newest usable one of each wins. Lines that are not JSON objects are
// skipped, which also covers a first line cut off by the start of the tail.
AgentEventParser::TranscriptScan AgentEventParser::transcript(std::string_view tail) {
    TranscriptScan scan;
    // A tail can begin in the middle of a character, so the bytes are made valid UTF-8 before they
    // are split.
    const std::string text = Utf8Text::lossy(tail);
    std::size_t end = text.size();
    while (end > 0 && !(scan.lastAnswer && scan.lastPrompt)) {
        // end is one past the current line. Searching from end - 1 finds the line feed before it,
        // and end then moves onto that line feed. A closing line feed therefore yields one empty
        // line, which is skipped.
        const std::size_t newline = text.rfind('\n', end - 1);
        const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
        const std::string_view line(text.data() + begin, end - begin);
        end = newline == std::string::npos ? 0 : newline;
        if (line.empty()) continue;
        const json object = json::parse(line, nullptr, false);
        if (object.is_discarded() || !object.is_object()) continue;
        const json* type = member(object, "type");
        const json* message = member(object, "message");
        if (!type || !type->is_string() || !message || !message->is_object()) continue;
        const std::string& kind = type->get_ref<const std::string&>();
        const json* content = member(*message, "content");
        if (kind == "assistant" && !scan.lastAnswer) {
            if (!content || !content->is_array()) continue;
            // The last text item of the message is the one used. If it is blank, lastAnswer stays
            // empty and the search goes on to earlier lines.
            const json* lastText = nullptr;
            for (const json& item : *content)
                if (item.is_object()) {
                    const json* itemType = member(item, "type");
                    if (itemType && itemType->is_string() && *itemType == "text") lastText = &item;
                }
            if (!lastText) continue;
            const json* words = member(*lastText, "text");
            if (words && words->is_string() && !isWhitespaceOnly(words->get_ref<const std::string&>()))
                scan.lastAnswer = words->get<std::string>();
        } else if (kind == "user" && !scan.lastPrompt) {
            // A user line counts as a prompt when its content is a plain string or an array with
            // at least one text item. An array holding only other items, such as tool results, is
            // not something the user typed and must not restart the clock.
            bool prompt = content && content->is_string();
            if (content && content->is_array())
                for (const json& item : *content)
                    if (item.is_object()) {
                        const json* itemType = member(item, "type");
                        if (itemType && itemType->is_string() && *itemType == "text") prompt = true;
                    }
            if (!prompt) continue;
            if (const auto stamp = stringMember(object, "timestamp"))
                scan.lastPrompt = InternetDate::parse(*stamp, InternetDate::Fraction::required);
        }
    }
    return scan;
}

// The message depends on the kind: needsYou takes it from the input, done takes the last answer in
// the transcript, and error gets none. The time worked is filled in for every kind once a prompt
// time is known.
AgentEvent AgentEventParser::claude(AgentEventKind kind, std::string_view stdinBytes,
                                    std::optional<std::string_view> transcriptTail,
                                    std::optional<std::string> terminal, Date now) {
    const json input = parseObject(stdinBytes);
    AgentEvent event;
    event.agent = AgentKind::claude;
    event.kind = kind;
    event.terminal = std::move(terminal);
    event.date = now;
    if (const auto cwd = stringMember(input, "cwd"); cwd && !cwd->empty()) event.project = projectName(*cwd);
    if (kind == AgentEventKind::needsYou)
        if (const auto message = stringMember(input, "message")) event.message = firstLine(*message);
    if (transcriptTail) {
        const TranscriptScan scan = transcript(*transcriptTail);
        if (kind == AgentEventKind::done && scan.lastAnswer) event.message = firstLine(*scan.lastAnswer);
        if (scan.lastPrompt) {
            const double seconds = now.secondsSince(*scan.lastPrompt);
            // A prompt stamped later than now, as with clocks that disagree, counts as zero, which
            // keeps the value within what decode accepts.
            event.worked = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
        }
    }
    return event;
}

// The kind is fixed to done here. Without an argument the event still carries the agent, terminal
// and date.
AgentEvent AgentEventParser::codex(std::optional<std::string_view> argument,
                                   std::optional<std::string> terminal, Date now) {
    const json input = argument ? parseObject(*argument) : json::object();
    AgentEvent event;
    event.agent = AgentKind::codex;
    event.kind = AgentEventKind::done;
    event.terminal = std::move(terminal);
    event.date = now;
    if (const auto cwd = stringMember(input, "cwd"); cwd && !cwd->empty()) event.project = projectName(*cwd);
    if (const auto message = stringMember(input, "last-assistant-message"))
        event.message = firstLine(*message);
    return event;
}

// Rounds before choosing the unit, so 59.6 seconds becomes 60 and reads "1m 00s", not "60s". From
// an hour on the seconds are dropped: 3725 gives "1h 02m". A non-finite input reads "0s".
std::string AgentEventParser::duration(double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    // Clamp far beyond any worked time so the integer conversion is defined.
    const double rounded = std::round(std::clamp(seconds, -1e15, 1e15));
    const auto total = static_cast<std::int64_t>(rounded);
    // Holds for 0 to 99 only; both uses pass a remainder below 60.
    auto two = [](std::int64_t n) {
        const char digits[3] = {char('0' + n / 10), char('0' + n % 10), 0};
        return std::string(digits);
    };
    if (total < 60) return std::to_string(total) + "s";
    if (total < 3600) return std::to_string(total / 60) + "m " + two(total % 60) + "s";
    return std::to_string(total / 3600) + "h " + two((total % 3600) / 60) + "m";
}

// Makes a one-line plain summary: the first line that is not blank, stripped of Markdown marks and
// cut to 120 visible characters. For example, "## **Done** in `a.cpp`" becomes "Done in a.cpp".
// Text that is blank or made only of marks gives an empty string.
std::string AgentEventParser::firstLine(std::string_view input) {
    const std::string text = Utf8Text::lossy(input);
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        // A carriage return before a line feed (or on its own) breaks the line too.
        std::size_t stop = text.find_first_of("\r\n", start);
        if (stop == std::string::npos) stop = text.size();
        const std::string_view piece =
            UnicodeText::trimmedSpaces(std::string_view(text).substr(start, stop - start));
        if (!piece.empty()) {
            line = std::string(piece);
            break;
        }
        // At the end of the text this goes one past its size, which ends the loop before substr
        // could be given a position out of range. The pair of carriage return and line feed just
        // yields an empty piece in between.
        start = stop + 1;
    }
    auto eraseAll = [&line](std::string_view mark) {
        // The search resumes where the mark was removed, so "****" disappears in two steps.
        for (std::size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at))
            line.erase(at, mark.size());
    };
    eraseAll("**");
    eraseAll("`");
    constexpr std::string_view kMarks = "#-* ";
    const auto first = line.find_first_not_of(kMarks);
    if (first == std::string::npos) return {};
    // The marks go from both ends but stay inside the line, so the hyphen in "re-run" survives. A
    // character outside the set is known to exist by now, so the length is at least one.
    line = line.substr(first, line.find_last_not_of(kMarks) - first + 1);

    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(line);
    UErrorCode status = U_ZERO_ERROR;
    // Characters are counted as a reader sees them, so an accent or a joined emoji is never split
    // from its base. The root locale makes the cut the same for every user.
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator the line is returned uncut rather than lost.
    if (U_FAILURE(status) || !breaks) return line;
    // The iterator works on this string, which therefore has to outlive it and stay unchanged.
    breaks->setText(unicode);
    int count = 0;
    int32_t cut = 0;
    for (int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next()) {
        ++count;
        // Remembers the boundary after the 119th character. A line of exactly 120 is returned
        // whole; the 121st triggers the cut, and 119 characters plus the ellipsis make 120 again.
        if (count == 119) cut = at;
        if (count > 120) {
            std::string kept;
            // The boundaries are UTF-16 positions in the ICU string, so the cut is made there and
            // not in the UTF-8 line.
            unicode.tempSubString(0, cut).toUTF8String(kept);
            return kept + "\u2026";
        }
    }
    return line;
}

} // namespace QuorvelKit
