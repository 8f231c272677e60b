/*
 * Checks that a read accepts regular files within a size limit and gives every other outcome its
 * own status. Links are followed first, so what counts is the type of the target. A result holds
 * the status, the bytes, the system error number and a readable reason, and these have to agree
 * with each other. The tail reader shares the same statuses but shortens a long file instead of
 * refusing it.
 */
#include "QuorvelKit/IO/FileRead.h"

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

#include <filesystem>

#include <sys/stat.h>

using namespace QuorvelKit;
namespace fs = std::filesystem;
using Status = FileRead::Status;
using TestFiles::Scratch;
using TestFiles::writeText;

TEST(FileRead, OnlyRegularFilesWithinTheCap) {
    Scratch s;
    writeText(s / "ten", "0123456789");
    writeText(s / "empty", "");
    fs::create_directories(s / "folder");
    ASSERT_EQ(mkfifo((s / "fifo").c_str(), 0600), 0); // no writer: a blocking open would hang
    fs::create_symlink(s / "ten", s / "link");
    fs::create_symlink(s / "nowhere", s / "dangling");
    fs::create_symlink("/dev/zero", s / "zeros");
    fs::create_symlink(s / "fifo", s / "fifo-link");

    struct Case {
        std::string name;
        std::size_t cap;
        Status status;
        std::string bytes;
    };
    // A file of exactly the cap is accepted, and one byte over is refused without handing out
    // partial bytes. The link to /dev/zero must be refused by type, because that device never
    // reaches an end. A path that continues below a regular file counts as missing, the same as a
    // name that does not exist.
    const Case cases[] = {
        {"ten", 10, Status::ok, "0123456789"},
        {"ten", 9, Status::tooLarge, ""},
        {"empty", 0, Status::ok, ""},
        {"link", 64, Status::ok, "0123456789"},
        {"missing", 64, Status::missing, ""},
        {"dangling", 64, Status::missing, ""},
        {"folder", 64, Status::notRegular, ""},
        {"fifo", 64, Status::notRegular, ""},
        {"fifo-link", 64, Status::notRegular, ""},
        {"zeros", 1 << 20, Status::notRegular, ""},
        {"ten/below", 64, Status::missing, ""},
    };
    for (const auto& c : cases) {
        const FileRead r = readFile(s / c.name, c.cap);
        EXPECT_EQ(r.status, c.status) << c.name << " cap " << c.cap;
        EXPECT_EQ(r.bytes, c.bytes) << c.name;
        EXPECT_EQ(r.ok(), c.status == Status::ok);
        // A reason is present exactly when the read did not succeed, so an empty one can be relied
        // on to mean success.
        EXPECT_EQ(r.reason(s / c.name).empty(), c.status == Status::ok) << c.name;
    }
}

TEST(FileRead, AModeZeroFileIsUnreadableWithItsReason) {
    // Permission bits do not stop root, so the mode of 0 set below would have no effect and the
    // test would fail for no good reason.
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    Scratch s;
    writeText(s / "secret", "x");
    chmod((s / "secret").c_str(), 0);
    const FileRead r = readFile(s / "secret", 64);
    EXPECT_EQ(r.status, Status::unreadable);
    // The system's error number is kept beside the status, which is how the reason text can name
    // the precise cause.
    EXPECT_EQ(r.error, EACCES);
    EXPECT_NE(r.reason(s / "secret").find("Permission denied"), std::string::npos);
}

TEST(FileRead, TailIsTheLastBytesOfARegularFile) {
    Scratch s;
    writeText(s / "log", "line one\nline two\n");
    // The second line is nine bytes with its newline, so this cap cuts exactly at the line break.
    // A cap beyond the file returns all of it, and a cap of 0 returns nothing.
    EXPECT_EQ(readTail(s / "log", 9).bytes, "line two\n");
    EXPECT_EQ(readTail(s / "log", 1000).bytes, "line one\nline two\n");
    EXPECT_EQ(readTail(s / "log", 0).bytes, "");
    ASSERT_EQ(mkfifo((s / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(readTail(s / "fifo", 9).status, Status::notRegular);
    EXPECT_EQ(readTail(s / "none", 9).status, Status::missing);
}
