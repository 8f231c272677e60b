/*
 * Turns single JSON log lines into usage records: replies with token counts, prompts, tool calls,
 * and the folder and model they ran under. Byte patterns rule out most unrelated lines cheaply;
 * the rest are read by a structural scan that notes value positions, by a validating scan, or
 * through a decoded tree. AIUsageLineReader returns views into the line, the caller's arguments or
 * its own reused buffers, so a record must be used or copied before those change. Methods on a
 * scanned line need scanClaudeKeys to have run on that same line. AIUsageParser copies results
 * into owned entries.
 */
#include "QuorvelKit/AIUsage/AIUsageParser.h"

#include "QuorvelKit/Base/ByteSearch.h"
#include "QuorvelKit/Base/InternetDate.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Base/JsonScan.h"
#include "QuorvelKit/Base/Utf8Text.h"

#include <cstring>

namespace QuorvelKit {

namespace {

constexpr std::size_t kNpos = std::string_view::npos;
using Kind = AIUsageEntry::Kind;
using Buffers = AIUsageLineReader::Buffers;

// Byte patterns tried before any JSON is read. The quotes are part of each pattern, so a key
// quoted inside a JSON text does not match: there it stands as \"type\":\"user\", with a backslash
// before each inner quote. The patterns have no space after the colon, so they fit compactly
// written lines. A match is a hint, and the readers below still test the real members.
struct Needles {
    // Line tests.
    Needle outputTokens{"\"output_tokens\""};
    Needle assistant{"\"type\":\"assistant\""};
    Needle toolUseType{"\"type\":\"tool_use\""};
    Needle user{"\"type\":\"user\""};
    Needle toolResult{"\"tool_use_id\""};
    Needle isMeta{"\"isMeta\":true"};
    Needle isSidechain{"\"isSidechain\":true"};
    Needle tokenCount{"\"token_count\""};
    Needle sessionMeta{"\"type\":\"session_meta\""};
    Needle turnContext{"\"type\":\"turn_context\""};
    Needle taskStarted{"\"type\":\"task_started\""};
    Needle responseItem{"\"type\":\"response_item\""};
};

const Needles& needles() {
    // Built once, on first use, and shared by all readers; the language makes this initialisation
    // safe across threads. Views of a pattern's bytes stay valid because the object lives until
    // the program ends.
    static const Needles n;
    return n;
}

std::optional<Date> timestampDate(std::string_view text) {
    return InternetDate::parse(text, InternetDate::Fraction::optional, InternetDate::Offset::withoutColon);
}

// MARK: Fast readings straight from the bytes

// The text value that starts at `start` and ends at the first quote that no
// backslash escapes; none when the line ends first or escapes do not decode.
std::optional<std::string_view> stringAt(std::string_view line, std::size_t start, std::string& scratch) {
    const std::size_t n = line.size();
    std::size_t i = start;
    bool escaped = false;
    // The next quote is searched for again only once an escape has used it:
    // every byte is looked at a bounded number of times, however many
    // escapes the value holds.
    std::size_t quote = start;
    bool quoteKnown = false;
    while (i < n) {
        // An escaped quote lies before i once the escape has been stepped over, which is what
        // makes the remembered quote stale. A backslash that escapes something else leaves the
        // quote ahead of i, and it is used again.
        if (!quoteKnown || quote < i) {
            const void* p = std::memchr(line.data() + i, '"', n - i);
            quote = p ? static_cast<std::size_t>(static_cast<const char*>(p) - line.data()) : n;
            quoteKnown = true;
        }
        // The search stops at the known quote, so backslashes in later values of the line are not
        // seen. When there is none in between, that quote ends the value.
        const void* b = std::memchr(line.data() + i, '\\', quote - i);
        if (!b) {
            i = quote;
            break;
        }
        escaped = true;
        i = static_cast<std::size_t>(static_cast<const char*>(b) - line.data()) + 2;
    }
    if (i >= n) return std::nullopt;
    const std::string_view bytes = line.substr(start, i - start);
    if (!escaped) {
        // The usual case costs no copy: the result points into the line itself. Bytes that are not
        // valid UTF-8 are repaired into scratch, so the caller must keep both the line and scratch
        // alive while it uses the view.
        if (Utf8Text::isValid(bytes)) return bytes;
        scratch = Utf8Text::lossy(bytes);
        return std::string_view(scratch);
    }
    // The quotes are put back so that the strict parser can judge the escapes as a complete JSON
    // string. Decoding happens after that check, so a bad escape gives no value instead of a
    // half-decoded one.
    std::string quoted;
    quoted.reserve(bytes.size() + 2);
    quoted += '"';
    quoted += bytes;
    quoted += '"';
    const JsonScan::Value v = JsonScan::parse(quoted);
    if (!v.isString()) return std::nullopt;
    scratch = JsonScan::decodeString(bytes);
    return std::string_view(scratch);
}

// A token count: the integer of a JSON number, 0 for a missing field or any
// other type, none for a number outside the 64-bit range.
std::optional<std::int64_t> tokenValue(const JsonScan::IntegerRead& r) {
    switch (r.status) {
    case JsonScan::IntegerRead::Status::ok:
        return r.value;
    case JsonScan::IntegerRead::Status::notNumber:
        return 0;
    case JsonScan::IntegerRead::Status::outOfRange:
        return std::nullopt;
    }
    return std::nullopt;
}

constexpr std::string_view claudeTokenFields[] = {"input_tokens", "output_tokens",
                                                  "cache_creation_input_tokens", "cache_read_input_tokens"};

// The four token fields of a Claude usage object added up; none when one is
// out of range or the sum does not fit.
std::optional<std::int64_t> claudeTokensFast(const JsonScan::Value& usage) {
    // Fields that are absent keep their default reading, which counts as 0 in the sum. One walk
    // over the members fills all four, and when a name occurs twice the later value replaces the
    // earlier.
    JsonScan::IntegerRead reads[4];
    usage.forEachMember([&](std::string_view name, const JsonScan::Value& v) {
        for (int k = 0; k < 4; ++k)
            if (name == claudeTokenFields[k]) reads[k] = v.integer();
    });
    std::int64_t sum = 0;
    for (const auto& r : reads) {
        const auto value = tokenValue(r);
        // Adding with an overflow check keeps a damaged count from wrapping into a plausible
        // number; the whole reply is dropped instead.
        if (!value || __builtin_add_overflow(sum, *value, &sum)) return std::nullopt;
    }
    return sum;
}

// MARK: Documents: the same rules over a validated scan or a decoded tree

struct Dom {
    // Null stands for a missing value or a line that did not parse. A lookup on a null Dom gives
    // another null Dom, so chained lookups need no test for a missing parent. The pointer is
    // borrowed, so the tree must outlive it.
    const nlohmann::json* j = nullptr;
    bool exists() const { return j != nullptr; }
    bool isObject() const { return j && j->is_object(); }
    bool isArray() const { return j && j->is_array(); }
    bool isString() const { return j && j->is_string(); }
    Dom operator[](std::string_view key) const { return Dom{j ? JsonReader::value(*j, key) : nullptr}; }
    std::optional<std::string> text() const {
        if (!isString()) return std::nullopt;
        return j->get<std::string>();
    }
    // The buffer goes unused because the tree already holds the decoded text. It is a parameter so
    // that both document kinds can be called alike. The view ends with the tree.
    std::optional<std::string_view> textView(std::string&) const {
        if (!isString()) return std::nullopt;
        return std::string_view(j->get_ref<const std::string&>());
    }
    JsonScan::IntegerRead integer() const {
        JsonScan::IntegerRead r;
        // A missing value and one that is not a number both leave the default reading, while a
        // number that does not fit is marked apart. tokenValue depends on that difference: the
        // first counts as 0, the second rejects the record.
        if (!j || !j->is_number()) return r;
        if (const auto v = JsonReader::integerValue(*j, JsonReader::kNumbersOnly)) {
            r.status = JsonScan::IntegerRead::Status::ok;
            r.value = *v;
        } else {
            r.status = JsonScan::IntegerRead::Status::outOfRange;
        }
        return r;
    }
    template <class Fn> void forEachElement(Fn&& fn) const {
        if (!isArray()) return;
        for (const auto& e : *j)
            fn(Dom{&e});
    }
};

template <class J> std::optional<std::int64_t> intValue(const J& v) {
    return tokenValue(v.integer());
}

template <class J> std::optional<std::int64_t> claudeTokens(const J& usage) {
    // The same sum as claudeTokensFast, found by looking up each field instead of walking the
    // members. With 10, 20, no cache creation and 300 cache reads it gives 330. The two must
    // follow the same rules, or the result would depend on the reading chosen.
    std::int64_t sum = 0;
    for (const auto field : claudeTokenFields) {
        const auto value = intValue(usage[field]);
        if (!value || __builtin_add_overflow(sum, *value, &sum)) return std::nullopt;
    }
    return sum;
}

// A text of a decoded value without copying it when it holds no escape.
std::optional<std::string_view> textView(const JsonScan::Value& v, std::string& scratch) {
    if (!v.isString()) return std::nullopt;
    if (const auto plain = v.plainText()) return plain;
    scratch = *v.text();
    return std::string_view(scratch);
}
std::optional<std::string_view> textView(const Dom& v, std::string& scratch) {
    return v.textView(scratch);
}

template <class J> bool textIs(const J& v, std::string_view expected) {
    // The buffer may be local because the comparison is finished before the function returns; no
    // view leaves it.
    std::string scratch;
    const auto text = textView(v, scratch);
    return text && *text == expected;
}

template <class J> std::optional<AIUsageRecordView> claudeReplyDocument(const J& root, Buffers& b) {
    if (!root.isObject() || !textIs(root["type"], "assistant")) return std::nullopt;
    const J message = root["message"];
    if (!message.isObject()) return std::nullopt;
    const J usage = message["usage"];
    if (!usage.isObject()) return std::nullopt;
    auto model = message["model"].text();
    // A missing model refuses the line, but an empty one is accepted. Names that start with "<"
    // are placeholders rather than models, so such replies are not counted.
    if (!model || (!model->empty() && (*model)[0] == '<')) return std::nullopt;
    auto timestamp = root["timestamp"].text();
    if (!timestamp) return std::nullopt;
    const auto date = timestampDate(*timestamp);
    if (!date) return std::nullopt;
    const auto tokens = claudeTokens(usage);
    if (!tokens) return std::nullopt;
    // The texts move into the reader's buffers because the record holds views, and the document
    // they came from may be gone once this function returns. This happens after the last check
    // that can refuse the line.
    b.model = std::move(*model);
    b.timestamp = std::move(*timestamp);
    b.messageId = message["id"].text().value_or("");
    b.requestId = root["requestId"].text().value_or("");
    b.session = root["sessionId"].text().value_or("");
    auto cwd = root["cwd"].text();
    b.cwd = cwd.value_or("");

    AIUsageRecordView r;
    r.date = *date;
    r.model = b.model;
    r.tokens = *tokens;
    r.session = b.session;
    // One id is enough for the key: "m1" and "r1" give "m1:r1", and "r1" alone gives ":r1".
    // Without either, the timestamp and the model stand in, so reading the same line again still
    // gives the same key and replaces the record instead of adding a second one.
    if (!b.messageId.empty() || !b.requestId.empty())
        r.key = {b.messageId, ":", b.requestId, {}};
    else
        r.key = {b.timestamp, ":", b.model, {}};
    r.kind = Kind::reply;
    r.project = AIUsageParser::projectView(b.cwd);
    return r;
}

template <class J> void claudeToolIdsDocument(const J& root, Buffers& b) {
    if (!root.isObject()) return;
    const J content = root["message"]["content"];
    if (!content.isArray()) return;
    // A first pass checks the whole array before any id is stored, so a single element that is not
    // an object leaves no ids at all rather than those found before it.
    bool allObjects = true;
    content.forEachElement([&](const J& item) { allObjects = allObjects && item.isObject(); });
    if (!allObjects) return;
    content.forEachElement([&](const J& item) {
        // An element without a text id is passed over, since a tool record's key is made from that
        // id.
        if (!textIs(item["type"], "tool_use")) return;
        if (auto id = item["id"].text()) b.ids.push_back(std::move(*id));
    });
}

// Unicode white space and line breaks, as a trim of both ends removes them.
std::size_t leadingSpace(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
            ++i;
            continue;
        }
        // Reads past the end as 0, which is no byte of the sequences tested below. A multi-byte
        // space cut off at the end of the text therefore does not match, and nothing is read out
        // of bounds.
        const auto at = [&](std::size_t k) {
            return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
        };
        // U+0085 (next line) and U+00A0 (no-break space), two bytes each in UTF-8.
        if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) {
            i += 2;
            continue;
        }
        // U+1680, the Ogham space mark.
        if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) {
            i += 3;
            continue;
        }
        // U+2000...U+200A, U+2028, U+2029, U+202F and U+205F.
        const bool e280 =
            c == 0xE2 && at(1) == 0x80 &&
            ((at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xA8 || at(2) == 0xA9 || at(2) == 0xAF);
        if (e280 || (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F)) {
            i += 3;
            continue;
        }
        // U+3000, the ideographic space.
        if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) {
            i += 3;
            continue;
        }
        break;
    }
    return i;
}

// A prompt's text counts when, trimmed, it is not empty and does not start
// with "<" (commands and system notes that the agent wraps in tags).
bool countsAsPrompt(std::string_view text) {
    // Trimming the front is enough: if anything is left after it, the text is not all space, and
    // its first byte is the one to test. For "  <note>" skip is 2 and the byte there is "<", so it
    // does not count; "  fix it" does.
    const std::size_t skip = leadingSpace(text);
    return skip < text.size() && text[skip] != '<';
}

template <class J> std::optional<AIUsageRecordView> claudePromptDocument(const J& root, Buffers& b) {
    if (!root.isObject() || !textIs(root["type"], "user")) return std::nullopt;
    const J message = root["message"];
    if (!message.isObject()) return std::nullopt;
    auto timestamp = root["timestamp"].text();
    if (!timestamp) return std::nullopt;
    const auto date = timestampDate(*timestamp);
    if (!date) return std::nullopt;
    const J origin = root["origin"];
    // A line without an origin, or with one whose kind is missing or not a text, still counts.
    // Just a kind that is a text other than "human" refuses it.
    if (origin.isObject()) {
        const auto kind = origin["kind"].text();
        if (kind && *kind != "human") return std::nullopt;
    }
    const J content = message["content"];
    // Declared out here because text may point into it until countsAsPrompt has run.
    std::string scratch;
    std::optional<std::string_view> text;
    if (content.isString()) {
        text = textView(content, scratch);
    } else if (content.isArray()) {
        bool allObjects = true;
        content.forEachElement([&](const J& item) { allObjects = allObjects && item.isObject(); });
        if (!allObjects) return std::nullopt;
        // The whole array is walked even after the text is found, since a tool result may stand
        // behind it and refuses the line wherever it is.
        bool toolResult = false;
        bool seenText = false;
        content.forEachElement([&](const J& item) {
            if (!item.isObject()) return;
            const J type = item["type"];
            if (textIs(type, "tool_result")) toolResult = true;
            if (!seenText && textIs(type, "text")) {
                // Set before the text is read, so the first "text" element decides alone. If its
                // text is missing or starts with "<", later elements are not tried.
                seenText = true;
                text = textView(item["text"], scratch);
            }
        });
        if (toolResult) return std::nullopt;
    }
    // Content of another type, an empty array and an array without a text element all arrive here
    // with no text and give no prompt.
    if (!text || !countsAsPrompt(*text)) return std::nullopt;

    b.timestamp = std::move(*timestamp);
    b.session = root["sessionId"].text().value_or("");
    AIUsageRecordView r;
    r.date = *date;
    r.session = b.session;
    // The line's own id makes the best key. Without it the key is "prompt:", the session, ":" and
    // the timestamp, so two such prompts of one session with equal timestamps share a key. The
    // session buffer has to be filled before this point.
    if (auto uuid = root["uuid"].text()) {
        b.keyPart = std::move(*uuid);
        r.key = {"prompt:", b.keyPart, {}, {}};
    } else {
        r.key = {"prompt:", b.session, ":", b.timestamp};
    }
    r.kind = Kind::prompt;
    auto cwd = root["cwd"].text();
    b.cwd = cwd.value_or("");
    r.project = AIUsageParser::projectView(b.cwd);
    return r;
}

template <class J> std::optional<AICodexContext> codexContextDocument(const J& root) {
    if (!root.isObject()) return std::nullopt;
    const J type = root["type"];
    if (!textIs(type, "session_meta") && !textIs(type, "turn_context")) return std::nullopt;
    const J payload = root["payload"];
    if (!payload.isObject()) return std::nullopt;
    AICodexContext context;
    // The folder is cut down to its project name right away, while the model stays none when the
    // payload names none, so the caller can tell "not mentioned" from an empty name.
    if (const auto cwd = payload["cwd"].text()) context.project = AIUsageParser::project(*cwd);
    context.model = payload["model"].text();
    return context;
}

template <class J>
std::optional<AIUsageRecordView> codexReplyDocument(const J& root, std::string_view session,
                                                    std::string_view key, std::string_view model,
                                                    std::string_view project) {
    if (!root.isObject()) return std::nullopt;
    const J payload = root["payload"];
    // The payload's type is tested because the byte pattern can match "token_count" anywhere in
    // the line, not just as this member's value.
    if (!payload.isObject() || !textIs(payload["type"], "token_count")) return std::nullopt;
    const J info = payload["info"];
    if (!info.isObject()) return std::nullopt;
    const J last = info["last_token_usage"];
    if (!last.isObject()) return std::nullopt;
    std::string scratch;
    const auto timestamp = textView(root["timestamp"], scratch);
    if (!timestamp) return std::nullopt;
    const auto date = timestampDate(*timestamp);
    if (!date) return std::nullopt;
    const auto total = intValue(last["total_tokens"]);
    if (!total) return std::nullopt;
    std::int64_t tokens = *total;
    // A total that is missing, zero or negative is replaced by input plus output: total 0, input
    // 120 and output 30 give 150. A total outside 64 bits has already refused the line and is not
    // replaced.
    if (tokens < 1) {
        const auto input = intValue(last["input_tokens"]);
        const auto output = intValue(last["output_tokens"]);
        if (!input || !output || __builtin_add_overflow(*input, *output, &tokens)) return std::nullopt;
    }
    // A report without any tokens is no reply to count.
    if (tokens < 1) return std::nullopt;
    AIUsageRecordView r;
    // Session, key, model and project go through as the caller's own views, because this line does
    // not supply them. The record is valid just as long as the storage behind those arguments.
    r.date = *date;
    r.model = model;
    r.tokens = tokens;
    r.session = session;
    r.key = {key, {}, {}, {}};
    r.kind = Kind::reply;
    r.project = project;
    return r;
}

template <class J>
std::optional<AIUsageRecordView> codexPromptDocument(const J& root, std::string_view session,
                                                     std::string_view key, std::string_view project,
                                                     Buffers& b) {
    if (!root.isObject()) return std::nullopt;
    const J payload = root["payload"];
    if (!payload.isObject() || !textIs(payload["type"], "task_started")) return std::nullopt;
    std::string scratch;
    const auto timestamp = textView(root["timestamp"], scratch);
    if (!timestamp) return std::nullopt;
    const auto date = timestampDate(*timestamp);
    if (!date) return std::nullopt;
    AIUsageRecordView r;
    r.date = *date;
    r.session = session;
    // The turn id gives a key that does not depend on where the line was found. If there is none,
    // the caller's key is used as it is, without the "prompt:" prefix.
    if (auto turn = payload["turn_id"].text()) {
        b.keyPart = std::move(*turn);
        r.key = {"prompt:", b.keyPart, {}, {}};
    } else {
        r.key = {key, {}, {}, {}};
    }
    r.kind = Kind::prompt;
    r.project = project;
    return r;
}

template <class J>
std::optional<AIUsageRecordView> codexToolDocument(const J& root, std::string_view session,
                                                   std::string_view key, std::string_view project,
                                                   Buffers& b) {
    if (!root.isObject() || !textIs(root["type"], "response_item")) return std::nullopt;
    const J payload = root["payload"];
    if (!payload.isObject()) return std::nullopt;
    std::string scratch, typeScratch;
    const auto type = textView(payload["type"], typeScratch);
    // Matches by ending, so "function_call" counts while "function_call_output", which carries a
    // result, does not. Other kinds of call with the same ending are counted without being listed
    // here.
    if (!type || !type->ends_with("_call")) return std::nullopt;
    const auto timestamp = textView(root["timestamp"], scratch);
    if (!timestamp) return std::nullopt;
    const auto date = timestampDate(*timestamp);
    if (!date) return std::nullopt;
    const J callId = payload["call_id"];
    // An existing call_id wins even when it is not a text; the payload's own id is looked at when
    // there is no call_id. If the chosen one is not a text, the caller's key identifies the
    // record.
    const J id = callId.exists() ? callId : payload["id"];
    AIUsageRecordView r;
    r.date = *date;
    r.session = session;
    if (auto text = id.text()) {
        b.keyPart = std::move(*text);
        r.key = {"tool:", b.keyPart, {}, {}};
    } else {
        r.key = {key, {}, {}, {}};
    }
    r.kind = Kind::tool;
    r.project = project;
    return r;
}

// Runs a document reader over the line decoded the chosen way.
template <class Fn> auto withDocument(std::string_view line, AIUsageReading reading, Fn&& fn) {
    // The same reader function runs on either kind of document, so its rules cannot differ between
    // the readings.
    if (reading == AIUsageReading::fast) return fn(JsonScan::parse(line));
    const auto json = JsonReader::parse(line);
    // A line that does not parse becomes a null Dom, which the readers refuse through their
    // isObject test. The tree ends when this function returns, so fn must not hand back views into
    // it.
    return fn(Dom{json ? &*json : nullptr});
}

} // namespace

// MARK: AIUsageEntry

std::string_view AIUsageEntry::rawValue(Kind kind) {
    // The names must match those read by kindFromRaw, or a written kind could not be read back. A
    // value outside the enumeration falls through to "reply".
    switch (kind) {
    case Kind::reply:
        return "reply";
    case Kind::prompt:
        return "prompt";
    case Kind::tool:
        return "tool";
    }
    return "reply";
}

std::optional<AIUsageEntry::Kind> AIUsageEntry::kindFromRaw(std::string_view raw) {
    if (raw == "reply") return Kind::reply;
    if (raw == "prompt") return Kind::prompt;
    if (raw == "tool") return Kind::tool;
    return std::nullopt;
}

// MARK: AIUsageRecordView

std::string AIUsageRecordView::keyText() const {
    // The key is kept as separate parts, and the allocation for joining them happens here. The
    // parts "tool:" and "t7" give "tool:t7"; empty parts add nothing.
    std::string k;
    for (const auto part : key)
        k += part;
    return k;
}

AIUsageEntry AIUsageRecordView::entry() const {
    // Copies each text, so the entry stays valid after the line is gone or the reader moves on to
    // another one. The values follow the field order of AIUsageEntry and must be changed along
    // with it.
    return AIUsageEntry{date, std::string(model),  tokens, std::string(session), keyText(),
                        kind, std::string(project)};
}

// MARK: AIUsageLineReader

// MARK: The structure of a Claude Code line

namespace {

bool isSpace(char c) {
    // The four characters JSON allows between tokens. Unlike leadingSpace, wider Unicode spaces
    // are left out, because in that place they would make the line invalid JSON.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipSpace(std::string_view s, std::size_t i) {
    while (i < s.size() && isSpace(s[i]))
        ++i;
    return i;
}

// Past the closing quote of the string whose opening quote is s[i]; npos
// when the line ends first. Every quote is found by one byte search and
// checked once against the backslashes before it: linear in the length.
std::size_t pastString(std::string_view s, std::size_t i) {
    std::size_t from = i + 1;
    for (;;) {
        if (from >= s.size()) return kNpos;
        const void* p = std::memchr(s.data() + from, '"', s.size() - from);
        if (!p) return kNpos;
        const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(p) - s.data());
        std::size_t backslashes = 0;
        // Counts the backslashes directly before the quote and stops at the start of the string.
        // An even count means they escape one another and the quote closes: two before it end the
        // string, one or three make it part of the text.
        while (q - backslashes > i + 1 && s[q - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0) return q + 1;
        from = q + 1;
    }
}

// Past the value that starts at s[i]; npos when the line ends inside it or
// its brackets do not match.
std::size_t pastValue(std::string_view s, std::size_t i) {
    if (i >= s.size()) return kNpos;
    const char c = s[i];
    if (c == '"') return pastString(s, i);
    if (c == '{' || c == '[') {
        // Brackets of both kinds are counted in one; a well-formed value
        // closes each with its own kind, which a mismatch here would break.
        std::size_t depth = 0;
        // The first pass meets the opening bracket at s[i] itself and raises depth to 1, so it
        // cannot fall below zero. For {"a":[1]} it goes 1, 2, 1, 0 and the end is just past the
        // last brace. Brackets inside strings do not count, because strings are jumped over whole.
        while (i < s.size()) {
            const char d = s[i];
            if (d == '"') {
                i = pastString(s, i);
                if (i == kNpos) return kNpos;
                continue;
            }
            if (d == '{' || d == '[') {
                ++depth;
            } else if (d == '}' || d == ']') {
                if (--depth == 0) return i + 1;
            }
            ++i;
        }
        return kNpos;
    }
    // A number or a literal: up to the next separator.
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && !isSpace(s[i]))
        ++i;
    return i;
}

// Calls fn(name, valueAt) for each member of the object that starts at
// s[i]; fn returns where the value ends when it read the value itself,
// else npos (the value is then skipped here). Returns past the object, or
// npos when the structure breaks.
template <class Fn> std::size_t forMembers(std::string_view s, std::size_t i, std::string& scratch, Fn&& fn) {
    i = skipSpace(s, i + 1);
    if (i < s.size() && s[i] == '}') return i + 1;
    for (;;) {
        if (i >= s.size() || s[i] != '"') return kNpos;
        const std::size_t keyEnd = pastString(s, i);
        if (keyEnd == kNpos) return kNpos;
        // keyEnd is one past the closing quote, so both quotes are taken off: for "id" with its
        // opening quote at 10, keyEnd is 14 and the name is the 2 bytes from 11.
        std::string_view name = s.substr(i + 1, keyEnd - i - 2);
        if (name.find('\\') != std::string_view::npos) {
            // Nested calls share this buffer, so a decoded name holds until fn walks into an inner
            // object. fn has to finish comparing it before that.
            scratch = JsonScan::decodeString(name);
            name = scratch;
        }
        i = skipSpace(s, keyEnd);
        if (i >= s.size() || s[i] != ':') return kNpos;
        const std::size_t value = skipSpace(s, i + 1);
        if (value >= s.size()) return kNpos;
        // A value that fn has walked itself is not walked again here, which keeps "message" and
        // its "content" to one pass when they are well formed.
        std::size_t end = fn(name, value);
        if (end == kNpos) end = pastValue(s, value);
        if (end == kNpos) return kNpos;
        i = skipSpace(s, end);
        if (i >= s.size()) return kNpos;
        if (s[i] == '}') return i + 1;
        if (s[i] != ',') return kNpos;
        // The loop expects a quote next, so a comma before the closing brace, as in {"a":1,},
        // counts as a broken structure.
        i = skipSpace(s, i + 1);
    }
}

// Whether the string value at s[i] is `expected`, escapes decoded.
bool stringIs(std::string_view s, std::size_t i, std::string_view expected) {
    // npos stands for a member that was not found, so callers can pass a noted position without
    // testing it first.
    if (i == kNpos || i >= s.size() || s[i] != '"') return false;
    const std::size_t end = pastString(s, i);
    if (end == kNpos) return false;
    const std::string_view inside = s.substr(i + 1, end - i - 2);
    if (inside.find('\\') == std::string_view::npos) return inside == expected;
    return JsonScan::decodeString(inside) == expected;
}

} // namespace

// One pass over the line's structure: strings are skipped with byte
// searches, and only the members of the root, of "message" and of the
// elements of its "content" are looked at by name, so a key quoted inside a
// tool's input or a text is never taken for one of the line's own.
void AIUsageLineReader::scanClaudeKeys(std::string_view line) {
    ClaudeKeys& k = keys_;
    // The vector is taken out and put back around the reset so that it keeps its memory from line
    // to line. The other positions return to their defaults, and nothing from the previous line
    // can be mistaken for part of this one.
    std::vector<std::size_t> toolIds = std::move(k.toolIds);
    k = ClaudeKeys{};
    k.toolIds = std::move(toolIds);
    k.toolIds.clear();
    std::string& scratch = keyScratch_;
    std::size_t i = skipSpace(line, 0);
    if (i >= line.size() || line[i] != '{') return;

    auto readContent = [&](std::size_t at) -> std::size_t {
        // Cleared on entry because "content" may occur twice in one message; the later one then
        // replaces the earlier one's ids instead of adding to them.
        k.toolIds.clear();
        k.toolsReadable = false;
        if (line[at] != '[') return kNpos;
        bool allObjects = true;
        std::size_t j = skipSpace(line, at + 1);
        if (j < line.size() && line[j] == ']') {
            k.toolsReadable = true;
            return j + 1;
        }
        for (;;) {
            if (j >= line.size()) return kNpos;
            std::size_t end;
            if (line[j] == '{') {
                // Members can come in any order, so both positions are noted first and judged once
                // the element has been walked.
                std::size_t type = kNpos, id = kNpos;
                end = forMembers(line, j, scratch, [&](std::string_view name, std::size_t value) {
                    if (name == "type")
                        type = value;
                    else if (name == "id")
                        id = value;
                    return kNpos;
                });
                // A missing id looks at byte 0 instead of indexing with npos, and the last
                // condition then refuses it. What is stored is the position of the id's opening
                // quote.
                if (end != kNpos && stringIs(line, type, "tool_use") && line[id == kNpos ? 0 : id] == '"' &&
                    id != kNpos)
                    k.toolIds.push_back(id);
            } else {
                allObjects = false;
                end = pastValue(line, j);
            }
            if (end == kNpos) return kNpos;
            j = skipSpace(line, end);
            if (j >= line.size()) return kNpos;
            if (line[j] == ']') break;
            if (line[j] != ',') return kNpos;
            j = skipSpace(line, j + 1);
        }
        k.toolsReadable = allObjects;
        // The same all-or-nothing rule as in claudeToolIdsDocument, so both ways of reading find
        // the same tools.
        if (!allObjects) k.toolIds.clear();
        return j + 1;
    };

    auto readMessage = [&](std::size_t at) -> std::size_t {
        // A second "message" replaces the first completely, so values of two messages are never
        // mixed.
        k.model = k.messageId = k.usage = ClaudeKeys::kNone;
        k.toolIds.clear();
        k.toolsReadable = false;
        k.messageObject = line[at] == '{';
        if (!k.messageObject) return kNpos;
        return forMembers(line, at, scratch, [&](std::string_view name, std::size_t value) -> std::size_t {
            if (name == "model") {
                k.model = value;
            } else if (name == "id") {
                k.messageId = value;
            } else if (name == "usage") {
                k.usage = value;
            } else if (name == "content") {
                // Lets readContent report where the array ends. For content that is not an array
                // it returns npos, and forMembers skips the value in the ordinary way.
                return readContent(value);
            }
            return kNpos;
        });
    };

    const std::size_t end =
        forMembers(line, i, scratch, [&](std::string_view name, std::size_t value) -> std::size_t {
            // The length is compared first, so names of other lengths cost no text comparison. A
            // new key must go under the case of its own length, or it will not be found.
            switch (name.size()) {
            case 3:
                if (name == "cwd") k.cwd = value;
                break;
            case 4:
                if (name == "type") k.type = value;
                break;
            case 7:
                if (name == "message") return readMessage(value);
                break;
            case 9:
                if (name == "timestamp")
                    k.timestamp = value;
                else if (name == "requestId")
                    k.requestId = value;
                else if (name == "sessionId")
                    k.session = value;
                break;
            default:
                break;
            }
            return kNpos;
        });
    // The positions count when the root object closed and nothing but white space follows it. Two
    // objects on one line, or a line cut off in the middle, leave sure false.
    k.sure = end != kNpos && skipSpace(line, end) == line.size();
}

namespace {
// The text of the string value at `at`; none for a missing value or one of
// another type.
std::optional<std::string_view> valueAt(std::string_view line, std::size_t at, std::string& scratch) {
    // Noted positions point at the first byte of a value, so the quote test also tells a text from
    // null, a number or an object. The position must come from a scan of this same line.
    if (at == std::string_view::npos || line[at] != '"') return std::nullopt;
    return stringAt(line, at + 1, scratch);
}

// The usage object at `at`, validated.
JsonScan::Value usageObject(std::string_view line, std::size_t at) {
    if (at == kNpos || line[at] != '{') return {};
    const std::size_t end = pastValue(line, at);
    if (end == kNpos) return {};
    // The structural scan follows strings and brackets without checking the values between them,
    // so the part that the counts are read from is parsed properly here. An empty Value tells the
    // caller there is no usable usage.
    const JsonScan::Value v = JsonScan::parse(line.substr(at, end - at));
    return v.isObject() ? v : JsonScan::Value{};
}
} // namespace

std::optional<AIUsageRecordView> AIUsageLineReader::claudeReplyOfScannedLine(std::string_view line) {
    // Relies on the positions of the last scan. Without a scan of this very line they would point
    // at unrelated bytes.
    const ClaudeKeys& k = keys_;
    if (!k.sure || !k.messageObject || !stringIs(line, k.type, "assistant")) return std::nullopt;
    const JsonScan::Value usage = usageObject(line, k.usage);
    if (!usage.isObject()) return std::nullopt;
    // Each text has a buffer of its own, since the record may view several decoded texts at once.
    // A shared buffer would overwrite the model when the timestamp is read.
    const auto model = valueAt(line, k.model, buf_.model);
    if (!model || (!model->empty() && (*model)[0] == '<')) return std::nullopt;
    const auto timestamp = valueAt(line, k.timestamp, buf_.timestamp);
    if (!timestamp) return std::nullopt;
    const auto date = timestampDate(*timestamp);
    if (!date) return std::nullopt;
    const auto tokens = claudeTokensFast(usage);
    if (!tokens) return std::nullopt;

    const std::string_view messageId =
        valueAt(line, k.messageId, buf_.messageId).value_or(std::string_view{});
    const std::string_view requestId =
        valueAt(line, k.requestId, buf_.requestId).value_or(std::string_view{});
    const std::string_view session = valueAt(line, k.session, buf_.session).value_or(std::string_view{});
    const auto cwd = valueAt(line, k.cwd, buf_.cwd);

    AIUsageRecordView r;
    r.date = *date;
    r.model = *model;
    r.tokens = *tokens;
    r.session = session;
    // Has to build the same key as claudeReplyDocument. Otherwise one reply read both ways would
    // count as two events.
    if (!messageId.empty() || !requestId.empty())
        r.key = {messageId, ":", requestId, {}};
    else
        r.key = {*timestamp, ":", *model, {}};
    r.kind = Kind::reply;
    r.project = cwd ? AIUsageParser::projectView(*cwd) : std::string_view{};
    return r;
}

std::optional<AIUsageRecordView> AIUsageLineReader::claudeReplyFast(std::string_view line) {
    scanClaudeKeys(line);
    return claudeReplyOfScannedLine(line);
}

std::optional<AIUsageRecordView> AIUsageLineReader::claudeReply(std::string_view line, Reading reading) {
    const Needles& n = needles();
    // Both patterns are tested before any parsing, so lines of other kinds cost no more than a
    // byte search.
    if (!n.outputTokens.inFromEnd(line) || !n.assistant.inFromEnd(line)) return std::nullopt;
    if (reading == Reading::fast) {
        // A refusal by the fast path is not final: the line is then decoded in full and judged by
        // the document rules. A result from the fast path is returned at once.
        if (auto r = claudeReplyFast(line)) return r;
    }
    const auto json = JsonReader::parse(line);
    if (!json) return std::nullopt;
    return claudeReplyDocument(Dom{&*json}, buf_);
}

std::optional<AIUsageRecordView> AIUsageLineReader::claudeAssistantReply(std::string_view line) {
    scanClaudeKeys(line);
    // Here a refusal is final once the structure was followed, unlike in claudeReply. No byte
    // patterns are tried either; the type is checked on the scanned line.
    if (keys_.sure) return claudeReplyOfScannedLine(line);
    // The structure could not be followed: the whole line, decoded by the
    // validating reader (the same rules as a decoder that builds a tree,
    // without the tree), which refuses what is not JSON.
    return claudeReplyDocument(JsonScan::parse(line), buf_);
}

void AIUsageLineReader::claudeTools(std::string_view line, std::vector<AIUsageRecordView>& out,
                                    Reading reading) {
    // Cleared before the tests, so a line without tools leaves an empty list and not the records
    // of the line before.
    out.clear();
    const Needles& n = needles();
    if (!n.toolUseType.in(line) || !n.assistant.inFromEnd(line)) return;
    // The scan must come first, since the call below reads the positions it leaves behind.
    scanClaudeKeys(line);
    claudeToolsOfScannedLine(line, out, reading);
}

bool AIUsageLineReader::scannedLineHasToolUse() const {
    // An unclear structure answers yes, so a caller that uses this as a filter still sends the
    // line on to be read in full.
    return !keys_.sure || !keys_.toolIds.empty();
}

bool AIUsageLineReader::scannedLineIsAssistant(std::string_view line) const {
    // Here an unclear structure answers no, the opposite of scannedLineHasToolUse; false can also
    // mean that the type is unknown.
    return keys_.sure && stringIs(line, keys_.type, "assistant");
}

void AIUsageLineReader::claudeToolsOfScannedLine(std::string_view line, std::vector<AIUsageRecordView>& out,
                                                 Reading reading) {
    out.clear();
    const ClaudeKeys& k = keys_;
    buf_.ids.clear();
    std::vector<std::string_view>& ids = idViews_;
    ids.clear();
    // Buffers of their own: the reply of the same line may still be in use.
    std::optional<std::string_view> timestamp, cwd;
    std::string_view session;
    // The noted positions are used just for a fast reading of a line whose structure was followed.
    // Otherwise the line is decoded again as a whole, in the way the caller chose.
    if (k.sure && reading == Reading::fast) {
        timestamp = valueAt(line, k.timestamp, buf_.toolTimestamp);
        session = valueAt(line, k.session, buf_.toolSession).value_or(std::string_view{});
        cwd = valueAt(line, k.cwd, buf_.toolCwd);
        for (const std::size_t at : k.toolIds) {
            std::string scratch;
            const auto id = stringAt(line, at + 1, scratch);
            if (!id) continue;
            // A view that starts right behind the opening quote in the line needed no decoding, so
            // it can be kept without a copy. Any other view points into scratch, which ends with
            // this pass of the loop.
            if (id->data() == line.data() + at + 1) {
                ids.push_back(*id);
            } else {
                buf_.ids.push_back(std::move(scratch));
                ids.push_back(buf_.ids.back());
            }
        }
    } else {
        // The results leave through the captured variables, and the returned 0 is ignored.
        // Stopping early leaves timestamp unset, and the test after this block then ends the call
        // with no records.
        withDocument(line, reading, [&](const auto& root) {
            if (!root.isObject()) return 0;
            auto text = root["timestamp"].text();
            if (!text) return 0;
            buf_.toolTimestamp = std::move(*text);
            timestamp = buf_.toolTimestamp;
            buf_.toolSession = root["sessionId"].text().value_or("");
            session = buf_.toolSession;
            if (auto folder = root["cwd"].text()) {
                buf_.toolCwd = std::move(*folder);
                cwd = buf_.toolCwd;
            }
            claudeToolIdsDocument(root, buf_);
            return 0;
        });
        for (const auto& id : buf_.ids)
            ids.push_back(id);
    }
    if (!timestamp) return;
    const auto date = timestampDate(*timestamp);
    if (!date) return;
    const std::string_view project = cwd ? AIUsageParser::projectView(*cwd) : std::string_view{};
    // Makes one record per id, all with the line's date, session and project. Two tools in one
    // reply, "t1" and "t2", give the keys "tool:t1" and "tool:t2".
    for (const auto id : ids) {
        AIUsageRecordView r;
        r.date = *date;
        r.session = session;
        r.key = {"tool:", id, {}, {}};
        r.kind = Kind::tool;
        r.project = project;
        out.push_back(r);
    }
}

std::optional<AIUsageRecordView> AIUsageLineReader::claudePrompt(std::string_view line, Reading reading) {
    const Needles& n = needles();
    // A user line that carries a tool's result is the agent's own traffic, and meta and side-chain
    // lines are not typed by the user either. All are turned away before anything is parsed.
    if (!n.user.in(line) || n.toolResult.in(line) || n.isMeta.in(line) || n.isSidechain.in(line))
        return std::nullopt;
    return withDocument(line, reading, [&](const auto& root) { return claudePromptDocument(root, buf_); });
}

std::optional<AIUsageRecordView> AIUsageLineReader::claudePromptOfTestedLine(std::string_view line) {
    const Needles& n = needles();
    // The caller must already have tested the patterns for a user line and a tool result; they are
    // not searched again. The document reader still checks the type and refuses "tool_result"
    // elements.
    if (n.isMeta.in(line) || n.isSidechain.in(line)) return std::nullopt;
    return claudePromptDocument(JsonScan::parse(line), buf_);
}

std::optional<AICodexContext> AIUsageLineReader::codexContext(std::string_view line, Reading reading) {
    const Needles& n = needles();
    // Either of the two line types can carry the context; the document reader then checks the
    // actual type member.
    if (!n.sessionMeta.in(line) && !n.turnContext.in(line)) return std::nullopt;
    return withDocument(line, reading, [&](const auto& root) { return codexContextDocument(root); });
}

std::optional<AIUsageRecordView> AIUsageLineReader::codexReply(std::string_view line,
                                                               std::string_view session, std::string_view key,
                                                               std::string_view model,
                                                               std::string_view project, Reading reading) {
    if (!needles().tokenCount.in(line)) return std::nullopt;
    return withDocument(line, reading, [&](const auto& root) {
        // The four texts are passed on unchanged and end up as views in the record, so the caller
        // must keep them alive while it uses the result.
        return codexReplyDocument(root, session, key, model, project);
    });
}

std::optional<AIUsageRecordView> AIUsageLineReader::codexPrompt(std::string_view line,
                                                                std::string_view session,
                                                                std::string_view key,
                                                                std::string_view project, Reading reading) {
    if (!needles().taskStarted.in(line)) return std::nullopt;
    return withDocument(line, reading, [&](const auto& root) {
        // Takes the reader's buffers as well, because the turn id comes from the line and needs
        // storage that outlasts the document.
        return codexPromptDocument(root, session, key, project, buf_);
    });
}

std::optional<AIUsageRecordView> AIUsageLineReader::codexTool(std::string_view line, std::string_view session,
                                                              std::string_view key, std::string_view project,
                                                              Reading reading) {
    if (!needles().responseItem.in(line)) return std::nullopt;
    return withDocument(line, reading, [&](const auto& root) {
        return codexToolDocument(root, session, key, project, buf_);
    });
}

// MARK: AIUsageParser

namespace {
std::optional<AIUsageEntry> owned(const std::optional<AIUsageRecordView>& view) {
    if (!view) return std::nullopt;
    // The copy is made while the reader that filled the view still exists. The functions below use
    // a local reader, so returning the view itself would leave it pointing at freed buffers.
    return view->entry();
}
} // namespace

std::optional<AIUsageEntry> AIUsageParser::claude(std::string_view line, Reading reading) {
    AIUsageLineReader reader;
    return owned(reader.claudeReply(line, reading));
}

std::optional<AIUsageEntry> AIUsageParser::claudeFastReading(std::string_view line) {
    if (!mightBeClaudeUsage(line)) return std::nullopt;
    AIUsageLineReader reader;
    // Has no fallback: none can also mean that the structure was not followed, where claude()
    // would go on to decode the whole line.
    return owned(reader.claudeReplyFast(line));
}

std::vector<AIUsageEntry> AIUsageParser::claudeTools(std::string_view line, Reading reading) {
    AIUsageLineReader reader;
    std::vector<AIUsageRecordView> views;
    reader.claudeTools(line, views, reading);
    std::vector<AIUsageEntry> out;
    out.reserve(views.size());
    // The entries are copied here, before the reader and its buffers go out of scope.
    for (const auto& v : views)
        out.push_back(v.entry());
    return out;
}

std::optional<AIUsageEntry> AIUsageParser::claudePrompt(std::string_view line, Reading reading) {
    AIUsageLineReader reader;
    return owned(reader.claudePrompt(line, reading));
}

bool AIUsageParser::mightBeClaudeUsage(std::string_view line) {
    // A byte test that can say yes to a line that gives no reply, for example one without a
    // timestamp.
    return needles().outputTokens.in(line) && needles().assistant.in(line);
}

std::optional<AICodexContext> AIUsageParser::codexContext(std::string_view line, Reading reading) {
    AIUsageLineReader reader;
    return reader.codexContext(line, reading);
}

std::optional<AIUsageEntry> AIUsageParser::codex(std::string_view line, std::string_view session,
                                                 std::string_view key, std::string_view model,
                                                 std::string_view project, Reading reading) {
    AIUsageLineReader reader;
    return owned(reader.codexReply(line, session, key, model, project, reading));
}

std::optional<AIUsageEntry> AIUsageParser::codexPrompt(std::string_view line, std::string_view session,
                                                       std::string_view key, std::string_view project,
                                                       Reading reading) {
    AIUsageLineReader reader;
    return owned(reader.codexPrompt(line, session, key, project, reading));
}

std::optional<AIUsageEntry> AIUsageParser::codexTool(std::string_view line, std::string_view session,
                                                     std::string_view key, std::string_view project,
                                                     Reading reading) {
    AIUsageLineReader reader;
    return owned(reader.codexTool(line, session, key, project, reading));
}

std::string_view AIUsageParser::projectView(std::string_view path) {
    if (path.empty()) return {};
    // Comes before the path is shortened, because the last folder of such a path would be no
    // useful project name.
    if (path.find("/Library/Application Support/Claude/") != std::string_view::npos) return "Claude app";
    const std::size_t worktree = path.find("/.claude/worktrees/");
    // Work in a worktree is counted for the project it belongs to:
    // /home/me/shop/.claude/worktrees/fix is cut to /home/me/shop, and the result is "shop".
    if (worktree != std::string_view::npos) path = path.substr(0, worktree);
    // The last component of a file path: trailing slashes make no empty one.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    // A path of nothing but slashes has been reduced to a single one by now. Without this test the
    // part behind that slash would give an empty name.
    if (path == "/") return path;
    const std::size_t slash = path.rfind('/');
    // A name without a slash is returned whole. The result is part of the path passed in, so it
    // lives no longer than that path.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string AIUsageParser::project(std::optional<std::string_view> path) {
    if (!path) return {};
    return std::string(projectView(*path));
}

std::string_view AIUsageParser::codexNeedle() {
    // The same pattern that codexReply tests, so a caller that searches with it finds the lines
    // codexReply would go on to read.
    return needles().tokenCount.bytes();
}

} // namespace QuorvelKit

std::size_t
std::hash<QuorvelKit::AIUsageEntry>::operator()(const QuorvelKit::AIUsageEntry& e) const noexcept {
    std::size_t h = 0;
    // Mixes each value with the state so far, so the order of the fields matters: the same text as
    // model or as session normally gives different hashes. A field added to AIUsageEntry's
    // comparison may be left out here at the cost of more collisions, but a field that is not
    // compared must not be added, or equal entries could hash differently.
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<double>{}(e.date.unixSeconds));
    mix(std::hash<std::string>{}(e.model));
    mix(std::hash<std::int64_t>{}(e.tokens));
    mix(std::hash<std::string>{}(e.session));
    mix(std::hash<std::string>{}(e.key));
    mix(std::hash<std::string_view>{}(QuorvelKit::AIUsageEntry::rawValue(e.kind)));
    mix(std::hash<std::string>{}(e.project));
    return h;
}
