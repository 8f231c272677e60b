/*
 * Runs a table of word lists through the hook argument parser and compares each whole result with
 * an expected value. The rows fix how words divide into two leading words, a chain after `--then`,
 * and an optional trailing JSON word. Each row is independent, so cases can be added or reordered
 * freely.
 */
#include "QuorvelKit/Agents/AgentHooks.h"

#include <gtest/gtest.h>

using QuorvelKit::AgentHooks;
using Words = std::vector<std::string>;

TEST(AgentHooks, ParsesTheWordsHooksWrite) {
    struct Case {
        const char* name;
        Words words;
        // Rows fill this by position: first word, second word, chain, JSON. Absent words are empty
        // strings, while absent JSON is nullopt.
        AgentHooks::HookArguments expected;
    };
    const std::string json = R"({"type":"agent-turn-complete","cwd":"/p"})";
    // With six words `codex done --then /usr/bin/notify-send -u {...}`, the last becomes the JSON
    // and the two after `--then` form the chain.
    const std::vector<Case> cases = {
        {"no words", {}, {"", "", {}, std::nullopt}},
        {"claude done", {"claude", "done"}, {"claude", "done", {}, std::nullopt}},
        {"agent only", {"codex"}, {"codex", "", {}, std::nullopt}},
        {"codex with json", {"codex", "done", json}, {"codex", "done", {}, json}},
        {"chain and json",
         {"codex", "done", "--then", "/usr/bin/notify-send", "-u", json},
         {"codex", "done", {"/usr/bin/notify-send", "-u"}, json}},
        {"chain without json",
         {"codex", "done", "--then", "/bin/x"},
         {"codex", "done", {"/bin/x"}, std::nullopt}},
        {"only the first --then splits",
         {"a", "b", "--then", "p", "--then", "q"},
         {"a", "b", {"p", "--then", "q"}, std::nullopt}},
        {"ignored words before the chain",
         {"a", "b", "x", "y", "--then", "p"},
         {"a", "b", {"p"}, std::nullopt}},
        {"json not last is not json", {"codex", "done", json, "tail"}, {"codex", "done", {}, std::nullopt}},
        {"second word is never json", {"codex", "{}"}, {"codex", "{}", {}, std::nullopt}},
        {"spaces and tabs trimmed for the test, word kept",
         {"codex", "done", " \t\u00a0{\"a\":1} "},
         {"codex", "done", {}, std::string(" \t\u00a0{\"a\":1} ")}},
        {"a line break before the brace does not trim",
         {"codex", "done", "\n{}"},
         {"codex", "done", {}, std::nullopt}},
        {"--then as the last word", {"codex", "done", "--then"}, {"codex", "done", {}, std::nullopt}},
        {"invalid UTF-8 is just a word", {"codex", "done", "\xff{"}, {"codex", "done", {}, std::nullopt}},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ does not stop the loop, so this trace tells which row failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentHooks::parseHookArguments(c.words), c.expected);
    }
}
