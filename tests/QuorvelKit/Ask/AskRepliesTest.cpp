/*
 * Covers both directions of talking to a chat model server and the text shown for the outcome.
 * Requests are compared as exact JSON, while replies are tried as stream chunks, error bodies and
 * model lists, including malformed ones that must give a plain result instead of throwing. The
 * later tests cover the parts around this: shortening messages, choosing a model, collecting an
 * answer up to a limit and the fixed texts of the actions.
 */
#include "QuorvelKit/Ask/AskAction.h"
#include "QuorvelKit/Ask/AskReplies.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Kind = AskReplies::Chunk::Kind;

// The user's text must arrive unchanged, with its leading blanks, quotes and line break, so the
// body is compared character by character.
TEST(AskReplies, ChatBodyCarriesInstructionsAndTextOnly) {
    EXPECT_EQ(
        AskReplies::chatBody("qwen", AskTexts::instructions(AskAction::summarize), "  a \"b\"\n"),
        R"({"model":"qwen","messages":[{"role":"system","content":"Summarize the user's text in at most )"
        R"(five short bullet points. Use the language of the original. Reply with the bullets only."},)"
        R"({"role":"user","content":"  a \"b\"\n"}],"stream":true})");
    // Bytes that are not UTF-8 are replaced rather than sent or thrown on.
    EXPECT_NE(AskReplies::chatBody("m", "i", "\xff").find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(AskReplies, ChatBodyCarriesAResponseFormatOnlyWhenItIsAnObject) {
    EXPECT_EQ(AskReplies::chatBody("m", "i", "t", R"({"type":"json_object"})"),
              R"({"model":"m","messages":[{"role":"system","content":"i"},{"role":"user","content":"t"}],)"
              R"("stream":true,"response_format":{"type":"json_object"}})");
    // A bad format is left out and the request is still built. Valid JSON is not enough: the list
    // and the plain string are dropped like the broken text.
    for (const char* bad : {"", "[1]", "\"type\"", "{broken"})
        EXPECT_EQ(AskReplies::chatBody("m", "i", "t", bad).find("response_format"), std::string::npos) << bad;
}

TEST(AskReplies, ReadsChunks) {
    // The defaults let a case name only what differs: no text, and a failure of the kind other.
    struct Case {
        const char* data;
        Kind kind;
        const char* text = "";
        AskFailure failure = AskFailure::other;
    };
    const Case cases[] = {
        {"[DONE]", Kind::done},
        {R"({"choices":[{"delta":{"content":"Hel"}}]})", Kind::text, "Hel"},
        {R"({"choices":[{"delta":{"role":"assistant"}}]})", Kind::nothing},
        {R"({"choices":[{"delta":{},"finish_reason":"stop"}]})", Kind::nothing},
        {R"({"choices":[{"message":{"content":"whole"}}]})", Kind::text, "whole"},
        {R"({"choices":[],"usage":{"total_tokens":3}})", Kind::nothing},
        {R"({"choices":[{"delta":{"content":5}}]})", Kind::nothing},
        {R"({"choices":[{"delta":{},"finish_reason":"content_filter"}]})", Kind::failed, "",
         AskFailure::refused},
        {R"({"error":{"message":"the request exceeds the available context size","type":"exceed_context_size_error"}})",
         Kind::failed, "", AskFailure::contextTooLong},
        {R"({"error":{"message":"model crashed"}})", Kind::failed, "", AskFailure::other},
        {"not json", Kind::failed},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
         "]]]]"
         "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
         Kind::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto chunk = AskReplies::chunk(c.data);
        EXPECT_EQ(chunk.kind, c.kind);
        EXPECT_EQ(chunk.text, c.text);
        // The failure kind is compared only for failed chunks, as it has no meaning for the
        // others.
        if (c.kind == Kind::failed) {
            EXPECT_EQ(chunk.failure, c.failure);
        }
    }
}

// The kind is judged by the content of the body and not by the status alone: both context errors
// come with 400, once with a code and once with only a plain string as the error. A body of HTML
// is not quoted; the text then gives just the status.
TEST(AskReplies, ServerErrorsAreClassifiedAndBounded) {
    const struct {
        int status;
        std::string body;
        AskFailure kind;
        std::string description;
    } cases[] = {
        {400,
         R"({"error":{"code":"context_length_exceeded","message":"This model's maximum context length is 4096 tokens"}})",
         AskFailure::contextTooLong, "This model's maximum context length is 4096 tokens"},
        {400, R"({"error":"input length exceeds the context length"})", AskFailure::contextTooLong,
         "input length exceeds the context length"},
        {404, R"({"error":{"message":"model \"x\" not found,\n try pulling it first"}})", AskFailure::other,
         "model \"x\" not found, try pulling it first"},
        {500, "<html><b>oops</b></html>", AskFailure::other, "the model server answered 500."},
        {503, "Loading model", AskFailure::other, "the model server answered 503: Loading model"},
        {500, "", AskFailure::other, "the model server answered 500."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto f = AskReplies::serverError(c.status, c.body);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.description, c.description);
    }
    const auto huge =
        AskReplies::serverError(500, R"({"error":{"message":")" + std::string(100000, 'x') + "\"}}");
    // A server can send any amount of text, so 100000 characters are cut to 300 and an ellipsis
    // marks the cut.
    EXPECT_EQ(huge.description, std::string(300, 'x') + "…");
}

TEST(AskReplies, BoundedMessageIsPlainShortText) {
    // Tabs and line ends become single spaces, the ends are trimmed and control characters are
    // dropped. Of the colour sequence only the escape character goes, so the harmless "[31m" stays
    // as text.
    EXPECT_EQ(AskReplies::boundedMessage("  a\tb\r\n\x1b[31mc\x7f  "), "a b [31mc");
    EXPECT_EQ(AskReplies::boundedMessage("\xff ok"), "\xEF\xBF\xBD ok");
    // The limit counts characters, not bytes: each é takes two bytes, so three of them are six
    // bytes and none is split. The ellipsis comes on top of the limit.
    EXPECT_EQ(AskReplies::boundedMessage("ééééé", 3), "ééé…");
    EXPECT_EQ(AskReplies::boundedMessage("abc", 3), "abc");
}

TEST(AskReplies, ModelsListAndChoice) {
    const auto listed = AskReplies::models(
        R"({"object":"list","data":[{"id":"llama-3"},{"id":""},{"id":7},{"object":"model"},{"id":"qwen"}]})");
    ASSERT_TRUE(listed);
    // Entries with an empty id, a numeric id or no id are skipped without spoiling the rest of the
    // list.
    EXPECT_EQ(*listed, (std::vector<std::string>{"llama-3", "qwen"}));
    // A second layout is accepted too, with the list under "models" and the entries identified by
    // "name".
    EXPECT_EQ(AskReplies::models(R"({"models":[{"name":"a"}]})"), (std::vector<std::string>{"a"}));
    // An empty list is a valid answer and differs from no result, which is what a reply of the
    // wrong shape gives.
    EXPECT_EQ(AskReplies::models(R"({"data":[]})"), std::vector<std::string>{});
    EXPECT_FALSE(AskReplies::models(R"({"data":{}})"));
    EXPECT_FALSE(AskReplies::models("<html>"));

    // An empty wish takes the first model listed. A named model that isn't listed gives nothing,
    // so another model is never put in its place silently.
    EXPECT_EQ(AskReplies::chooseModel(*listed, ""), "llama-3");
    EXPECT_EQ(AskReplies::chooseModel(*listed, "qwen"), "qwen");
    EXPECT_FALSE(AskReplies::chooseModel(*listed, "mistral"));
    EXPECT_FALSE(AskReplies::chooseModel({}, ""));
}

TEST(AskAnswer, StopsAtItsLimitOnACharacterBoundary) {
    AskAnswer answer(5);
    EXPECT_TRUE(answer.append("ab"));
    // "ab" leaves room for three more characters, so "cdé" is kept, "€f" is dropped and an
    // ellipsis is added. The false result tells the caller to stop.
    EXPECT_FALSE(answer.append("cdé€f"));
    EXPECT_EQ(answer.text(), "abcdé…");
    EXPECT_TRUE(answer.full());
    // Once full, the answer ignores further text, so the ellipsis stays at the end and isn't
    // repeated.
    EXPECT_FALSE(answer.append("more"));
    EXPECT_EQ(answer.text(), "abcdé…");

    // Reaching the limit exactly doesn't count as full, because nothing has been cut off.
    AskAnswer exact(3);
    EXPECT_TRUE(exact.append("abc"));
    EXPECT_FALSE(exact.full());
    EXPECT_EQ(AskAnswer::kMaxCharacters, 65536u);
}

TEST(AskTexts, ActionsByRawValue) {
    // Each action must survive the trip to its raw text and back, so two actions can't share one
    // raw value.
    for (AskAction a : kAskActions)
        EXPECT_EQ(AskTexts::action(AskTexts::raw(a)), a);
    // Text that is no raw value gives no action instead of falling back to a default.
    EXPECT_FALSE(AskTexts::action("Ask"));
    EXPECT_FALSE(AskTexts::action(""));
    EXPECT_EQ(
        AskTexts::instructions(AskAction::actionItems),
        "List the action items in the user's text as a short checklist, one per line starting with \"- \". "
        "Include owners and dates when they are mentioned. If there are none, reply \"No action items.\"");
    EXPECT_EQ(AskTexts::failure(AskFailure::other, "boom"), "Couldn't get an answer: boom");
}
