#include "QuorvelKit/Agents/AgentProcess.h"

#include <gtest/gtest.h>

#include <map>

using QuorvelKit::AgentProcess;
using Record = AgentProcess::Record;

TEST(AgentProcess, ParsesStatLines) {
    EXPECT_EQ(AgentProcess::parseStat("4242 (bash) S 4100 4242 4242 34818 4300 4194304 0"),
              (Record{4100, 34818, "bash"}));
    // A name with spaces and parentheses ends at the last ')'.
    EXPECT_EQ(AgentProcess::parseStat("7 (a) b (c) R 1 7 7 0 -1"), (Record{1, 0, "a) b (c"}));
    EXPECT_EQ(AgentProcess::parseStat(""), std::nullopt);
    EXPECT_EQ(AgentProcess::parseStat("7 (x) S"), std::nullopt);
    EXPECT_EQ(AgentProcess::parseStat("7 (x) S one 1 1 0"), std::nullopt);
}

TEST(AgentProcess, TerminalPaths) {
    const std::vector<std::pair<std::uint32_t, std::optional<std::string>>> cases = {
        {0, std::nullopt},
        {(136u << 8) | 3, "/dev/pts/3"},
        {(137u << 8) | 1, "/dev/pts/257"},
        {(136u << 8) | (1u << 20) | 2, "/dev/pts/258"}, // minor's high bits
        {(4u << 8) | 2, "/dev/tty2"},
        {(4u << 8) | 65, "/dev/ttyS1"},
        {(5u << 8) | 1, std::nullopt}, // /dev/console is not an agent's terminal
    };
    for (const auto& [number, path] : cases)
        EXPECT_EQ(AgentProcess::terminalPath(number), path) << number;
}

TEST(AgentProcess, WalkFindsTheNearestTerminalAndItsHost) {
    const std::uint32_t pts3 = (136u << 8) | 3, pts9 = (136u << 8) | 9;
    // hook sh (pts/3) → claude (pts/3) → tmux client shell (pts/9) → konsole (none) → systemd
    std::map<int, Record> tree = {{100, {90, pts3, "sh"}},
                                  {90, {80, pts3, "claude"}},
                                  {80, {70, pts9, "zsh"}},
                                  {70, {2, 0, "konsole"}},
                                  {2, {1, 0, "systemd"}}};
    auto lookup = [&tree](std::int32_t pid) -> std::optional<Record> {
        auto it = tree.find(pid);
        return it == tree.end() ? std::nullopt : std::optional<Record>(it->second);
    };
    EXPECT_EQ(AgentProcess::walk(100, lookup), (AgentProcess::Host{"konsole", 70, "/dev/pts/3"}));
    // No terminal anywhere: no host is guessed.
    tree = {{100, {90, 0, "sh"}}, {90, {2, 0, "code"}}};
    EXPECT_EQ(AgentProcess::walk(100, lookup), (AgentProcess::Host{}));
    // A vanished process ends the walk with what was found.
    tree = {{100, {90, pts3, "sh"}}};
    EXPECT_EQ(AgentProcess::walk(100, lookup),
              (AgentProcess::Host{std::nullopt, std::nullopt, "/dev/pts/3"}));
    // A loop in the records stops after 64 steps.
    tree = {{100, {101, pts3, "a"}}, {101, {100, pts3, "b"}}};
    int calls = 0;
    AgentProcess::walk(100, [&](std::int32_t pid) {
        ++calls;
        return lookup(pid);
    });
    EXPECT_EQ(calls, 64);
}
