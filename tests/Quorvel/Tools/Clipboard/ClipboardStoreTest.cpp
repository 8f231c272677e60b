/*
 * Exercises the clipboard history against a fake clipboard and a clock that moves only when a test
 * advances it. A copy made on the board reaches the started store at once, and the tests then
 * compare its entries, its change count or the history file. Saving runs on the clock: a test
 * advances it past the delay and calls flushSave() before it reads the file. Loading runs in the
 * background, so tests that put a file there first call waitUntilLoaded() before they rely on its
 * entries.
 */
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Clipboard/ClipboardStore.h"
#include "tests/Quorvel/Tools/Clipboard/FakeClipboard.h"
#include "tests/support/CaptureFixtures.h"
#include "tests/support/PalettePicture.h"
#include "tests/support/TestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QUuid>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Quorvel;
using QuorvelKit::ClipEntry;
using QuorvelKit::ClipKind;

namespace {

// Returns encoded PNG bytes, the form in which Contents carries a picture, rather than a decoded
// QImage. The buffer writes straight into `bytes`, so nothing touches the disk.
QByteArray png(int w, int h, QColor color = Qt::red) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The store is declared last and so destroyed first, while the board and live status it was built
// on still exist.
class ClipboardStoreTest : public CaptureFixture {
protected:
    void SetUp() override {
        CaptureFixture::SetUp();
        make();
    }
    // Puts a new store on the same board, live status and file, which is how a test plays a
    // restart. The new store is constructed before the assignment destroys the old one, and it
    // needs its own start(). In `apps` the first function gives the active window and the second
    // the selection's owner.
    void make(ClipboardApps apps = {}) {
        store = std::make_unique<ClipboardStore>(board, std::move(apps), live, path("clipboard.json"));
    }
    // Keeps the store's order, newest first, so one comparison checks both content and position.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& e : store->items())
            out.push_back(e.text);
        return out;
    }
    // Reads what is on disk, which lags behind the store's entries until a save has been written.
    std::string file() const { return TestFiles::readText(path("clipboard.json").toStdString()); }

    FakeClipboard board;
    LiveStatus live;
    std::unique_ptr<ClipboardStore> store;
};

} // namespace

// The second "hello" replaces the first instead of adding an entry, so three copies leave two
// entries, with the repeated one back on top.
TEST_F(ClipboardStoreTest, RecordsKindsNewestFirstAndDedups) {
    store->start();
    board.copyText("hello");
    board.copyText("https://example.com/x");
    clock->advance(5);
    board.copyText("hello");
    ASSERT_EQ(texts(), (std::vector<std::string>{"hello", "https://example.com/x"}));
    EXPECT_EQ(store->items()[0].kind, ClipKind::text);
    EXPECT_EQ(store->items()[1].kind, ClipKind::link);
    EXPECT_EQ(store->items()[0].date, clock->now()); // the second copy's date

    ClipboardAccess::Contents files;
    // The copy offers paths and text together, and the paths decide its kind. They are joined with
    // line feeds in the entry's text, so a name containing one would read as two paths.
    files.filePaths = {"/tmp/a.txt", "/tmp/b.txt", "/tmp/bad\nname", "/tmp/c.txt"};
    files.text = "file:///tmp/a.txt";
    board.copy(files);
    EXPECT_EQ(store->items()[0].kind, ClipKind::file);
    EXPECT_EQ(store->items()[0].text,
              "/tmp/a.txt\n/tmp/b.txt\n/tmp/c.txt"); // a path with a line feed is skipped

    board.copyText("   \n"); // blank: seen, not recorded
    EXPECT_EQ(store->items().size(), 3u);
    // Five changes were seen: three texts, the files and the blank. Only three entries remain,
    // since the repeat and the blank added none.
    EXPECT_EQ(store->changeCount(), 5);
}

TEST_F(ClipboardStoreTest, ConcealedAndPasswordManagerCopiesAreNeverRecorded) {
    // With no owner function given, the active window alone has to be enough to hold the copy
    // back.
    make(ClipboardApps{[] {
                           return WindowApp{QStringLiteral("KeePassXC"),
                                            {QStringLiteral("keepassxc"), QStringLiteral("KeePassXC")}};
                       },
                       {}});
    store->start();
    board.copyText("hunter2");
    EXPECT_TRUE(store->items().empty());

    // Here the active window is harmless and the owner has no name, only an identifier in
    // desktop-file form. That identifier must be enough.
    make(ClipboardApps{[] {
                           return WindowApp{QStringLiteral("Editor"), {QStringLiteral("editor")}};
                       },
                       [] {
                           return WindowApp{QString(), {QStringLiteral("org.keepassxc.KeePassXC.desktop")}};
                       }});
    store->start();
    board.copyText("owned by a password manager");
    EXPECT_TRUE(store->items().empty());

    make(ClipboardApps{[] {
                           return WindowApp{QStringLiteral("Editor"), {QStringLiteral("editor")}};
                       },
                       [] {
                           return WindowApp{QStringLiteral("Editor"), {QStringLiteral("editor")}};
                       }});
    store->start();
    // Both programs are ordinary from here on, so only the marks on the copy itself can keep it
    // out: first a format name, then a hint format together with its value.
    board.copyText("secret",
                   {QStringLiteral("text/plain"), QStringLiteral("org.nspasteboard.TransientType")});
    ClipboardAccess::Contents hinted;
    hinted.text = "pw";
    hinted.formats = {QStringLiteral("text/plain"), QStringLiteral("x-kde-passwordManagerHint")};
    hinted.passwordHint = QByteArray("secret");
    board.copy(hinted);
    EXPECT_TRUE(store->items().empty());
    // An unmarked copy in the same store is recorded, which shows that the marks caused the
    // earlier refusals and not a store that records nothing.
    board.copyText("plain");
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_EQ(store->items()[0].app, std::optional<std::string>("Editor"));
}

TEST_F(ClipboardStoreTest, HistoryFileIsPrivateDebouncedAndLeavesImagesOut) {
    store->start();
    board.copyText("one");
    // The picture sits between two texts, so leaving it out of the file must not disturb the order
    // of its neighbours.
    ClipboardAccess::Contents image;
    image.image = png(1000, 500);
    image.imageFormat = QStringLiteral("image/png");
    board.copy(image);
    board.copyText("two");
    EXPECT_FALSE(QFile::exists(path("clipboard.json")));
    // The delay lies between the two steps: 0.9 s after the last copy nothing is written, and at
    // 1.1 s the save is due.
    clock->advance(0.9);
    EXPECT_FALSE(QFile::exists(path("clipboard.json")));
    clock->advance(0.2);
    store->flushSave();
    const std::string bytes = file();
    ASSERT_FALSE(bytes.empty());
    const auto saved = QuorvelKit::ClipHistoryFile::decode(bytes);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 2u);
    EXPECT_EQ((*saved)[0].text, "two");
    struct stat st {};
    ASSERT_EQ(::stat(path("clipboard.json").toLocal8Bit().constData(), &st), 0);
    // The mask drops the file-type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // After a restart the texts are back in order, the image is gone.
    make();
    store->start();
    store->waitUntilLoaded();
    EXPECT_EQ(texts(), (std::vector<std::string>{"two", "one"}));
}

// The stored entry has an id and a kind but no text, so it does not decode. Its bytes must survive
// unchanged under another name, while new copies are saved under the usual one.
TEST_F(ClipboardStoreTest, UnreadableHistoryIsMovedAsideNotOverwritten) {
    TestFiles::writeText(path("clipboard.json").toStdString(), R"([{"id":"x","kind":"text"}])");
    store->start();
    store->waitUntilLoaded();
    EXPECT_TRUE(store->items().empty());
    ASSERT_FALSE(store->movedAsidePath().isEmpty());
    EXPECT_EQ(TestFiles::readText(store->movedAsidePath().toStdString()), R"([{"id":"x","kind":"text"}])");
    board.copyText("new");
    clock->advance(1.1);
    store->flushSave();
    EXPECT_NE(file().find("new"), std::string::npos);
}

TEST_F(ClipboardStoreTest, LongHistoryLoadsItsFirst200) {
    std::vector<ClipEntry> many;
    for (int i = 0; i < 250; ++i) {
        char id[40];
        // Twelve zero-padded digits complete a UUID-shaped id, so entry 7 ends in 000000000007.
        // That makes 36 characters and a terminator, which fit the 40 bytes.
        std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", i);
        many.push_back(
            ClipEntry::make(id, ClipKind::text, "t" + std::to_string(i), QuorvelKit::Date{}, std::nullopt));
    }
    TestFiles::writeText(path("clipboard.json").toStdString(), QuorvelKit::ClipHistoryFile::encode(many));
    store->start();
    store->waitUntilLoaded();
    ASSERT_EQ(store->items().size(), 200u);
    // The file is newest first, so the cut keeps t0 to t199 and drops the oldest fifty.
    EXPECT_EQ(store->items().front().text, "t0");
    // The history is already full, so this copy has to take a place from an older entry for the
    // saved count to stay at 200.
    board.copyText("fresh");
    clock->advance(1.1);
    store->flushSave();
    EXPECT_EQ(QuorvelKit::ClipHistoryFile::decode(file())->size(), 200u);
}

// The history is read off the main thread: start() returns at once, copies
// made meanwhile go in front of what the file held, and no save replaces
// the file before its entries are in.
TEST_F(ClipboardStoreTest, HistoryLoadsInTheBackgroundWithoutLosingEitherSide) {
    std::vector<ClipEntry> stored;
    for (const char* text : {"old one", "old two", "again"})
        stored.push_back(
            ClipEntry::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(),
                            ClipKind::text, text, QuorvelKit::Date{}, std::nullopt));
    const std::string original = QuorvelKit::ClipHistoryFile::encode(stored);
    TestFiles::writeText(path("clipboard.json").toStdString(), original);
    store->start();
    EXPECT_TRUE(store->loading());
    EXPECT_TRUE(store->items().empty());
    board.copyText("new");
    board.copyText("again");
    clock->advance(1.1); // the save comes due while the file is still being read
    // The reader may have finished by now, and then a save is allowed. The file is compared only
    // while loading is still under way.
    if (store->loading()) {
        EXPECT_EQ(file(), original);
    }
    store->waitUntilLoaded();
    // "again" is both in the file and among the new copies. The new one wins and the stored one is
    // dropped, so five entries become four.
    EXPECT_EQ(texts(), (std::vector<std::string>{"again", "new", "old one", "old two"}));
    clock->advance(1.1);
    store->flushSave();
    const auto saved = QuorvelKit::ClipHistoryFile::decode(file());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 4u);
}

// Each entry is capped, so a full history has a bound its reader can hold
// to: a copy too large to keep stays on the clipboard only.
TEST_F(ClipboardStoreTest, CopiesTooLargeForTheHistoryAreNotRecorded) {
    store->start();
    const std::size_t cap = QuorvelKit::ClipboardHistory::kMaxEntryBytes;
    board.copyText(QString(int(cap / 4), QLatin1Char('a'))); // well within
    board.copyText(QString(int(cap), QLatin1Char('b')));     // text and signature together are over
    // Control characters grow sixfold when written: the written size counts.
    board.copyText(QString(int(cap / 8), QChar(0x01)));
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_EQ(store->items()[0].text.size(), cap / 4);
    EXPECT_TRUE(QuorvelKit::ClipboardHistory::fitsHistory(store->items()[0]));
}

TEST_F(ClipboardStoreTest, CopyBackMovesToTopSwallowsItsOwnChangeAndFlashes) {
    store->start();
    board.copyText("first");
    board.copyText("second");
    // Taken by value, because copy() reorders the list and index 1 then holds another entry.
    const ClipEntry first = store->items()[1];
    clock->advance(30);
    ASSERT_TRUE(store->copy(first));
    EXPECT_EQ(board.now.text, std::optional<QString>("first"));
    EXPECT_EQ(texts(), (std::vector<std::string>{"first", "second"}));
    // The same id with a new date shows that the existing entry was moved, not replaced by a fresh
    // one.
    EXPECT_EQ(store->items()[0].id, first.id);
    EXPECT_EQ(store->items()[0].date, clock->now());
    EXPECT_EQ(live.flash(), std::optional<QString>("Copied"));
    EXPECT_EQ(store->items().size(), 2u); // the clipboard's own report recorded nothing
}

// What the app's own tools copy (an emoji, a converted figure) is a copy
// like any other; only the store putting an entry back is not.
TEST_F(ClipboardStoreTest, TheAppsOwnCopiesAreRecordedOnlyItsCopyBackIsNot) {
    store->start();
    ClipboardAccess::Contents emoji;
    emoji.text = QStringLiteral("\U0001F600");
    emoji.formats = {QStringLiteral("text/plain")};
    emoji.ours = true; // this process owns the clipboard now
    board.copy(emoji);
    ASSERT_EQ(texts(), (std::vector<std::string>{"\U0001F600"}));
    board.copyText("from elsewhere");
    clock->advance(5);
    ASSERT_TRUE(store->copy(store->items()[1])); // the emoji, back on top
    EXPECT_EQ(texts(), (std::vector<std::string>{"\U0001F600", "from elsewhere"}));
    EXPECT_EQ(store->changeCount(), 3); // the copy-back was seen, not recorded
    // This copy is marked as the app's own and comes right after a copy-back. It must still be
    // recorded, so the skip covers the store's own change and not whatever follows it.
    ClipboardAccess::Contents converted;
    converted.text = QStringLiteral("12.5 km");
    converted.ours = true;
    board.copy(converted);
    EXPECT_EQ(texts(), (std::vector<std::string>{"12.5 km", "\U0001F600", "from elsewhere"}));
}

// A copy is credited to the program owning the selection: the active
// window is often the notch, which did not make it. No owner, no name.
TEST_F(ClipboardStoreTest, TheSourceIsTheSelectionOwnerNotTheActiveWindow) {
    // Captured by reference, so the test can change the owner between copies without building
    // another store.
    QString owner;
    make(ClipboardApps{[] {
                           return WindowApp{QStringLiteral("Quorvel"), {QStringLiteral("quorvel")}};
                       },
                       [&owner] {
                           return WindowApp{owner, {owner.toLower()}};
                       }});
    store->start();
    owner = QStringLiteral("Mousepad");
    board.copyText("typed in an editor");
    EXPECT_EQ(store->items()[0].app, std::optional<std::string>("Mousepad"));
    owner.clear(); // xclip's window has no class
    board.copyText("from a terminal");
    // An empty owner name gives no source at all. Falling back to the active window would credit
    // Quorvel.
    EXPECT_EQ(store->items()[0].app, std::nullopt);
}

// A 1-bit palette PNG: its thumbnail is the picture made smaller, in its
// own two colours, not noise.
TEST_F(ClipboardStoreTest, APalettePictureOfOneBitMakesAFaithfulThumbnail) {
    store->start();
    ClipboardAccess::Contents image;
    image.image = twoColourPalettePng();
    image.imageFormat = QStringLiteral("image/png");
    image.formats = {QStringLiteral("image/png")};
    board.copy(image);
    ASSERT_EQ(store->items().size(), 1u);
    const QImage thumb = store->thumbnail(store->items()[0]);
    // The size is asserted first, so the check of the two halves runs only on a picture of the
    // expected shape.
    ASSERT_EQ(thumb.size(), QSize(128, 64));
    EXPECT_TRUE(showsTheTwoHalves(thumb));
}

TEST_F(ClipboardStoreTest, RefusedCopyBackChangesNothingAndShowsNoCopied) {
    store->start();
    board.copyText("first");
    board.copyText("second");
    // A copy of the whole list, so the later comparison also catches a changed order or date. The
    // entry tried is the lower one, which a successful copy would have moved.
    const auto before = store->items();
    board.refuse = true;
    EXPECT_FALSE(store->copy(before[1]));
    EXPECT_EQ(store->items(), before);
    EXPECT_NE(live.flash(), std::optional<QString>("Copied"));
}

TEST_F(ClipboardStoreTest, PicturesAreKeptSmallAndFreedWithTheirEntry) {
    store->start();
    ClipboardAccess::Contents image;
    image.image = png(1000, 500);
    image.imageFormat = QStringLiteral("image/png");
    board.copy(image);
    const ClipEntry entry = store->items()[0];
    EXPECT_EQ(entry.kind, ClipKind::image);
    EXPECT_EQ(entry.text, "Image 1000\u00d7500");
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix. Its six characters are the 6 in the next check.
    EXPECT_EQ(entry.signature.rfind("image:", 0), 0u);
    EXPECT_EQ(entry.signature.size(), 6u + 64u);
    const QImage thumb = store->thumbnail(entry);
    EXPECT_EQ(thumb.size(), QSize(128, 64));
    EXPECT_TRUE(store->hasPicture(entry.id));
    // The same picture again: one entry, the thumbnail kept.
    board.copy(image);
    ASSERT_EQ(store->items().size(), 1u);
    // Equal cache keys mean the same image data, so the thumbnail was not made a second time.
    EXPECT_EQ(store->thumbnail(store->items()[0]).cacheKey(), thumb.cacheKey());
    store->remove(store->items()[0]);
    EXPECT_EQ(store->pictureBytes(), 0);
    EXPECT_TRUE(store->thumbnail(entry).isNull());

    struct Case {
        QSize picture, thumb;
    };
    // The longer side is limited to 128: 1000×500 shrinks by 0.128 to 128×64. A picture already
    // within the limit is not enlarged, and the 0.128 pixels left of a height of 1 are held at 1.
    for (const Case& c :
         {Case{{1000, 500}, {128, 64}}, Case{{100, 50}, {100, 50}}, Case{{1000, 1}, {128, 1}}})
        EXPECT_EQ(ClipboardStore::thumbnailSize(c.picture), c.thumb);
}

TEST_F(ClipboardStoreTest, SearchFoldsCaseAndAccentsAndRemovalsCoalesceIntoOneWrite) {
    store->start();
    board.copyText("Caf\u00e9 cr\u00e8me");
    board.copyText("tea");
    board.copyText("water");
    EXPECT_EQ(store->filter(QStringLiteral("CAFE"), std::nullopt).size(), 1u);
    // A query of only spaces counts as no query, leaving the kind as the sole filter.
    EXPECT_EQ(store->filter(QStringLiteral("  "), ClipKind::text).size(), 3u);
    clock->advance(2);
    store->flushSave();
    // With the old file gone, its reappearance marks the next write.
    QFile::remove(path("clipboard.json"));
    store->remove(store->items()[0]);
    clock->advance(0.5);
    store->remove(store->items()[0]);
    // This is 1.4 s after the first removal but 0.9 s after the second. Still no file, so the
    // second removal restarted the wait.
    clock->advance(0.9);
    EXPECT_FALSE(QFile::exists(path("clipboard.json")));
    clock->advance(0.2);
    store->flushSave();
    const auto saved = QuorvelKit::ClipHistoryFile::decode(file());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1u);
    store->clear();
    clock->advance(1.1);
    store->flushSave();
    // Clearing writes an empty list and keeps the file.
    EXPECT_EQ(file(), "[]");
}

// A waiting store leaves no timer on the clock, so it does not poll. A copy adds one for the save,
// and it is gone once the save is done.
TEST_F(ClipboardStoreTest, IdleStoreSchedulesNothing) {
    store->start();
    EXPECT_EQ(clock->pendingCount(), 0);
    board.copyText("x");
    EXPECT_EQ(clock->pendingCount(), 1); // the save
    clock->advance(1.1);
    store->flushSave();
    EXPECT_EQ(clock->pendingCount(), 0);
}
