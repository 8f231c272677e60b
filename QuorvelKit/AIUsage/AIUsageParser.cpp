#include "QuorvelKit/AIUsage/AIUsageParser.h"

#include "QuorvelKit/Base/ByteSearch.h"
#include "QuorvelKit/Base/InternetDate.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Base/JsonScan.h"
#include "QuorvelKit/Base/Utf8Text.h"

#include <cstring>

namespace QuorvelKit {

namespace {

constexpr std::size_t npos = std::string_view::npos;
using Kind = AIUsageEntry::Kind;
using Buffers = AIUsageLineReader::Buffers;

struct Needles {
    // Line tests.
    Needle outputTokens{"\"output_tokens\""};
    Needle assistant{"\"type\":\"assistant\""};
    Needle toolUseType{"\"type\":\"tool_use\""};
    Needle toolUse{"\"type\":\"tool_use\",\"id\":\""};
    Needle user{"\"type\":\"user\""};
    Needle toolResult{"\"tool_use_id\""};
    Needle isMeta{"\"isMeta\":true"};
    Needle isSidechain{"\"isSidechain\":true"};
    Needle tokenCount{"\"token_count\""};
    Needle sessionMeta{"\"type\":\"session_meta\""};
    Needle turnContext{"\"type\":\"turn_context\""};
    Needle taskStarted{"\"type\":\"task_started\""};
    Needle responseItem{"\"type\":\"response_item\""};
    // Values: each ends where its value begins.
    Needle model{"\"model\":\""};
    Needle timestamp{"\"timestamp\":\""};
    Needle usage{"\"usage\":"};
    Needle messageId{"\"id\":\"msg"};
    Needle requestId{"\"requestId\":\""};
    Needle session{"\"sessionId\":\""};
    Needle cwd{"\"cwd\":\""};
    Needle typeKey{"\"type\":\""};
};

const Needles& needles() {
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
    while (i < n) {
        const void* p = std::memchr(line.data() + i, '"', n - i);
        const std::size_t quote = p ? static_cast<std::size_t>(static_cast<const char*>(p) - line.data()) : n;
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
        if (Utf8Text::isValid(bytes)) return bytes;
        scratch = Utf8Text::lossy(bytes);
        return std::string_view(scratch);
    }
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

// The object right after the usage needle, cut by counting braces (a quote
// met deeper than three levels abandons the reading), then validated.
JsonScan::Value usageObject(std::string_view line, std::size_t at) {
    if (at == Needle::npos) return {};
    const std::size_t start = at + needles().usage.size();
    if (start >= line.size() || line[start] != '{') return {};
    int depth = 0;
    for (std::size_t i = start; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) {
                const JsonScan::Value v = JsonScan::parse(line.substr(start, i - start + 1));
                return v.isObject() ? v : JsonScan::Value{};
            }
        } else if (c == '"' && depth > 3) {
            return {};
        }
    }
    return {};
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
    JsonScan::IntegerRead reads[4];
    usage.forEachMember([&](std::string_view name, const JsonScan::Value& v) {
        for (int k = 0; k < 4; ++k)
            if (name == claudeTokenFields[k]) reads[k] = v.integer();
    });
    std::int64_t sum = 0;
    for (const auto& r : reads) {
        const auto value = tokenValue(r);
        if (!value || __builtin_add_overflow(sum, *value, &sum)) return std::nullopt;
    }
    return sum;
}

// MARK: Documents: the same rules over a validated scan or a decoded tree

struct Dom {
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
    std::optional<std::string_view> textView(std::string&) const {
        if (!isString()) return std::nullopt;
        return std::string_view(j->get_ref<const std::string&>());
    }
    JsonScan::IntegerRead integer() const {
        JsonScan::IntegerRead r;
        if (!j || !j->is_number()) return r;
        if (const auto v = JsonReader::integerValue(*j, JsonReader::numbersOnly)) {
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
    if (!model || (!model->empty() && (*model)[0] == '<')) return std::nullopt;
    auto timestamp = root["timestamp"].text();
    if (!timestamp) return std::nullopt;
    const auto date = timestampDate(*timestamp);
    if (!date) return std::nullopt;
    const auto tokens = claudeTokens(usage);
    if (!tokens) return std::nullopt;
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
    bool allObjects = true;
    content.forEachElement([&](const J& item) { allObjects = allObjects && item.isObject(); });
    if (!allObjects) return;
    content.forEachElement([&](const J& item) {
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
        const auto at = [&](std::size_t k) {
            return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
        };
        if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) {
            i += 2;
            continue;
        }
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
    if (origin.isObject()) {
        const auto kind = origin["kind"].text();
        if (kind && *kind != "human") return std::nullopt;
    }
    const J content = message["content"];
    std::string scratch;
    std::optional<std::string_view> text;
    if (content.isString()) {
        text = textView(content, scratch);
    } else if (content.isArray()) {
        bool allObjects = true;
        content.forEachElement([&](const J& item) { allObjects = allObjects && item.isObject(); });
        if (!allObjects) return std::nullopt;
        bool toolResult = false;
        bool seenText = false;
        content.forEachElement([&](const J& item) {
            if (!item.isObject()) return;
            const J type = item["type"];
            if (textIs(type, "tool_result")) toolResult = true;
            if (!seenText && textIs(type, "text")) {
                seenText = true;
                text = textView(item["text"], scratch);
            }
        });
        if (toolResult) return std::nullopt;
    }
    if (!text || !countsAsPrompt(*text)) return std::nullopt;

    b.timestamp = std::move(*timestamp);
    b.session = root["sessionId"].text().value_or("");
    AIUsageRecordView r;
    r.date = *date;
    r.session = b.session;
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
    if (tokens < 1) {
        const auto input = intValue(last["input_tokens"]);
        const auto output = intValue(last["output_tokens"]);
        if (!input || !output || __builtin_add_overflow(*input, *output, &tokens)) return std::nullopt;
    }
    if (tokens < 1) return std::nullopt;
    AIUsageRecordView r;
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
    if (!type || !type->ends_with("_call")) return std::nullopt;
    const auto timestamp = textView(root["timestamp"], scratch);
    if (!timestamp) return std::nullopt;
    const auto date = timestampDate(*timestamp);
    if (!date) return std::nullopt;
    const J callId = payload["call_id"];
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
    if (reading == AIUsageReading::fast) return fn(JsonScan::parse(line));
    const auto json = JsonReader::parse(line);
    return fn(Dom{json ? &*json : nullptr});
}

} // namespace

// MARK: AIUsageEntry

std::string_view AIUsageEntry::rawValue(Kind kind) {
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
    std::string k;
    for (const auto part : key)
        k += part;
    return k;
}

AIUsageEntry AIUsageRecordView::entry() const {
    return AIUsageEntry{date, std::string(model),  tokens, std::string(session), keyText(),
                        kind, std::string(project)};
}

// MARK: AIUsageLineReader

// The first occurrence of each value needle of a Claude Code line, found in
// one pass: every one of those needles holds a quote directly followed by a
// colon at a fixed place, so looking at each such pair of the line finds
// every occurrence, in order.
void AIUsageLineReader::scanClaudeKeys(std::string_view line) {
    ClaudeKeys& k = keys_;
    std::vector<std::size_t> toolUse = std::move(k.toolUse);
    k = ClaudeKeys{};
    k.toolUse = std::move(toolUse);
    k.toolUse.clear();
    pairs_.clear();
    findPairs(line, '"', ':', pairs_);
    const Needles& n = needles();
    auto at = [&](std::size_t start, const Needle& needle) {
        const std::string_view b = needle.bytes();
        return start + b.size() <= line.size() && std::memcmp(line.data() + start, b.data(), b.size()) == 0;
    };
    std::size_t toolEnd = 0;
    for (const std::uint32_t q : pairs_) {
        if (q == 0) continue;
        switch (line[q - 1]) {
        case 'l':
            if (k.model == npos && q >= 6 && at(q - 6, n.model)) k.model = q - 6;
            break;
        case 'p':
            if (k.timestamp == npos && q >= 10 && at(q - 10, n.timestamp)) k.timestamp = q - 10;
            break;
        case 'e':
            if (k.usage == npos && q >= 6 && at(q - 6, n.usage)) {
                k.usage = q - 6;
            } else if (q >= 5 && line[q - 5] == '"' && at(q - 5, n.typeKey)) {
                const std::size_t start = q - 5;
                if (!k.assistant && at(start, n.assistant)) {
                    k.assistant = true;
                } else if (at(start, n.toolUseType)) {
                    k.toolUseType = true;
                    if (start >= toolEnd && at(start, n.toolUse)) {
                        k.toolUse.push_back(start);
                        toolEnd = start + n.toolUse.size();
                    }
                }
            }
            break;
        case 'd':
            if (k.messageId == npos && q >= 3 && at(q - 3, n.messageId))
                k.messageId = q - 3;
            else if (k.requestId == npos && q >= 10 && at(q - 10, n.requestId))
                k.requestId = q - 10;
            else if (k.session == npos && q >= 10 && at(q - 10, n.session))
                k.session = q - 10;
            else if (k.cwd == npos && q >= 4 && at(q - 4, n.cwd))
                k.cwd = q - 4;
            break;
        default:
            break;
        }
    }
}

namespace {
std::optional<std::string_view> valueAt(std::string_view line, std::size_t needleAt, const Needle& needle,
                                        std::string& scratch) {
    if (needleAt == std::string_view::npos) return std::nullopt;
    return stringAt(line, needleAt + needle.size(), scratch);
}
} // namespace

std::optional<AIUsageRecordView> AIUsageLineReader::claudeReplyOfScannedLine(std::string_view line) {
    const Needles& n = needles();
    const ClaudeKeys& k = keys_;
    const auto model = valueAt(line, k.model, n.model, buf_.model);
    if (!model || (!model->empty() && (*model)[0] == '<')) return std::nullopt;
    const auto timestamp = valueAt(line, k.timestamp, n.timestamp, buf_.timestamp);
    if (!timestamp) return std::nullopt;
    const auto date = timestampDate(*timestamp);
    if (!date) return std::nullopt;
    const JsonScan::Value usage = usageObject(line, k.usage);
    if (!usage.isObject()) return std::nullopt;
    const auto tokens = claudeTokensFast(usage);
    if (!tokens) return std::nullopt;

    // The needle ends with "msg", the id's first three letters: only ids
    // that begin with them are found this way.
    std::string_view messageId;
    if (k.messageId != npos) {
        const std::size_t start = k.messageId + n.messageId.size();
        if (const auto rest = stringAt(line, start, buf_.messageId)) {
            if (rest->data() == line.data() + start) {
                messageId = line.substr(start - 3, rest->size() + 3);
            } else {
                buf_.messageId.insert(0, "msg");
                messageId = buf_.messageId;
            }
        }
    }
    const std::string_view requestId =
        valueAt(line, k.requestId, n.requestId, buf_.requestId).value_or(std::string_view{});
    const std::string_view session =
        valueAt(line, k.session, n.session, buf_.session).value_or(std::string_view{});
    const auto cwd = valueAt(line, k.cwd, n.cwd, buf_.cwd);

    AIUsageRecordView r;
    r.date = *date;
    r.model = *model;
    r.tokens = *tokens;
    r.session = session;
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
    if (!n.outputTokens.inFromEnd(line) || !n.assistant.inFromEnd(line)) return std::nullopt;
    if (reading == Reading::fast) {
        if (auto r = claudeReplyFast(line)) return r;
    }
    const auto json = JsonReader::parse(line);
    if (!json) return std::nullopt;
    return claudeReplyDocument(Dom{&*json}, buf_);
}

std::optional<AIUsageRecordView> AIUsageLineReader::claudeAssistantReply(std::string_view line) {
    scanClaudeKeys(line);
    if (auto r = claudeReplyOfScannedLine(line)) return r;
    // The whole line, decoded by the validating reader (the same rules as a
    // decoder that builds a tree, without the tree).
    return claudeReplyDocument(JsonScan::parse(line), buf_);
}

void AIUsageLineReader::claudeTools(std::string_view line, std::vector<AIUsageRecordView>& out,
                                    Reading reading) {
    out.clear();
    const Needles& n = needles();
    if (!n.toolUseType.in(line) || !n.assistant.inFromEnd(line)) return;
    scanClaudeKeys(line);
    claudeToolsOfScannedLine(line, out, reading);
}

bool AIUsageLineReader::scannedLineHasToolUse() const {
    return keys_.toolUseType;
}

void AIUsageLineReader::claudeToolsOfScannedLine(std::string_view line, std::vector<AIUsageRecordView>& out,
                                                 Reading reading) {
    out.clear();
    const Needles& n = needles();
    const ClaudeKeys& k = keys_;
    // Buffers of their own: the reply of the same line may still be in use.
    const auto timestamp = valueAt(line, k.timestamp, n.timestamp, buf_.toolTimestamp);
    if (!timestamp) return;
    const auto date = timestampDate(*timestamp);
    if (!date) return;
    const std::string_view session =
        valueAt(line, k.session, n.session, buf_.toolSession).value_or(std::string_view{});
    const auto cwd = valueAt(line, k.cwd, n.cwd, buf_.toolCwd);
    const std::string_view project = cwd ? AIUsageParser::projectView(*cwd) : std::string_view{};

    buf_.ids.clear();
    std::vector<std::string_view>& ids = idViews_;
    ids.clear();
    for (const std::size_t at : k.toolUse) {
        const std::size_t from = at + n.toolUse.size();
        std::string scratch;
        const auto id = stringAt(line, from, scratch);
        if (!id) continue;
        if (id->data() == line.data() + from) {
            ids.push_back(*id);
        } else {
            buf_.ids.push_back(std::move(scratch));
            ids.push_back(buf_.ids.back());
        }
    }
    if (ids.empty()) {
        withDocument(line, reading, [&](const auto& root) {
            claudeToolIdsDocument(root, buf_);
            return 0;
        });
        for (const auto& id : buf_.ids)
            ids.push_back(id);
    }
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
    if (!n.user.in(line) || n.toolResult.in(line) || n.isMeta.in(line) || n.isSidechain.in(line))
        return std::nullopt;
    return withDocument(line, reading, [&](const auto& root) { return claudePromptDocument(root, buf_); });
}

std::optional<AIUsageRecordView> AIUsageLineReader::claudePromptOfTestedLine(std::string_view line) {
    const Needles& n = needles();
    if (n.isMeta.in(line) || n.isSidechain.in(line)) return std::nullopt;
    return claudePromptDocument(JsonScan::parse(line), buf_);
}

std::optional<AICodexContext> AIUsageLineReader::codexContext(std::string_view line, Reading reading) {
    const Needles& n = needles();
    if (!n.sessionMeta.in(line) && !n.turnContext.in(line)) return std::nullopt;
    return withDocument(line, reading, [&](const auto& root) { return codexContextDocument(root); });
}

std::optional<AIUsageRecordView> AIUsageLineReader::codexReply(std::string_view line,
                                                               std::string_view session, std::string_view key,
                                                               std::string_view model,
                                                               std::string_view project, Reading reading) {
    if (!needles().tokenCount.in(line)) return std::nullopt;
    return withDocument(line, reading, [&](const auto& root) {
        return codexReplyDocument(root, session, key, model, project);
    });
}

std::optional<AIUsageRecordView> AIUsageLineReader::codexPrompt(std::string_view line,
                                                                std::string_view session,
                                                                std::string_view key,
                                                                std::string_view project, Reading reading) {
    if (!needles().taskStarted.in(line)) return std::nullopt;
    return withDocument(line, reading, [&](const auto& root) {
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
    return owned(reader.claudeReplyFast(line));
}

std::vector<AIUsageEntry> AIUsageParser::claudeTools(std::string_view line, Reading reading) {
    AIUsageLineReader reader;
    std::vector<AIUsageRecordView> views;
    reader.claudeTools(line, views, reading);
    std::vector<AIUsageEntry> out;
    out.reserve(views.size());
    for (const auto& v : views)
        out.push_back(v.entry());
    return out;
}

std::optional<AIUsageEntry> AIUsageParser::claudePrompt(std::string_view line, Reading reading) {
    AIUsageLineReader reader;
    return owned(reader.claudePrompt(line, reading));
}

bool AIUsageParser::mightBeClaudeUsage(std::string_view line) {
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
    if (path.find("/Library/Application Support/Claude/") != std::string_view::npos) return "Claude app";
    const std::size_t worktree = path.find("/.claude/worktrees/");
    if (worktree != std::string_view::npos) path = path.substr(0, worktree);
    // The last component of a file path: trailing slashes make no empty one.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/") return path;
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string AIUsageParser::project(std::optional<std::string_view> path) {
    if (!path) return {};
    return std::string(projectView(*path));
}

std::string_view AIUsageParser::codexNeedle() {
    return needles().tokenCount.bytes();
}

} // namespace QuorvelKit

std::size_t
std::hash<QuorvelKit::AIUsageEntry>::operator()(const QuorvelKit::AIUsageEntry& e) const noexcept {
    std::size_t h = 0;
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
