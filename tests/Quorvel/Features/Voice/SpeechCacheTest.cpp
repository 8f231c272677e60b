// The cache folder on disk: atomic 0600 files by key, hits that refresh a
// file's last use, reads that refuse what is not a regular file or is too
// large, and prunes that delete the least recently used files first.
#include "Quorvel/Features/Voice/SpeechCache.h"
#include "QuorvelKit/Voice/SpeechAudio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace Quorvel;
namespace SA = QuorvelKit::SpeechAudio;

namespace {

// Typed qint64 so that sizes such as 45 * MiB are worked out in 64 bits, matching the sizes Qt
// reports.
constexpr qint64 MiB = 1024 * 1024;

// A file of `size` bytes (sparse: quick to make, counted at full size)
// last used at `mtime`.
void placeFile(const QString& path, qint64 size, time_t mtime) {
    // An ASSERT that fails in here only leaves this helper; the calling test is marked as failed
    // but runs on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
    file.close();
    const timespec times[2] = {{mtime, 0}, {mtime, 0}};
    // The stamp goes on last, after the file is closed, because creating and resizing it would set
    // the time to now. Access and modification time get the same value.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A file that can't be read gives 0, which is below every stamp used here, so a missing file fails
// the comparisons instead of passing by chance.
time_t mtimeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mtim.tv_sec;
}

} // namespace

TEST(SpeechCache, StoresAtomicallyAsPrivateFilesAndReadsThemBack) {
    QTemporaryDir dir;
    SpeechCache cache(dir.filePath(QStringLiteral("Quorvel/VoiceCache")));
    const QString key = QString::fromStdString(SA::cacheKey("Good morning."));
    EXPECT_FALSE(cache.readNow(key)) << "a miss before anything is stored";
    EXPECT_FALSE(QDir(cache.folder()).exists()) << "a lookup creates no folder";

    const QByteArray audio(3'000, '\x12');
    cache.store(audio, key);
    // The test waits for the cache to go idle before it looks at the disk, so the checks below see
    // the finished write.
    cache.waitUntilIdle();
    EXPECT_EQ(cache.pathFor(key), cache.folder() + QLatin1Char('/') + key + QStringLiteral(".pcm"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(cache.pathFor(key)).constData(), &st), 0);
    // The mask drops the file type bits that stat puts in st_mode and leaves the permissions
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(cache.folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(cache.readNow(key), audio);

    // A second store of the same sentence replaces the file whole.
    cache.store(QByteArray(2'500, '\x34'), key);
    cache.waitUntilIdle();
    EXPECT_EQ(cache.readNow(key), QByteArray(2'500, '\x34'));
    // Hidden entries are listed too, so a leftover whose name starts with a dot would also be
    // counted.
    EXPECT_EQ(QDir(cache.folder()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary left behind";
}

TEST(SpeechCache, ReadsOnlyRegularFilesWithinTheCap) {
    QTemporaryDir dir;
    SpeechCache cache(dir.path());
    const QString fifo = QString::fromStdString(SA::cacheKey("fifo"));
    const QString folder = QString::fromStdString(SA::cacheKey("folder"));
    const QString huge = QString::fromStdString(SA::cacheKey("huge"));
    const QString link = QString::fromStdString(SA::cacheKey("link"));
    // Nothing ever writes to this pipe, and a plain blocking open for reading would wait for a
    // writer, so a lookup that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(cache.pathFor(fifo)).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(cache.pathFor(folder)));
    // One byte over the cap, the smallest size that must be refused.
    placeFile(cache.pathFor(huge), static_cast<qint64>(SA::kMaxCachedBytes) + 1, 1'000);
    // The link leads to a device that never runs out of bytes, so a read to the end would not
    // finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), cache.pathFor(link)));
    for (const QString& key : {fifo, folder, huge, link})
        EXPECT_FALSE(cache.readNow(key)) << key.toStdString();
    EXPECT_EQ(mtimeOf(cache.pathFor(huge)), 1'000) << "a refused file is not marked as used";
}

TEST(SpeechCache, AHitMakesTheFileNewestSoAPruneSparesIt) {
    QTemporaryDir dir;
    SpeechCache cache(dir.path());
    const QString kept = QString::fromStdString(SA::cacheKey("kept"));
    const QString other = QString::fromStdString(SA::cacheKey("other"));
    // By its first stamp this is the older file, and the two together fill 5 + 45 = 50 MiB. The
    // 4,000 bytes stored below push the folder over that, and without the hit in between this file
    // would be the first to go.
    placeFile(cache.pathFor(kept), 5 * MiB, 1'000);
    placeFile(cache.pathFor(other), 45 * MiB, 2'000);
    ASSERT_TRUE(cache.readNow(kept));
    EXPECT_GT(mtimeOf(cache.pathFor(kept)), 2'000);
    cache.store(QByteArray(4'000, 'x'), QString::fromStdString(SA::cacheKey("new")));
    cache.waitUntilIdle();
    EXPECT_TRUE(QFile::exists(cache.pathFor(kept)));
    EXPECT_FALSE(QFile::exists(cache.pathFor(other)));
}

TEST(SpeechCache, AStoreTrimsSixtyMiBToTheLimitOldestFirstHandPlacedFilesIncluded) {
    QTemporaryDir dir;
    SpeechCache cache(dir.path());
    // Eleven 5 MiB files and a 5 MiB file put there by hand, the oldest.
    placeFile(dir.filePath(QStringLiteral("notes.txt")), 5 * MiB, 500);
    // With the file above, that makes 12 * 5 = 60 MiB, and the stamps 1,000 to 1,010 make a lower
    // number an older file.
    for (int i = 0; i < 11; ++i)
        placeFile(cache.pathFor(QString::fromStdString(SA::cacheKey(std::to_string(i)))), 5 * MiB, 1'000 + i);
    const QString fresh = QString::fromStdString(SA::cacheKey("fresh"));
    cache.store(QByteArray(3'000, 'f'), fresh);
    cache.waitUntilIdle();

    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("notes.txt"))));
    // Deleting the text file and number 0 leaves 50 MiB + 3,000 bytes, still too much, so number 1
    // goes as well and 2 to 10 stay.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(QFile::exists(cache.pathFor(QString::fromStdString(SA::cacheKey(std::to_string(i))))),
                  i >= 2)
            << i;
    EXPECT_TRUE(QFile::exists(cache.pathFor(fresh)));
    qint64 total = 0;
    for (const QFileInfo& info : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
        total += info.size();
    EXPECT_LE(total, 50 * MiB);
    // The exact total shows that the prune stops as soon as the folder fits: nine old files and
    // the fresh one.
    EXPECT_EQ(total, 45 * MiB + 3'000);
}
