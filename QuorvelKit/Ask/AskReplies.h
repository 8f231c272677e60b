#pragma once
// What goes to and comes back from an OpenAI-compatible chat server: the
// body of a streamed chat request, the chunks of its answer, the list of
// models, error bodies, and the bounds that keep outside text small and
// plain (an answer of at most 64 Ki characters, a server message of at
// most 300, control characters removed).
#include "QuorvelKit/Ask/AskAction.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct AskReplies {
    // {"model":…,"messages":[{"role":"system",…},{"role":"user",…}],"stream":true}
    // with no sampling, temperature or length settings: the server's own
    // defaults apply. Invalid UTF-8 in the input is replaced, never sent.
    // `responseFormat`, when not empty, is a JSON object sent as the
    // request's response format (a JSON schema the reply must follow);
    // text that is not a JSON object is left out.
    static std::string chatBody(std::string_view model, std::string_view instructions, std::string_view text,
                                std::string_view responseFormat = {});

    struct Chunk {
        enum class Kind { text, done, failed, nothing };
        Kind kind = Kind::nothing;
        std::string text; // the new piece of the answer
        AskFailure failure = AskFailure::other;
        std::string description; // for `failed`: bounded plain text
    };
    // One event's data: "[DONE]", a chunk with choices[0].delta.content
    // (or a whole choices[0].message.content), a finish reason of
    // "content_filter", or an error object.
    static Chunk chunk(std::string_view data);

    // The failure a non-success reply stands for.
    struct Failure {
        AskFailure kind = AskFailure::other;
        std::string description;
    };
    static Failure serverError(int status, std::string_view body);

    // The model ids of a models list ({"data":[{"id":…}]}); none when the
    // body is not one. At most 256 ids of at most 256 bytes are kept.
    static std::optional<std::vector<std::string>> models(std::string_view body);
    // The wanted model when it is listed, the first listed when none is
    // wanted, else none.
    static std::optional<std::string> chooseModel(const std::vector<std::string>& listed,
                                                  std::string_view wanted);

    // Outside text made safe to show: valid UTF-8, control characters as
    // spaces, runs of white space as one, trimmed, at most `limit`
    // characters (then "…").
    static std::string boundedMessage(std::string_view text, std::size_t limit = 300);
};

// An answer growing chunk by chunk, capped at kMaxCharacters characters;
// the first piece that does not fit is cut at a character boundary and
// "…" marks the cut. Everything after that is refused.
class AskAnswer {
public:
    static constexpr std::size_t kMaxCharacters = 65536;
    explicit AskAnswer(std::size_t limit = kMaxCharacters) : limit_(limit) {}
    // False once the answer is full (the piece may have been cut).
    bool append(std::string_view utf8);
    const std::string& text() const { return text_; }
    bool full() const { return full_; }
    std::size_t characters() const { return characters_; }

private:
    std::size_t limit_;
    std::string text_;
    std::size_t characters_ = 0;
    bool full_ = false;
};

} // namespace QuorvelKit
