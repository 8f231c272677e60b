/*
 * Covers two ways of bounding a read: taking only the end of a large file, and refusing content
 * that exceeds a limit. The tail reader returns a status with its bytes, while the capped readers
 * return either the full content or nothing. One of them takes a path and the other an open
 * descriptor.
 */
#include "QuorvelKit/IO/CappedRead.h"
#include "QuorvelKit/IO/FileRead.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace QuorvelKit;
namespace fs = std::filesystem;

namespace {
struct Folder {
    Folder() {
        char tmpl[] = "/tmp/quorvel-tail-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so it needs a writable array and
        // not a string literal.
        path = mkdtemp(tmpl);
    }
    // Cleanup sits in the destructor so that it also runs when a failed ASSERT returns early from
    // a test.
    ~Folder() { fs::remove_all(path); }
    std::string path;
};
} // namespace

TEST(CappedRead, TakesTheLastBytesOrTheWholeFile) {
    Folder folder;
    const std::string big = folder.path + "/big.jsonl";
    std::string text(600000, 'a');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 26);
    TestFiles::writeText(big, text);
    const auto tail = readTail(big, 524288);
    ASSERT_TRUE(tail.ok());
    // The tail starts at 600000 − 524288 = 75712, the offset of the first byte kept.
    EXPECT_EQ(tail.bytes, text.substr(75712));

    const std::string small = folder.path + "/small.jsonl";
    TestFiles::writeText(small, text.substr(0, 1000));
    EXPECT_EQ(readTail(small, 524288).bytes, text.substr(0, 1000));

    const std::string empty = folder.path + "/empty.jsonl";
    TestFiles::writeText(empty, "");
    EXPECT_TRUE(readTail(empty, 524288).bytes.empty());
    EXPECT_TRUE(readTail(folder.path + "/missing", 10).missing());
    EXPECT_FALSE(readTail(folder.path, 10).ok()); // a folder
    // A named pipe does not hang the reader.
    const std::string fifo = folder.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(readTail(fifo, 10).ok());
}

TEST(CappedRead, CappedReads) {
    Folder folder;
    const std::string path = folder.path + "/f";
    TestFiles::writeText(path, "12345");
    EXPECT_EQ(readFileCapped(path, 5), "12345");
    // The cap is inclusive, and one byte more gives no result at all rather than a shortened text
    // that could pass for the whole file.
    EXPECT_EQ(readFileCapped(path, 4), std::nullopt);
    // Files whose size the kernel reports as 0 are read whole.
    const auto stat = readFileCapped("/proc/self/stat", 4096);
    ASSERT_TRUE(stat);
    EXPECT_NE(stat->find(std::to_string(getpid())), std::string::npos);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    ASSERT_EQ(write(pipeFds[1], "abcdef", 6), 6);
    // Closing the write end lets the reader meet the end of the data; with it open, a reader that
    // wants more would wait.
    close(pipeFds[1]);
    EXPECT_EQ(readAllCapped(pipeFds[0], 5), std::nullopt);
    // The read end stays with the caller, even after a refused read.
    close(pipeFds[0]);
}
