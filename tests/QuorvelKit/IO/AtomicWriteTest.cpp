/*
 * Exercises replacing a file as a whole, setting a copy aside, and clearing out temporary files
 * left by ended processes. A write returns nothing on success and an error text on failure, and it
 * follows symbolic links so that the link itself survives. Keeping a copy reports one of three
 * outcomes and leaves the source where it is. Cleanup reads the writer's process id out of the
 * file name to decide whether a temporary file can still be in use. Folder listings after each
 * stage show that nothing extra stays behind.
 */
#include "QuorvelKit/IO/AtomicWrite.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace QuorvelKit;
namespace fs = std::filesystem;
using TestFiles::modeOf;
using TestFiles::readText;
using TestFiles::Scratch;
using TestFiles::writeText;

namespace {

// Directory iteration has no defined order, so the names are sorted before they are compared with
// a fixed list.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The id of a process that has ended.
pid_t deadProcess() {
    const pid_t child = fork();
    // The child leaves through _exit so that it does not run the test program's exit handlers or
    // flush its copied output buffers a second time.
    if (child == 0) _exit(0);
    int status = 0;
    // Until it is waited for, an ended child still occupies its process id and would look alive to
    // a check by id.
    waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST(AtomicWrite, ReplacesWholeWithTheExactModeAndLeavesNothingBehind) {
    Scratch s;
    const std::string path = s / "file.json";
    // This mask would cut a mode of 0644 down to 0600 at creation, so finding 0644 afterwards
    // proves that the requested mode is applied in full. The mask belongs to the whole process and
    // is put back right after the write.
    const mode_t old = umask(0077);
    ASSERT_EQ(writeAtomically(path, "first", 0644), std::nullopt);
    umask(old);
    EXPECT_EQ(modeOf(path), 0644u);
    ASSERT_EQ(writeAtomically(path, "second", 0600), std::nullopt);
    EXPECT_EQ(readText(path), "second");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(namesIn(s.path()), std::vector<std::string>{"file.json"});

    // Failures name the reason and change nothing.
    fs::create_directories(s / "folder");
    const auto error = writeAtomically(s / "folder", "x", 0600);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("folder"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(s / "folder"));
    // Missing parent folders are not created; the write fails, and the listing below confirms that
    // no partial path or temporary file remains.
    EXPECT_TRUE(writeAtomically(s / "no/such/folder/file", "x", 0600));
    EXPECT_EQ(namesIn(s.path()), (std::vector<std::string>{"file.json", "folder"}));
}

TEST(AtomicWrite, WritesThroughLinksToTheirTarget) {
    Scratch s;
    writeText(s / "dotfiles/real.json", "old");
    fs::create_directories(s / "home");
    // A relative link counts from the folder that holds it, here home, and not from the working
    // directory of the process.
    fs::create_symlink("../dotfiles/real.json", s / "home/settings.json"); // relative
    fs::create_symlink(s / "home/settings.json", s / "home/chain.json");   // a chain
    ASSERT_EQ(writeAtomically(s / "home/chain.json", "new", 0600), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(s / "home/settings.json"));
    EXPECT_TRUE(fs::is_symlink(s / "home/chain.json"));
    EXPECT_EQ(readText(s / "dotfiles/real.json"), "new");
    // The temporary file went to the target's folder, and is gone.
    EXPECT_EQ(namesIn(s / "dotfiles"), std::vector<std::string>{"real.json"});

    // A dangling link gets its target created; a loop is refused.
    fs::create_symlink(s / "dotfiles/later.json", s / "home/later.json");
    ASSERT_EQ(writeAtomically(s / "home/later.json", "made", 0600), std::nullopt);
    EXPECT_EQ(readText(s / "dotfiles/later.json"), "made");
    fs::create_symlink(s / "loop-b", s / "loop-a");
    fs::create_symlink(s / "loop-a", s / "loop-b");
    // Each link leads to the other, so following them never reaches a file; the writer has to give
    // up with an error instead of going round forever.
    EXPECT_TRUE(writeAtomically(s / "loop-a", "x", 0600));
}

TEST(AtomicWrite, KeepCopyLeavesTheOriginalInPlace) {
    Scratch s;
    const std::string path = s / "defaults.json";
    writeText(path, "old");
    ASSERT_EQ(keepCopy(path, s / "defaults.json.corrupt-1"), KeepCopy::kept);
    EXPECT_EQ(readText(path), "old"); // still there: the path never stands empty
    // An existing copy is never overwritten, and "taken" is distinct from "failed" so that a
    // caller can tell a used name from a real error.
    EXPECT_EQ(keepCopy(path, s / "defaults.json.corrupt-1"), KeepCopy::taken);
    ASSERT_EQ(writeAtomically(path, "new", 0600), std::nullopt);
    // Replacing the original afterwards must not reach the copy, which still holds the earlier
    // bytes.
    EXPECT_EQ(readText(s / "defaults.json.corrupt-1"), "old");
    EXPECT_EQ(readText(path), "new");

    // Through a link: the copy holds the target's bytes, not a second link.
    writeText(s / "elsewhere/real", "linked");
    fs::create_symlink(s / "elsewhere/real", s / "link.json");
    ASSERT_EQ(keepCopy(s / "link.json", s / "link.json.aside"), KeepCopy::kept);
    EXPECT_FALSE(fs::is_symlink(s / "link.json.aside"));
    EXPECT_EQ(readText(s / "link.json.aside"), "linked");
    EXPECT_EQ(keepCopy(s / "missing", s / "missing.aside"), KeepCopy::failed);
}

TEST(AtomicWrite, StaleTemporariesOfEndedWritersAreRemoved) {
    Scratch s;
    const std::string path = s / "defaults.json";
    writeText(path, "{}");
    const std::string dead = std::to_string(deadProcess());
    // The parent's id stands for another writer that is still running, whose temporary file must
    // not be touched.
    const std::string alive = std::to_string(getppid());
    const std::string self = std::to_string(getpid());
    for (const std::string& name :
         {".defaults.json.tmp-" + dead + "-0", "defaults.json.tmp-" + dead + "-3", // both namings
          ".defaults.json.tmp-" + alive + "-0", ".defaults.json.tmp-" + self + "-0",
          "other.json.tmp-" + dead + "-0", std::string(".defaults.json.tmp-x-0"),
          ".defaults.json.tmp-" + dead})
        writeText(s / name, "partial");
    // Removal needs the right file name, the id of an ended process and a trailing number. Of the
    // seven names written, the first two qualify; the others belong to a live process, this
    // process or another file, or lack a numeric id or the trailing number.
    EXPECT_EQ(removeStaleTemporaries(path), 2u);
    std::vector<std::string> kept{".defaults.json.tmp-" + alive + "-0",
                                  ".defaults.json.tmp-" + dead,
                                  ".defaults.json.tmp-" + self + "-0",
                                  ".defaults.json.tmp-x-0",
                                  "defaults.json",
                                  "other.json.tmp-" + dead + "-0"};
    // Process ids differ from run to run and change how these names sort, so the expected list is
    // sorted at run time as well.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(namesIn(s.path()), kept);
}
