/*
 * Checks how the program's command-line words choose between passing on an agent event, importing
 * a voice key and running the application. Each case goes through a local dispatch() helper, which
 * calls dispatchEntry() with string streams for input and output and with actions that record what
 * was called. Keys are saved to and loaded from a fake keyring through the real saveVoiceKey() and
 * loadVoiceKey(), so a case can compare the printed answer with what was really stored.
 */
#include "Quorvel/App/EntryDispatch.h"

#include "Quorvel/App/AgentEventMode.h"
#include "Quorvel/Features/Voice/VoiceKey.h"
#include "QuorvelKit/Voice/VoiceKeyLine.h"

#include "tests/support/FakeKeyring.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

using namespace Quorvel;
using QuorvelTest::FakeKeyring;
using Words = std::vector<std::string>;

namespace {
// The starting values mean "not called". The status of -1 differs from the 0 the tests expect, and
// an unset agentWords differs from an empty list, which is what the flag as the last word gives.
struct EntryRun {
    int status = -1;
    std::string output;
    std::optional<Words> agentWords;
    bool applicationRan = false;
    int saves = 0;
};

// The keyring is passed in by the caller so that it outlives the run and can be read, or filled
// beforehand, by the test.
EntryRun dispatch(const Words& words, const std::string& input, FakeKeyring& keyring) {
    EntryRun run;
    std::istringstream in(input);
    std::ostringstream out;
    EntryActions actions;
    actions.runAgentEvent = [&](const Words& rest) { run.agentWords = rest; };
    actions.saveVoiceKey = [&](const QString& key) {
        // Counted before the keyring is tried, so a save that fails still counts as one.
        ++run.saves;
        return saveVoiceKey(key, keyring);
    };
    actions.runApplication = [&] {
        run.applicationRan = true;
        return 0;
    };
    run.status = dispatchEntry(words, in, out, actions);
    run.output = out.str();
    return run;
}

std::optional<QString> storedKey(FakeKeyring& keyring) {
    return loadVoiceKey(keyring);
}
} // namespace

// The first --agent-event splits the words: what stands before it is dropped, even
// --import-voice-key, and what follows is handed on untouched, even a second --agent-event.
TEST(EntryDispatch, AgentEventTakesTheWordsAfterTheFirstFlagAndWins) {
    struct Case {
        const char* name;
        Words words;
        Words expected;
    };
    const std::vector<Case> cases = {
        {"typical hook", {"/usr/bin/quorvel", "--agent-event", "claude", "done"}, {"claude", "done"}},
        {"flag last", {"quorvel", "--agent-event"}, {}},
        {"flag as the first word", {"--agent-event", "codex"}, {"codex"}},
        {"words before are ignored", {"quorvel", "-x", "--agent-event", "codex", "done"}, {"codex", "done"}},
        {"a second flag is a word", {"q", "--agent-event", "a", "--agent-event"}, {"a", "--agent-event"}},
        {"both flags: agent event only", {"q", "--import-voice-key", "--agent-event", "claude"}, {"claude"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyring keyring;
        // A line that could be saved waits on the input, so an import that ran by mistake would
        // show in the saves and the output.
        EntryRun run = dispatch(c.words, "secret\n", keyring);
        EXPECT_EQ(run.status, 0);
        ASSERT_TRUE(run.agentWords);
        EXPECT_EQ(*run.agentWords, c.expected);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.saves, 0); // the voice key is not read
        EXPECT_FALSE(run.applicationRan);
    }
}

TEST(EntryDispatch, ImportVoiceKeyReadsOneTrimmedLine) {
    struct Case {
        const char* name;
        Words words;
        std::string input;
        const char* output;
        std::optional<QString> stored;
    };
    // Spaces, tabs and a carriage return at the ends are trimmed, but a control character left
    // inside the line rejects it: "k\r\n" stores "k", while "sk_1\rX-Evil: 1\n" stores nothing.
    // The length limit is in bytes and leaves out the newline, so kMaxBytes letters plus "\n"
    // still pass and one letter more does not. The NUL case gives its length of 5 because a plain
    // literal would end at the NUL.
    const std::vector<Case> cases = {
        {"plain", {"quorvel", "--import-voice-key"}, "sk_123\n", "Saved.\n", QStringLiteral("sk_123")},
        {"spaces trimmed",
         {"quorvel", "--import-voice-key"},
         "  sk_123 \t\n",
         "Saved.\n",
         QStringLiteral("sk_123")},
        {"flag anywhere", {"a", "b", "--import-voice-key", "c"}, "k\n", "Saved.\n", QStringLiteral("k")},
        {"flag first", {"--import-voice-key"}, "k\n", "Saved.\n", QStringLiteral("k")},
        {"no newline at the end",
         {"q", "--import-voice-key"},
         "sk_tail",
         "Saved.\n",
         QStringLiteral("sk_tail")},
        {"only the first line", {"q", "--import-voice-key"}, "one\ntwo\n", "Saved.\n", QStringLiteral("one")},
        {"windows line ending", {"q", "--import-voice-key"}, "k\r\n", "Saved.\n", QStringLiteral("k")},
        {"blank line", {"q", "--import-voice-key"}, "   \n", "Not saved.\n", std::nullopt},
        {"empty line", {"q", "--import-voice-key"}, "\nlater\n", "Not saved.\n", std::nullopt},
        {"no input at all", {"q", "--import-voice-key"}, "", "Not saved.\n", std::nullopt},
        {"longest line accepted",
         {"q", "--import-voice-key"},
         std::string(QuorvelKit::VoiceKeyLine::kMaxBytes, 'a') + "\n",
         "Saved.\n",
         QString(int(QuorvelKit::VoiceKeyLine::kMaxBytes), QLatin1Char('a'))},
        {"a byte too long",
         {"q", "--import-voice-key"},
         std::string(QuorvelKit::VoiceKeyLine::kMaxBytes + 1, 'a') + "\n",
         "Not saved.\n",
         std::nullopt},
        {"endless line",
         {"q", "--import-voice-key"},
         std::string(1 << 20, 'a'),
         "Not saved.\n",
         std::nullopt},
        {"header injection", {"q", "--import-voice-key"}, "sk_1\rX-Evil: 1\n", "Not saved.\n", std::nullopt},
        {"escape inside", {"q", "--import-voice-key"}, "sk\x1b[2J\n", "Not saved.\n", std::nullopt},
        {"nul inside", {"q", "--import-voice-key"}, std::string("sk\0x\n", 5), "Not saved.\n", std::nullopt},
        {"C1 control", {"q", "--import-voice-key"}, "sk\xc2\x85x\n", "Not saved.\n", std::nullopt},
        {"non-ASCII letters stay",
         {"q", "--import-voice-key"},
         "cl\xc3\xa9\n",
         "Saved.\n",
         QStringLiteral("cl\u00e9")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyring keyring;
        EntryRun run = dispatch(c.words, c.input, keyring);
        // A rejected key still exits with 0; only the printed text tells the caller that nothing
        // was saved.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(storedKey(keyring), c.stored);
        // Every rejected line is stopped before the save action, so the keyring is never asked to
        // judge it.
        EXPECT_EQ(run.saves, c.stored ? 1 : 0); // nothing is stored for a blank line
        EXPECT_FALSE(run.applicationRan);
    }
}

TEST(EntryDispatch, ABlankLineLeavesTheStoredKeyAndAFailedStoreSaysNotSaved) {
    FakeKeyring keyring;
    ASSERT_TRUE(saveVoiceKey(QStringLiteral("kept"), keyring));
    EntryRun blank = dispatch({"q", "--import-voice-key"}, "\n", keyring);
    EXPECT_EQ(blank.output, "Not saved.\n");
    // A blank line does not clear the key: "kept" is still there after the import.
    EXPECT_EQ(storedKey(keyring), QStringLiteral("kept"));

    // From here the keyring refuses to store, so a well-formed key reaches the save action and its
    // false result becomes "Not saved.".
    keyring.available = false;
    EntryRun failed = dispatch({"q", "--import-voice-key"}, "new\n", keyring);
    EXPECT_EQ(failed.status, 0);
    EXPECT_EQ(failed.output, "Not saved.\n");
}

TEST(EntryDispatch, AnythingElseRunsTheApplication) {
    // "--import" and "--agent" are only beginnings of the real flags, which must match as whole
    // words. An empty list, without even a program name, is also accepted.
    for (const Words& words : {Words{"quorvel"}, Words{"quorvel", "--import", "--agent"}, Words{}}) {
        FakeKeyring keyring;
        EntryRun run = dispatch(words, "", keyring);
        EXPECT_TRUE(run.applicationRan);
        EXPECT_FALSE(run.agentWords);
        EXPECT_EQ(run.output, "");
    }
}
