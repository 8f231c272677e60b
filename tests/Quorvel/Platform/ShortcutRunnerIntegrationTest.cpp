// The shortcut runner against real programs in a temporary folder.
#include "Quorvel/Platform/ShortcutRunner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

using namespace Quorvel;

namespace {

// Gives each test its own private folder one level below the temporary one, so the folder's mode
// can be changed and paths beside it can be tried.
class ShortcutRunnerIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir.filePath(QStringLiteral("Shortcuts")).toStdString();
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    }
    // Writes a shell script. The mode is set by chmod because a stream creates files without the
    // execute bit. The file is closed first, so that its text is on disk and Linux does not refuse
    // to run it as a file still open for writing.
    void write(const std::string& name, const std::string& body, mode_t mode = 0700) {
        const std::string path = folder + "/" + name;
        std::ofstream file(path, std::ios::binary); // raw bytes: names need not be UTF-8
        ASSERT_TRUE(file.good());
        file << "#!/bin/sh\n" << body << "\n";
        file.close();
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    QTemporaryDir dir;
    std::string folder;
};

} // namespace

// Left out are a file without the execute bit, a dot file, names with a control character or
// invalid UTF-8, a directory and a link that leads nowhere. A link to a runnable file counts.
TEST_F(ShortcutRunnerIntegration, ListsOnlyRunnableFilesWithCleanNames) {
    write("Zeta", "exit 0");
    write("alpha", "exit 0");
    write("Say \"hi\" & go", "exit 0");
    write("readme", "", 0600);
    write(".hidden", "exit 0");
    write("bad\tname", "exit 0");
    write("bad \xff byte", "exit 0");
    // A directory with mode 0700 carries execute bits too, so the mode alone is not enough to pick
    // out programs.
    ASSERT_EQ(::mkdir((folder + "/a folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((folder + "/alpha").c_str(), (folder + "/link to alpha").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent/x", (folder + "/dangling").c_str()), 0);

    const auto listing = ShortcutRunner(folder).list();
    ASSERT_TRUE(listing.ok) << listing.error;
    // Sorted without regard to case: in byte order "Say" and "Zeta" would come before "alpha".
    EXPECT_EQ(listing.names, (std::vector<std::string>{"alpha", "link to alpha", "Say \"hi\" & go", "Zeta"}));

    // A folder that does not exist is an empty list, not an error.
    const auto missing = ShortcutRunner(folder + "/nothing").list();
    EXPECT_TRUE(missing.ok);
    EXPECT_TRUE(missing.names.empty());
}

TEST_F(ShortcutRunnerIntegration, FoldersOthersCanChangeAreRefused) {
    write("Morning", "exit 0");
    // Write permission for the group, for others, and for both; each one alone is enough to refuse
    // the folder.
    for (const mode_t mode : {0770, 0702, 0777}) {
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
        const ShortcutRunner runner(folder);
        const auto listing = runner.list();
        EXPECT_FALSE(listing.ok) << mode;
        EXPECT_EQ(listing.error, "Other users can change the Shortcuts folder, so it is not used.");
        // run() makes the same check itself and does not rely on list() having been called; -1
        // marks a program that was never started.
        const auto run = runner.run("Morning");
        EXPECT_EQ(run.status, -1);
        EXPECT_EQ(run.error, listing.error);
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    write("plain file", "");
    const auto notFolder = ShortcutRunner(folder + "/plain file").list();
    EXPECT_FALSE(notFolder.ok);
    EXPECT_EQ(notFolder.error, "The Shortcuts folder is not a folder.");
}

// A shell given this name would split it at the semicolon and expand $(id). The script prints its
// own path and its argument count, then copies standard input, so one line of output shows how it
// was started. If the input were left open, cat would wait forever.
TEST_F(ShortcutRunnerIntegration, NameWithSpacesQuotesAndAmpersandRunsAsOnePath) {
    const std::string name = "Say \"hi\" & go; rm -rf x $(id)";
    write(name, "printf '%s|%s|' \"$0\" \"$#\"; cat; echo end");
    const auto result = ShortcutRunner(folder).run(name);
    EXPECT_EQ(result.status, 0);
    // No arguments, the absolute path as given, standard input empty.
    EXPECT_EQ(result.output, folder + "/" + name + "|0|end\n");
    EXPECT_EQ(result.error, "");
}

// "readme" exists but is not executable, and the second name is a path leading back to the same
// file. All are refused in the same words, with the name as it was given.
TEST_F(ShortcutRunnerIntegration, OnlyListedNamesRun) {
    write("readme", "", 0600);
    const ShortcutRunner runner(folder);
    for (const std::string name : {"readme", "../Shortcuts/readme", "missing", "", ".", ".."}) {
        const auto result = runner.run(name);
        EXPECT_EQ(result.status, -1) << name;
        EXPECT_EQ(result.error, "No shortcut is called " + name + ".") << name;
    }
}

// Error text is trimmed, while output keeps its final newline. The byte 0xFF is not valid UTF-8
// and becomes U+FFFD, which is EF BF BD. A program ended by a signal reports 128 plus the signal's
// number, as shells do, so 137 here.
TEST_F(ShortcutRunnerIntegration, StatusesSignalsAndDecoding) {
    write("fails", "echo '  it broke  ' >&2; printf 'ok \\377\\n'; exit 3");
    write("killed", "kill -9 $$");
    const ShortcutRunner runner(folder);
    const auto failed = runner.run("fails");
    EXPECT_EQ(failed.status, 3);
    EXPECT_EQ(failed.error, "it broke");
    EXPECT_EQ(failed.output, "ok \xEF\xBF\xBD\n");
    EXPECT_EQ(runner.run("killed").status, 128 + 9);
}

// Both writers run in the background at once, and the script then waits for them and exits with 5.
// That status shows it was left to finish and not stopped when the cap was reached.
TEST_F(ShortcutRunnerIntegration, TenMebibytesOnBothPipesAtOnceAreDrainedAndCapped) {
    // Each stream alone is larger than a pipe's buffer many times over: a
    // runner that read one to its end first would never finish.
    write("flood", "head -c 10485760 /dev/zero | tr '\\0' a &\n"
                   "head -c 10485760 /dev/zero | tr '\\0' b >&2\n"
                   "wait\nexit 5");
    const auto started = std::chrono::steady_clock::now();
    const auto result = ShortcutRunner(folder).run("flood");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(result.status, 5);
    EXPECT_EQ(result.output.size(), ShortcutRunner::kDefaultCap);
    EXPECT_EQ(result.error.size(), ShortcutRunner::kDefaultCap);
    // Only the letter of its own stream may appear in each result, so the two were not mixed.
    EXPECT_EQ(result.output.find_first_not_of('a'), std::string::npos);
    EXPECT_EQ(result.error.find_first_not_of('b'), std::string::npos);

    // A smaller cap keeps that much and still drains the rest.
    const auto small = ShortcutRunner(folder, 1000).run("flood");
    EXPECT_EQ(small.status, 5);
    EXPECT_EQ(small.output.size(), 1000U);
}

// The mask drops the file type bits and leaves the permissions. Calling it again on the folder it
// has just made must succeed too.
TEST_F(ShortcutRunnerIntegration, EnsureFolderMakesAPrivateFolder) {
    const ShortcutRunner runner(folder + "/new");
    ASSERT_TRUE(runner.ensureFolder());
    struct stat st {};
    ASSERT_EQ(::stat(runner.folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700U);
    EXPECT_TRUE(runner.ensureFolder());
}
