/*
 * Builds the JSON of a streamed chat request and turns what the server sends back into small typed
 * results. Replies pass through object(), which refuses text that is nested too deeply or isn't a
 * JSON object, and error replies share failureFrom(), whether they arrive inside the stream or as
 * a whole body. Server messages go through boundedMessage() before they reach a description.
 * AskAnswer gathers the text pieces of an answer up to its limit.
 */
#include "QuorvelKit/Ask/AskReplies.h"

#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Base/Utf8Text.h"
#include "QuorvelKit/Base/AsciiText.h"

#include <algorithm>

namespace QuorvelKit {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxDepth = 64;

std::optional<Json> object(std::string_view text) {
    // The depth is measured on the raw text first, so deeply nested input is turned away before
    // the parser sees it.
    if (JsonReader::nestingDepth(text) > kMaxDepth) return std::nullopt;
    return JsonReader::parseObject(text);
}

// Length of the UTF-8 sequence that starts with `lead` (valid text only).
std::size_t sequenceLength(unsigned char lead) {
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 0x6, so 2 bytes; 0xE2 >> 4 is
    // 0xE, so 3. Anything else counts as 4, which is why callers cap the result at the bytes that
    // remain.
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    return 4;
}

// Whether the text of an error speaks of the prompt not fitting the model's
// context. Servers word it differently: "context_length_exceeded",
// "exceed_context_size_error", "the request exceeds the available context
// size", "input length exceeds the context length".
bool aboutContext(std::string_view code, std::string_view type, std::string_view message) {
    const std::string c = asciiLower(code), t = asciiLower(type), m = asciiLower(message);
    // In a code or type the word alone is enough. A message is free text, so it must also hold one
    // of the size words below: "unknown context id" does not count, "exceeds the context size"
    // does.
    if (c.find("context") != std::string::npos || t.find("context") != std::string::npos) return true;
    if (m.find("context") == std::string::npos) return false;
    for (std::string_view w : {"exceed", "too long", "too large", "larger than", "length", "maximum"})
        if (m.find(w) != std::string::npos) return true;
    return false;
}

AskReplies::Failure failureFrom(const Json& root) {
    AskReplies::Failure out;
    const Json* error = JsonReader::value(root, "error");
    std::string code, type, message;
    // Three shapes are read: an error object with message, type and code, a bare error string, and
    // a message at the top level. The kind is judged on the full message, not on the shortened
    // description.
    if (error && error->is_object()) {
        message = JsonReader::text(*error, "message").value_or("");
        type = JsonReader::text(*error, "type").value_or("");
        if (auto c = JsonReader::text(*error, "code")) code = *c;
    } else if (error && error->is_string()) {
        message = error->get<std::string>();
    } else {
        message = JsonReader::text(root, "message").value_or("");
    }
    out.description = AskReplies::boundedMessage(message);
    out.kind = aboutContext(code, type, message) ? AskFailure::contextTooLong : AskFailure::other;
    return out;
}

} // namespace

std::string AskReplies::chatBody(std::string_view model, std::string_view instructions, std::string_view text,
                                 std::string_view responseFormat) {
    // The ordered JSON type writes keys in the order they are added here; the plain one would sort
    // them.
    nlohmann::ordered_json body;
    body["model"] = std::string(model);
    body["messages"] = nlohmann::ordered_json::array(
        {nlohmann::ordered_json{{"role", "system"}, {"content", std::string(instructions)}},
         nlohmann::ordered_json{{"role", "user"}, {"content", std::string(text)}}});
    body["stream"] = true;
    if (!responseFormat.empty()) {
        // With exceptions turned off, a parse failure yields a discarded value, which is not an
        // object, so bad text simply leaves the field out.
        auto format = nlohmann::ordered_json::parse(responseFormat, nullptr, false);
        if (format.is_object()) body["response_format"] = std::move(format);
    }
    // The default error handler of dump() throws on invalid UTF-8; `replace` writes the
    // replacement character instead.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

AskReplies::Chunk AskReplies::chunk(std::string_view data) {
    Chunk out;
    std::string_view trimmed = data;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\n'))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\n'))
        trimmed.remove_suffix(1);
    // The end marker is not JSON, so it has to be recognized before parsing or it would be
    // reported as a failure.
    if (trimmed == "[DONE]") {
        out.kind = Chunk::Kind::done;
        return out;
    }
    const auto root = object(trimmed);
    if (!root) {
        out.kind = Chunk::Kind::failed;
        out.description = "the model server sent something that isn't an answer.";
        return out;
    }
    // Errors are looked for before choices, so a chunk that carries both counts as failed.
    if (JsonReader::has(*root, "error")) {
        const Failure f = failureFrom(*root);
        out.kind = Chunk::Kind::failed;
        out.failure = f.kind;
        out.description = f.description.empty() ? "the model server reported an error." : f.description;
        return out;
    }
    const Json* choices = JsonReader::objects(*root, "choices");
    if (!choices || choices->empty()) return out; // usage or keep-alive chunks
    const Json& first = (*choices)[0];
    // A filtered answer fails even if this chunk also carries text; its description stays empty
    // and `failure` alone tells the reason.
    if (JsonReader::text(first, "finish_reason") == std::optional<std::string>("content_filter")) {
        out.kind = Chunk::Kind::failed;
        out.failure = AskFailure::refused;
        return out;
    }
    std::optional<std::string> piece;
    // A delta object takes precedence: `message` is read only when there is no delta, not when the
    // delta lacks content. A chunk whose delta holds just a role leaves the kind at `nothing`.
    if (const Json* delta = JsonReader::object(first, "delta"))
        piece = JsonReader::text(*delta, "content");
    else if (const Json* message = JsonReader::object(first, "message"))
        piece = JsonReader::text(*message, "content");
    if (piece && !piece->empty()) {
        out.kind = Chunk::Kind::text;
        out.text = std::move(*piece);
    }
    return out;
}

AskReplies::Failure AskReplies::serverError(int status, std::string_view body) {
    Failure out;
    if (const auto root = object(body)) out = failureFrom(*root);
    if (out.description.empty()) {
        // Without a usable message, the start of the raw body is quoted, unless it begins with "<"
        // as an HTML page does. Status 503 with the body "busy" gives "the model server answered
        // 503: busy", and 502 with a page gives "the model server answered 502."
        const std::string plain = boundedMessage(body, 200);
        out.description = "the model server answered " + std::to_string(status) +
                          (plain.empty() || plain.front() == '<' ? std::string(".") : ": " + plain);
        if (out.kind == AskFailure::other && aboutContext("", "", plain))
            out.kind = AskFailure::contextTooLong;
    }
    return out;
}

std::optional<std::vector<std::string>> AskReplies::models(std::string_view body) {
    const auto root = object(body);
    if (!root) return std::nullopt;
    const Json* data = JsonReader::value(*root, "data");
    if (!data || !data->is_array()) data = JsonReader::value(*root, "models");
    if (!data || !data->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const Json& entry : *data) {
        // Only kept ids count towards the cap; skipped entries do not use it up.
        if (out.size() >= 256) break;
        if (!entry.is_object()) continue;
        auto id = JsonReader::text(entry, "id");
        // The other keys are tried only when the one before gave no text. An id that is present
        // but empty is not replaced by "model"; the entry is skipped.
        if (!id) id = JsonReader::text(entry, "model");
        if (!id) id = JsonReader::text(entry, "name");
        if (!id || id->empty() || id->size() > 256 || !Utf8Text::isValid(*id)) continue;
        if (std::any_of(id->begin(), id->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            continue;
        out.push_back(std::move(*id));
    }
    return out;
}

std::optional<std::string> AskReplies::chooseModel(const std::vector<std::string>& listed,
                                                   std::string_view wanted) {
    if (wanted.empty()) {
        if (listed.empty()) return std::nullopt;
        return listed.front();
    }
    // The match is exact, byte for byte, so a different letter case counts as not listed.
    if (std::find(listed.begin(), listed.end(), wanted) != listed.end()) return std::string(wanted);
    return std::nullopt;
}

std::string AskReplies::boundedMessage(std::string_view text, std::size_t limit) {
    // Look at no more than a generous prefix: the rest would be cut anyway.
    const std::string valid = Utf8Text::lossy(text.substr(0, limit * 4 + 16));
    std::string out;
    std::size_t characters = 0;
    bool space = false;
    for (std::size_t i = 0; i < valid.size();) {
        const unsigned char c = static_cast<unsigned char>(valid[i]);
        const std::size_t len = std::min(sequenceLength(c), valid.size() - i);
        // Besides ASCII controls this catches U+0080 to U+009F, which UTF-8 writes as 0xC2 and a
        // second byte below 0xA0. The length check comes first so that valid[i + 1] exists.
        const bool control = c < 0x20 || c == 0x7f ||
                             (len == 2 && c == 0xC2 && static_cast<unsigned char>(valid[i + 1]) < 0xA0);
        if (control || c == ' ') {
            // A space is only noted here and written before the next visible character. Leading
            // space is never noted, and trailing space is never written.
            space = !out.empty();
            i += len;
            continue;
        }
        // The pending space counts as well: with a limit of 5, "abcd e" becomes "abcd…", since the
        // space and the "e" would make 6. The "…" itself comes on top of the limit.
        if (characters + (space ? 1 : 0) >= limit) {
            out += "…";
            return out;
        }
        if (space) {
            out += ' ';
            ++characters;
            space = false;
        }
        out.append(valid, i, len);
        ++characters;
        i += len;
    }
    return out;
}

bool AskAnswer::append(std::string_view utf8) {
    if (full_) return false;
    // Each piece is checked on its own, so a character has to arrive whole within one piece.
    const std::string valid = Utf8Text::isValid(utf8) ? std::string(utf8) : Utf8Text::lossy(utf8);
    std::size_t i = 0;
    while (i < valid.size()) {
        // The answer becomes full only when a character beyond the limit arrives. With a limit of
        // 3, "abc" returns true and a following "d" makes the text "abc…" and returns false;
        // characters_ stays 3, leaving out the mark.
        if (characters_ >= limit_) {
            text_ += "…";
            full_ = true;
            return false;
        }
        const std::size_t len =
            std::min(sequenceLength(static_cast<unsigned char>(valid[i])), valid.size() - i);
        text_.append(valid, i, len);
        ++characters_;
        i += len;
    }
    return true;
}

} // namespace QuorvelKit
