/*
 * Drives the shelf from adding a file to showing it: work is handed to a store, its file queue
 * runs to idle, the event loop delivers the results, and the tests then read the item list, the
 * disk, the flash message and the widget. Results arrive late, so adds, pastes, drops and reloads
 * are drained before they are read, while remove and clear take items off the list at once. Expiry
 * and animation follow a virtual clock and hand-stepped frames, which lets a week or half a breath
 * pass without waiting. Tests that play a second start build another store over a folder already
 * in use.
 */
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Foundation/ArmedAction.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Shelf/ShelfTool.h"
#include "tests/support/CaptureFixtures.h"
#include "tests/support/PalettePicture.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/ShapingCount.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

using namespace Quorvel;
using QuorvelKit::ShelfRetention;

namespace {

// Owns one store and the parts it is built from. The tool is made by the tests that need a widget;
// the others leave it null.
class ShelfTest : public CaptureFixture {
protected:
    // The base setup runs first, before its clock and path() are used here.
    void SetUp() override {
        CaptureFixture::SetUp();
        // Items are dated by the file system: the virtual clock starts at
        // the real time.
        clock->setNow(QuorvelKit::Date::fromUnix(double(std::time(nullptr))));
        // The defaults must exist before the next line, which dereferences them to build the
        // store.
        defaults = std::make_unique<UserDefaults>(path("defaults.json"));
        store = std::make_unique<ShelfStore>(path("Shelf"), *defaults, live);
    }
    // Writes a small file outside the shelf and returns its path. The default text is 4 bytes
    // long, and the size sums in the tests count on that: "a.txt" and "bbbb" make 8.
    QString source(const QString& name, const std::string& text = "data") {
        const QString p = path("src/" + name);
        TestFiles::writeText(p.toStdString(), text);
        return p;
    }
    // Waits for the file queue and delivers its results.
    void drain() {
        // Waiting and delivering alternate because a delivered result may queue further work; a
        // single round would catch only the first step. The count is a fixed bound, not a test for
        // being finished.
        for (int i = 0; i < 5; ++i) {
            store->waitUntilIdle();
            QCoreApplication::processEvents();
        }
    }
    // Gives the names in the store's own order, where the newest comes first. Tests that add
    // several items at once sort the list before comparing it.
    QStringList names() const {
        QStringList out;
        for (const auto& i : store->items())
            out << i.name();
        return out;
    }

    // The order of these members matters. They are destroyed from the bottom up, so the tool goes
    // before the thumbnails and the store it was given, and the store before the defaults and the
    // live status.
    LiveStatus live;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<ShelfStore> store;
    ShelfThumbnails thumbnails;
    std::unique_ptr<ShelfTool> tool;
};

// Encodes a plain 40 by 20 picture in memory. Its encoded size shows up in the tour, which expects
// a label of 129 bytes, so a change of size, format or colour here can break that test.
QByteArray pngBytes() {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    // The buffer writes straight into the byte array and has to be open before the image is saved
    // to it.
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

} // namespace

// Without a stored value the retention is a week. A stored text the store doesn't recognise reads
// as a week too, and stays in the defaults as it was.
TEST_F(ShelfTest, FreshShelfAndStoredRetention) {
    EXPECT_EQ(store->retention(), ShelfRetention::week);
    store->reload(std::nullopt);
    drain();
    EXPECT_TRUE(QFileInfo(path("Shelf")).isDir());
    EXPECT_TRUE(store->items().empty());
    defaults->set(QStringLiteral("shelf.retention"), QStringLiteral("Month"));
    // A second store is built because the value was set after the first one had been made.
    ShelfStore odd(path("Shelf"), *defaults, live);
    EXPECT_EQ(odd.retention(), ShelfRetention::week);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("shelf.retention")),
              std::optional<QString>("Month")); // not rewritten
}

TEST_F(ShelfTest, AddingCountsWhatWasCopied) {
    // One path of the three doesn't exist. The message counts the two copies made, not the three
    // asked for, and the total is 4 + 4 = 8 bytes.
    store->addFiles({source("a.txt"), path("src/missing.txt"), source("b.txt", "bbbb")});
    drain();
    EXPECT_EQ(store->items().size(), 2u);
    EXPECT_EQ(live.flash(), std::optional<QString>("2 files added"));
    EXPECT_EQ(store->totalBytes(), 8);
    store->addFiles({source("a.txt")}); // the same name again: its own folder
    drain();
    EXPECT_EQ(names().count("a.txt"), 2);
    EXPECT_EQ(live.flash(), std::optional<QString>("Added to Shelf"));
    // A marker message: if it is still there after the failed add, the store said nothing.
    live.showFlash(QStringLiteral("-"));
    store->addFiles({path("src/nothing-here")});
    drain();
    EXPECT_EQ(live.flash(), std::optional<QString>("-"));
    // Three folders are left for three good copies: a.txt, b.txt and a.txt again. The two missing
    // sources leave none behind.
    EXPECT_EQ(QDir(path("Shelf")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
              3);                                      // the failed folder is gone
    EXPECT_TRUE(QFileInfo::exists(path("src/a.txt"))); // the original stays put
}

// A copied folder brings its nested files along but leaves out symbolic links, both the one to a
// file and the one to a directory, so nothing from outside the folder comes in.
TEST_F(ShelfTest, FoldersAreCopiedWholeWithoutFollowingLinksOut) {
    TestFiles::writeText(path("outside/secret.txt").toStdString(), "secret");
    TestFiles::writeText(path("src/Project/readme.md").toStdString(), "hello");
    TestFiles::writeText(path("src/Project/sub/deep.txt").toStdString(), "deep");
    std::filesystem::create_symlink(path("outside/secret.txt").toStdString(),
                                    path("src/Project/link.txt").toStdString());
    std::filesystem::create_symlink(path("outside").toStdString(), path("src/Project/linkdir").toStdString());
    QDir().mkpath(path("src/Tool.app/Contents"));
    // The second path ends in a slash, and the item must still get its kind from the name before
    // it: the detail below reads "APP".
    store->addFiles({path("src/Project"), path("src/Tool.app/")});
    drain();
    ASSERT_EQ(store->items().size(), 2u);
    // Folders carry no byte count at all, rather than a count of zero, which is why the total
    // stays 0 although the project holds text.
    for (const auto& item : store->items()) {
        EXPECT_FALSE(item.bytes.has_value());
        EXPECT_EQ(item.detail(), item.name() == "Project" ? "Folder" : "APP");
    }
    EXPECT_EQ(store->totalBytes(), 0);
    // Both folders come from one add, so the test looks for the project by name instead of relying
    // on its place in the list.
    const auto& project = store->items()[0].name() == "Project" ? store->items()[0] : store->items()[1];
    EXPECT_EQ(TestFiles::readText((project.path + "/sub/deep.txt").toStdString()), "deep");
    EXPECT_FALSE(QFileInfo::exists(project.path + "/link.txt"));
    EXPECT_FALSE(QFileInfo::exists(project.path + "/linkdir"));
}

// Names given with data may hold a leading dot or path steps. ".profile" is stored as "profile",
// and "../../escape" keeps only its last part, "escape".
TEST_F(ShelfTest, NamesAreMadeSafe) {
    store->addData({{QStringLiteral(".profile"), "x"}, {QStringLiteral("../../escape"), "y"}});
    drain();
    QStringList n = names();
    n.sort();
    EXPECT_EQ(n, (QStringList{"escape", "profile"}));
    for (const auto& item : store->items()) {
        EXPECT_FALSE(item.name().startsWith('.'));
        // The file must sit directly in its item's own folder; this would fail if a path step in
        // the name had taken effect.
        EXPECT_EQ(QFileInfo(item.path).absolutePath(), item.folder);
    }
}

// Expiry is measured from the item's addedAt against the virtual clock. It is applied on a reload
// and also when the retention changes.
TEST_F(ShelfTest, ExpiryOnReloadAndRetentionChange) {
    store->addFiles({source("old.txt")});
    drain();
    ASSERT_EQ(store->items().size(), 1u);
    const auto added = store->items()[0].addedAt;
    // A week is 7 * 86400 = 604800 seconds. Five seconds short of it the item stays, and one
    // second past it the item goes.
    clock->setNow(added.adding(604800 - 5));
    store->reload(ShelfRetention::week);
    drain();
    EXPECT_EQ(store->items().size(), 1u);
    clock->setNow(added.adding(604800 + 1));
    store->reload(ShelfRetention::week);
    drain();
    EXPECT_TRUE(store->items().empty());

    // The retention has to be forever before the next file is added: the file system dates the
    // copy with the real time while the clock already stands a week ahead, so under a week it
    // would count as expired.
    store->setRetention(ShelfRetention::forever);
    store->addFiles({source("kept.txt")});
    drain();
    clock->setNow(clock->now().adding(2 * 86400.0));
    store->reload(ShelfRetention::forever);
    drain();
    EXPECT_EQ(store->items().size(), 1u);
    // No reload follows. Changing the retention is enough to drop the item, now more than a day
    // old, and it also writes the new value to the defaults.
    store->setRetention(ShelfRetention::day);
    drain();
    EXPECT_TRUE(store->items().empty());
    EXPECT_EQ(defaults->stringValue(QStringLiteral("shelf.retention")), std::optional<QString>("day"));
}

// The shelf lists only what has the shape of an item, a folder with something in it. A loose file,
// an empty folder and a hidden folder are passed over.
TEST_F(ShelfTest, StrayFilesAndEmptyFoldersAreNeitherListedNorDeleted) {
    QDir().mkpath(path("Shelf/EMPTY"));
    TestFiles::writeText(path("Shelf/stray.txt").toStdString(), "s");
    TestFiles::writeText(path("Shelf/.hidden/x").toStdString(), "h");
    store->reload(ShelfRetention::day);
    drain();
    EXPECT_TRUE(store->items().empty());
    // Clearing an empty list must not wipe the shelf's folder: the loose file and the empty folder
    // are still there afterwards.
    store->clear();
    drain();
    EXPECT_TRUE(QFileInfo::exists(path("Shelf/stray.txt")));
    EXPECT_TRUE(QFileInfo(path("Shelf/EMPTY")).isDir());
}

// A scan queued before a removal works from an older view of the disk, so its late result must not
// bring the removed item back.
TEST_F(ShelfTest, RemoveWinsOverAScanStillRunning) {
    store->addFiles({source("a.txt"), source("b.txt")});
    drain();
    ASSERT_EQ(store->items().size(), 2u);
    const QString gone = store->items()[0].folder;
    store->reload(std::nullopt); // its result would still list the item
    store->remove(gone);
    // Checked before draining on purpose: the item leaves the list at once. Its folder is checked
    // only after the drain, when the queue has done its work.
    EXPECT_EQ(store->items().size(), 1u);
    drain();
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_NE(store->items()[0].folder, gone);
    EXPECT_FALSE(QFileInfo::exists(gone));
}

// Each clipboard below offers a richer kind beside text, or text alone, to pin down which kind
// wins. The items pile up in the one store, so each new one is read from the front of the list.
TEST_F(ShelfTest, PasteTakesFilesThenPicturesThenText) {
    QMimeData both;
    both.setUrls({QUrl::fromLocalFile(source("doc.txt"))});
    both.setText(QStringLiteral("ignored"));
    store->paste(&both);
    drain();
    EXPECT_EQ(names(), QStringList{"doc.txt"});

    QMimeData picture;
    // The picture wins over the text beside it. Its name is only checked at both ends, since the
    // middle isn't fixed here.
    picture.setData(QStringLiteral("image/png"), pngBytes());
    picture.setText(QStringLiteral("ignored"));
    store->paste(&picture);
    drain();
    EXPECT_TRUE(names().first().startsWith("Pasted image "));
    EXPECT_TRUE(names().first().endsWith(".png"));

    QMimeData link;
    // Text that is a single web address becomes a link file named after the host. The spaces
    // around the address are gone from the one stored.
    link.setText(QStringLiteral("  https://example.com/page  "));
    store->paste(&link);
    drain();
    EXPECT_EQ(names().first(), "example.com.webloc");
    EXPECT_EQ(QuorvelKit::ShelfPaste::weblocURL(TestFiles::readText(store->items()[0].path.toStdString())),
              std::optional<std::string>("https://example.com/page"));

    QMimeData words;
    // Plain words become a text file with their content untouched, outer spaces included; trimming
    // serves only to recognise links and blank text.
    words.setText(QStringLiteral(" two words "));
    store->paste(&words);
    drain();
    EXPECT_TRUE(names().first().startsWith("Pasted text "));
    EXPECT_EQ(TestFiles::readText(store->items()[0].path.toStdString()), " two words ");

    QMimeData blank;
    // Nothing is left of this text once trimmed, so no item is made and a message says so.
    blank.setText(QStringLiteral(" \n "));
    const auto before = store->items().size();
    store->paste(&blank);
    drain();
    EXPECT_EQ(live.flash(), std::optional<QString>("Nothing to paste"));
    EXPECT_EQ(store->items().size(), before);
}

// A name that can't be decoded must not cost the user the file: it is copied with its content
// intact and a replacement character in the name, and the message mentions the renaming.
TEST_F(ShelfTest, AFileNamedInBytesThatAreNotUtf8IsCopiedAndTold) {
    // As another program hands files over: a URI list whose Latin-1 "é"
    // (0xE9) is no UTF-8, beside an ordinary name.
    const QByteArray odd = QFile::encodeName(path("src")) + "/caf\xE9.txt";
    QDir().mkpath(path("src"));
    {
        // The file is made through the C library with raw bytes, because a QString can't carry the
        // lone 0xE9 byte to the file system.
        std::FILE* file = std::fopen(odd.constData(), "wb");
        ASSERT_TRUE(file);
        std::fputs("latin", file);
        std::fclose(file);
    }
    // Percent encoding turns the byte into %E9 and leaves the slashes alone, so the list is plain
    // ASCII. Each entry of a URI list ends in a carriage return and line feed.
    const QByteArray list = "file://" + odd.toPercentEncoding("/") + "\r\n" +
                            QUrl::fromLocalFile(source("plain.txt")).toEncoded() + "\r\n";
    // Pasting and dropping must treat the same list alike. The shelf is emptied before each pass,
    // so both expect the same two names.
    for (const bool asDrop : {false, true}) {
        store->clear();
        drain();
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), list);
        if (asDrop)
            store->drop(&data);
        else
            store->paste(&data);
        drain();
        QStringList got = names();
        got.sort();
        EXPECT_EQ(got, (QStringList{QStringLiteral("caf\uFFFD.txt"), QStringLiteral("plain.txt")})) << asDrop;
        EXPECT_EQ(live.flash(), std::optional<QString>("2 files added, 1 renamed: its name wasn't UTF-8"));
        for (const auto& item : store->items()) {
            if (item.name().startsWith(QLatin1String("caf"))) {
                EXPECT_EQ(TestFiles::readText(item.path.toStdString()), "latin");
            }
        }
    }
}

// One drop may mix kinds: the local file is copied, the web address becomes a link file named
// after its host, and the mail address yields no item.
TEST_F(ShelfTest, DropsSplitFilesFromLinksAndSkipMailLinks) {
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(source("one.txt")), QUrl(QStringLiteral("https://example.org/x")),
                  QUrl(QStringLiteral("mailto:a@b.c"))});
    store->drop(&drop);
    drain();
    QStringList n = names();
    n.sort();
    EXPECT_EQ(n, (QStringList{"example.org.webloc", "one.txt"}));
}

// Walks the widget through its states in one go, from the empty zone to a filled grid and back to
// empty, so each block starts from what the one before left.
TEST_F(ShelfTest, ToolShowsZoneGridSummaryAndTwoStepClear) {
    tool = std::make_unique<ShelfTool>(*store, thumbnails);
    tool->resize(640, 300);
    tool->show();
    drain();
    EXPECT_TRUE(tool->showsEmptyZone());
    EXPECT_EQ(tool->emptyTitle(), "Drop files here");
    tool->setTargeted(true);
    EXPECT_EQ(tool->emptyTitle(), "Release to add");
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(source("a.txt", "12345"))});
    // Dropping ends the drag as well: the highlight is off at once, before the copy has been
    // drained.
    tool->dropData(&drop);
    EXPECT_FALSE(tool->targeted());
    drain();
    EXPECT_FALSE(tool->showsEmptyZone());
    EXPECT_EQ(tool->summaryText(), "1 item \u00B7 5 bytes");
    ASSERT_EQ(tool->tiles().size(), 1u);
    EXPECT_EQ(tool->tiles()[0]->accessibleName(), "a.txt, 5 bytes");
    // A right click on the tile opens its menu: its actions, read off the
    // menu on screen, then closed.
    QStringList titles;
    QTimer closer; // looks for the menu once it is up, reads it, closes it
    // The menu is found as the active popup, so the first ticks may find none and simply try
    // again. A separator is recorded as an empty string, which is the third entry expected below.
    QObject::connect(&closer, &QTimer::timeout, [&titles, &closer] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (const QAction* action : menu->actions())
            titles << (action->isSeparator() ? QString() : action->text());
        menu->close();
        closer.stop();
    });
    closer.start(10);
    QuorvelTest::UserInput::click(tool->tiles()[0], Qt::RightButton);
    // The menu comes up without a loop of its own: the click returns first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !titles.isEmpty(); }, 3000));
    EXPECT_EQ(titles, (QStringList{"Open", "Show in file manager", "", "Remove"}));

    QDir().mkpath(path("src/Folder/x"));
    // Clearing and adding are called back to back without a drain between them; the single item
    // that results shows that the clear doesn't take the later add with it.
    store->clear();
    store->addFiles({path("src/Folder")});
    drain();
    EXPECT_EQ(tool->summaryText(), "1 item"); // folders add no size

    tool->setTargeted(true);
    EXPECT_TRUE(tool->dropMoreTile()->targeted());
    EXPECT_EQ(tool->dropMoreTile()->borderOpacity(), 0.8);
    tool->setTargeted(false);

    // The first click only arms the button. Three seconds later it has disarmed by itself with the
    // item still there, so clearing takes a fresh click and then one on the chip.
    QuorvelTest::UserInput::click(tool->clearButton());
    EXPECT_TRUE(tool->clearArm().armed());
    clock->advance(3.0);
    EXPECT_FALSE(tool->clearArm().armed());
    EXPECT_EQ(store->items().size(), 1u);
    QuorvelTest::UserInput::click(tool->clearButton());
    QuorvelTest::UserInput::click(tool->clearAllChip());
    // No drain is needed here, since clearing empties the list and brings back the empty zone at
    // once.
    EXPECT_TRUE(store->items().empty());
    EXPECT_TRUE(tool->showsEmptyZone());
}

// Takes pictures of the empty, targeted and filled shelf in every theme style and checks the texts
// each one shows.
TEST_F(ShelfTest, Tour) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        // The store outlives each pass, so it is emptied first; otherwise the second look would
        // start with four items instead of the empty zone.
        store->clear();
        drain();
        tool = std::make_unique<ShelfTool>(*store, thumbnails);
        tool->resize(660, 300);
        tool->show();
        drain();
        settle();
        EXPECT_TRUE(saveTour(*tool, "shelf", "empty-" + lookName(look)));
        expectShows(*tool, {"Drop files here to add them to the shelf", "Paste"}, "empty-" + lookName(look));
        tool->setTargeted(true);
        settle();
        EXPECT_TRUE(saveTour(*tool, "shelf", "empty-targeted-" + lookName(look)));
        expectShows(*tool, {"Drop files here to add them to the shelf"}, "empty-targeted-" + lookName(look));
        tool->setTargeted(false);
        QFile picture(path("src/Sunset.png"));
        QDir().mkpath(path("src"));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write(pngBytes());
        picture.close();
        QDir().mkpath(path("src/Holiday photos"));
        // The sizes add up to 48,000 + 129 + 5 = 48,134 bytes, shown as 48 KB in units of a
        // thousand. The folder counts as an item but adds no size.
        store->addFiles({source("Quarterly report.pdf", std::string(48'000, 'x')), path("src/Sunset.png"),
                         path("src/Holiday photos"), source("notes.txt", "notes")});
        drain();
        settle();
        // The tile previews come from the thumbnails and not from the store's queue, so the drain
        // doesn't wait for them; these extra turns give them a chance to arrive before the picture
        // is taken.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
        settle();
        EXPECT_TRUE(saveTour(*tool, "shelf", "filled-" + lookName(look)));
        expectShows(*tool,
                    {"notes.txt, 5 bytes", "Holiday photos, Folder", "Sunset.png, 129 bytes",
                     "Quarterly report.pdf, 48 KB", "4 items · 48 KB"},
                    "filled-" + lookName(look));
    }
}

// A 1-bit palette PNG on the shelf: its tile's preview is the picture made
// smaller, in its own two colours, not noise.
TEST_F(ShelfTest, APalettePictureOfOneBitMakesAFaithfulPreview) {
    const QString picture = path("src/Two colours.png");
    TestFiles::writeText(picture.toStdString(), twoColourPalettePng(QSize(1000, 500)).toStdString());
    store->addFiles({picture});
    drain();
    ASSERT_EQ(store->items().size(), 1u);
    QImage preview;
    QObject context;
    // The size a tile asks for at a device pixel ratio of 1.
    thumbnails.request(store->items()[0].path, 240, &context, [&](QImage image) { preview = image; });
    // The preview comes back through the event loop, so waiting and delivering alternate as in
    // drain(). The loop ends early once the callback has filled the image.
    for (int i = 0; i < 5 && preview.isNull(); ++i) {
        thumbnails.waitUntilIdle();
        QCoreApplication::processEvents();
    }
    // The 240 limits the longer side: 1000 by 500 shrinks by 0.24 to 240 by 120. The size is
    // asserted first, because a null or wrong image would make the check of the halves
    // meaningless.
    ASSERT_EQ(preview.size(), QSize(240, 120));
    EXPECT_TRUE(showsTheTwoHalves(preview));
}

// Breath runs from 0 to 1 over 0.9 s along the ease-out curve.
TEST_F(ShelfTest, EmptyZoneBreathesOnceWithAnEaseOutAndStops) {
    tool = std::make_unique<ShelfTool>(*store, thumbnails);
    tool->resize(640, 300);
    tool->show();
    EXPECT_DOUBLE_EQ(tool->breath(), 0);
    // Half of the 0.9 s, so the curve is compared at 0.5. The tolerance leaves room for the 0.01 s
    // frame steps.
    frames_->run(0.45, 0.01);
    EXPECT_NEAR(tool->breath(), QuorvelKit::TimingCurve::easeOut().progress(0.5), 0.03);
    // This brings the time to 0.95 s, just past the end, where the breath must rest at exactly 1.
    frames_->run(0.5, 0.01);
    EXPECT_DOUBLE_EQ(tool->breath(), 1);
    EXPECT_FALSE(driver().isTicking()); // one breath, no repeat
    // Shown again with Reduce Motion: no breath at all.
    tool->hide();
    driver().setReduceMotion(true);
    tool->show();
    EXPECT_FALSE(driver().isTicking());
}

// The empty zone breathes in each time it appears (each switch to the
// tool makes it anew): its tints and circle change on every frame, but its
// dashed outline is stroked once for the size and shown at the breath's
// opacity.
TEST_F(ShelfTest, TheEmptyZonesBreathStrokesItsOutlineOnce) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        tool = std::make_unique<ShelfTool>(*store, thumbnails);
        tool->resize(640, 300);
        tool->show();
        int frames = 0;
        // Each frame drawn whole, as a transition's picture of the tool is.
        for (; frames < 120 && tool->breath() < 1; ++frames) {
            frames_->advance(1.0 / 60);
            (void)tool->grab();
        }
        EXPECT_GT(frames, 30) << "the breath takes its 0.9 s";
        EXPECT_EQ(tool->emptyZoneOutlines(), 1) << lookName(look).toStdString();
        tool->resize(600, 300);
        (void)tool->grab();
        EXPECT_EQ(tool->emptyZoneOutlines(), 2) << "a new size strokes it again";
        // The tool is destroyed while its look is still in force, and the next pass then starts
        // without an old one.
        tool.reset();
    }
}

// The panel draws the tool afresh on each frame of an entrance or a glide
// with the same words: drawing it again shapes none of them, empty or full,
// while a file is dragged over it or not.
TEST_F(ShelfTest, DrawingTheSameTextsAgainShapesNone) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        const std::string name = lookName(look).toStdString();
        tool = std::make_unique<ShelfTool>(*store, thumbnails);
        tool->resize(640, 300);
        tool->show();
        drain();
        // Lets running animations finish and draws once, so that first-time shaping is over before
        // counting starts. The counter is a running total, so only its growth over five more
        // drawings is compared.
        const auto shapesNone = [&](const char* what) {
            frames_->run(2.0);
            (void)tool->grab();
            const std::uint64_t before = QuorvelTest::shapingCalls();
            for (int i = 0; i < 5; ++i)
                (void)tool->grab();
            EXPECT_EQ(QuorvelTest::shapingCalls() - before, 0u) << what << " in " << name;
        };
        ASSERT_TRUE(tool->showsEmptyZone());
        shapesNone("the empty zone");
        tool->setTargeted(true);
        shapesNone("the empty zone under a drag");
        tool->setTargeted(false);
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(source("a rather long name for a shelf tile.txt", "12345")),
                      QUrl::fromLocalFile(source("b.txt", "1234567"))});
        tool->dropData(&drop);
        drain();
        ASSERT_FALSE(tool->showsEmptyZone());
        shapesNone("the tiles and the bar");
        tool->setTargeted(true);
        shapesNone("the tiles under a drag");
        tool.reset();
        // The store is emptied for the next look, which asserts that it starts with the empty
        // zone.
        store->clear();
        drain();
    }
}

// The empty zone's kept outline is laid only along its edges, where the
// dashes are, and looks there as stroked directly.
TEST_F(ShelfTest, TheKeptOutlineLooksAsStrokedDirectly) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        for (double ratio : {1.0, 2.0}) {
            LookGuard guard(look);
            tool = std::make_unique<ShelfTool>(*store, thumbnails);
            tool->resize(640, 300);
            tool->show();
            // No frames run after this, so both drawings below see the same breath and can differ
            // only in how the outline is made.
            frames_->run(0.3); // mid-breath
            // Renders at the given pixel ratio onto an opaque ground. Only DrawChildren is passed,
            // so the widget's own window background is not painted over that fill.
            auto draw = [&] {
                QImage image(tool->size() * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(QColor(12, 14, 18));
                tool->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                return image;
            };
            const QImage kept = draw();
            const int outlines = tool->emptyZoneOutlines();
            // Switches to stroking directly. The outline count must stay where the kept drawing
            // left it, as it counts only outlines made to be kept.
            tool->setKeepsOutline(false);
            const QImage direct = draw();
            EXPECT_EQ(tool->emptyZoneOutlines(), outlines);
            // The outline runs along the edges: the bands 40 points wide
            // there hold all of it (and more than the kept bands).
            const int w = kept.width(), h = kept.height(), band = int(40 * ratio);
            for (const QRect area : {QRect(0, 0, w, band), QRect(0, h - band, w, band), QRect(0, 0, band, h),
                                     QRect(w - band, 0, band, h)})
                EXPECT_LE(QuorvelTest::largestChannelDifference(direct, kept, area), 2)
                    << lookName(look).toStdString() << " at " << ratio << "x";
            tool.reset();
        }
    }
}

// Follows one count through 1, 3, 2 and 3: shown plainly, rolled by an add, rolled by a removal,
// and changed without a roll.
TEST_F(ShelfTest, TheCountRollsUpOnEveryChangeAndNotOnTheFirst) {
    tool = std::make_unique<ShelfTool>(*store, thumbnails);
    tool->resize(640, 300);
    tool->show();
    store->addFiles({source("a.txt", "12345")});
    drain();
    ShelfSummary* summary = tool->summary();
    ASSERT_NE(summary, nullptr);
    // The first count the bar shows is simply there.
    EXPECT_EQ(summary->count().text(), "1");
    EXPECT_FALSE(summary->count().isRolling());

    // Two files of 4 bytes join the one of 5, which gives 13 bytes. The count goes from 1 to 3 in
    // a single roll, with no stop at 2, as the previous text shows.
    store->addFiles({source("b.txt"), source("c.txt")});
    drain();
    EXPECT_EQ(tool->summaryText(), "3 items \u00B7 13 bytes");
    EXPECT_EQ(summary->count().text(), "3");
    EXPECT_EQ(summary->count().previous(), "1");
    ASSERT_TRUE(summary->count().isRolling());
    frames_->run(0.05);
    tool->grab(); // paints mid-roll without trouble
    EXPECT_TRUE(summary->count().isRolling());
    frames_->run(2.0);
    EXPECT_FALSE(summary->count().isRolling());
    // Once the roll is over nothing may keep the frames going, or an idle shelf would go on being
    // redrawn.
    EXPECT_FALSE(driver().isTicking());

    // Removing one (named by the item the store itself holds) rolls as
    // well; a picture of it half-way.
    store->remove(store->items().front().folder);
    drain();
    EXPECT_EQ(summary->count().text(), "2");
    EXPECT_TRUE(summary->count().isRolling());
    frames_->run(0.08);
    EXPECT_TRUE(saveTour(*tool, "motion", "shelf-count-rolling"));
    frames_->run(2.0);

    // Under Reduce Motion the figure changes at once.
    driver().setReduceMotion(true);
    store->addFiles({source("d.txt")});
    drain();
    EXPECT_EQ(summary->count().text(), "3");
    EXPECT_FALSE(summary->count().isRolling());
}

// The shelf lives in the support folder, inside the home folder: pasting the
// home folder must not copy the shelf into itself, nor anything else.
TEST_F(ShelfTest, AFolderHoldingTheShelfOrInsideItIsRefusedAndNothingGrows) {
    const QString home = path("home");
    const QString root = home + "/.local/share/Quorvel/Shelf";
    TestFiles::writeText((home + "/notes.txt").toStdString(), "n");
    // A store of its own, rooted inside the home folder made here, because the fixture's shelf
    // doesn't lie in a folder that could be added to it.
    ShelfStore shelf(root, *defaults, live);
    shelf.addFiles({home + "/notes.txt"});
    shelf.waitUntilIdle();
    QCoreApplication::processEvents();
    shelf.reload(std::nullopt);
    for (int i = 0; i < 5; ++i) {
        shelf.waitUntilIdle();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(shelf.items().size(), 1u);
    // Counts everything below the shelf's root, at any depth. The item count alone would miss a
    // partial copy left on disk.
    const auto countEntries = [&] {
        std::size_t n = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(root.toStdString());
             it != std::filesystem::recursive_directory_iterator(); ++it)
            ++n;
        return n;
    };
    const std::size_t before = countEntries();
    // The link lies outside the shelf's root, so making it after the count was taken doesn't
    // change that count.
    std::filesystem::create_symlink(home.toStdString(), path("link-to-home").toStdString());

    // The sources are the folders above the shelf, written plainly, with a trailing slash and
    // through a link, then the shelf itself, and last an item's folder and file, which get a
    // different message. The table holds its own copies of the paths.
    const struct {
        QString source;
        const char* flash;
    } cases[] = {
        {home, "Can't add a folder that holds the shelf"},
        {home + "/.local", "Can't add a folder that holds the shelf"},
        {home + "/", "Can't add a folder that holds the shelf"},
        {path("link-to-home"), "Can't add a folder that holds the shelf"}, // the link is followed once
        {root, "Can't add a folder that holds the shelf"},
        {shelf.items()[0].folder, "Already on the shelf"},
        {shelf.items()[0].path, "Already on the shelf"},
    };
    for (const auto& c : cases) {
        // The marker is set anew for each case, so a message left over from the case before can't
        // pass for this one's.
        live.showFlash(QStringLiteral("-"));
        shelf.addFiles({c.source});
        for (int i = 0; i < 5; ++i) {
            shelf.waitUntilIdle();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(live.flash(), std::optional<QString>(c.flash)) << c.source.toStdString();
        EXPECT_EQ(shelf.items().size(), 1u) << c.source.toStdString();
        EXPECT_EQ(countEntries(), before) << c.source.toStdString();
    }
}

// The limit covers one paste as a whole, not each file: every case below brings 11 or 12 bytes
// against a limit of 10.
TEST_F(ShelfTest, APasteOverTheLimitIsRefusedWithAMessageAndLeavesNothing) {
    store->setPasteLimit(10);
    TestFiles::writeText(path("src/Big/a.txt").toStdString(), "123456");
    TestFiles::writeText(path("src/Big/b.txt").toStdString(), "123456");
    // The sources are made inside the functions, when a case runs, and not while the table is
    // built. In the third case 6 bytes fit and the next 6 would make 12, so the first file may
    // stay.
    const struct {
        std::function<void()> add;
        const char* what;
    } cases[] = {
        {[&] { store->addFiles({source("big.txt", "12345678901")}); }, "one file"},
        {[&] { store->addFiles({path("src/Big")}); }, "a folder adding up"},
        {[&] {
             store->addFiles({source("six.txt", "123456"), source("six2.txt", "123456")});
         },
         "two files of one paste"},
        {[&] {
             store->addData({{QStringLiteral("t.txt"), QByteArray(11, 'x')}});
         },
         "pasted data"},
    };
    for (const auto& c : cases) {
        store->clear();
        drain();
        live.showFlash(QStringLiteral("-"));
        c.add();
        drain();
        EXPECT_EQ(live.flash(),
                  std::optional<QString>("Too large for the shelf: one paste copies at most 10 bytes"))
            << c.what;
        EXPECT_LE(store->items().size(), 1u) << c.what; // the first of two may fit
        EXPECT_LE(store->totalBytes(), 10) << c.what;
    }
    // A new paste starts with the full limit again: 5 bytes go in although the pastes before it
    // were refused.
    store->addFiles({source("small.txt", "12345")});
    drain();
    EXPECT_EQ(live.flash(), std::optional<QString>("Added to Shelf"));
}

// A copy killed half way (here: its process ends in the middle of writing)
// never shows as an item, and what it left is removed at the next start.
TEST_F(ShelfTest, ACopyKilledHalfWayNeverShowsAndIsSweptAtTheNextStart) {
    const QString root = path("Shelf");
    QDir().mkpath(root);
    // Only the calling thread lives on in the child, so it calls storeOne directly instead of
    // going through a store and its queue. It leaves by _exit on both ways out, which keeps it
    // from running the rest of the tests or their cleanup.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        qint64 budget = 1 << 20;
        (void)ShelfStore::storeOne(
            root,
            [](const QString& folder, qint64&) -> ShelfStore::Written {
                QFile f(folder + "/movie.mkv");
                if (f.open(QIODevice::WriteOnly)) {
                    f.write(QByteArray(4096, 'm'));
                    // The flush puts the bytes on disk now; _exit doesn't write out buffers, and
                    // the file could otherwise be left empty.
                    f.flush();
                }
                ::_exit(9); // killed before the copy completes
            },
            budget);
        ::_exit(0);
    }
    int status = 0;
    // Waiting also reaps the child, so its process id no longer belongs to a process when the
    // sweep looks at the folder it left.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Status 9 proves that the child ended inside the writer. A 0 would mean that storeOne had
    // returned.
    ASSERT_EQ(WEXITSTATUS(status), 9);
    const QStringList left = QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(left.size(), 1) << "the half copy is on disk";
    // A copy in progress sits under a name with the incoming prefix, which is how the scan knows
    // to pass over it and the sweep to find it.
    EXPECT_TRUE(left[0].startsWith(ShelfStore::kIncomingPrefix));
    EXPECT_TRUE(ShelfStore::scan(root, clock->now()).empty()) << "and never listed";

    ShelfStore next(root, *defaults, live); // the next start
    next.reload(std::nullopt);
    next.waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(next.items().empty());
    // Hidden entries are asked for too, so nothing at all may be left in the folder.
    EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // A complete copy takes its item's name; a running process's copy is
    // left alone by the sweep.
    qint64 budget = 100;
    const auto written = ShelfStore::storeOne(
        root,
        [](const QString& folder, qint64&) -> ShelfStore::Written {
            TestFiles::writeText((folder + "/done.txt").toStdString(), "ok");
            return {true, {}};
        },
        budget);
    EXPECT_TRUE(written.ok);
    // The number after the prefix is the id of the process doing the copy, which decides whether
    // the sweep may remove the folder.
    QDir().mkpath(root + "/" + ShelfStore::kIncomingPrefix + "1-ABC"); // pid 1 runs
    EXPECT_EQ(ShelfStore::sweepIncoming(root), 0);
    // The folder in progress is still there, yet the scan lists only the finished copy.
    const auto items = ShelfStore::scan(root, clock->now());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name(), "done.txt");
}

TEST_F(ShelfTest, ANameWithControlCharactersShowsThemEscapedOnOneLine) {
    ShelfItem item;
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"two\nlines.txt", "two\\nlines.txt"},
        {"cr\r\ntab\t.txt", "cr\\r\\ntab\\t.txt"},
        {QString("bell") + QChar(7) + "x", "bell\\u0007x"},
        {QString("para") + QChar(0x2029) + "x", "para\\u2029x"},
        {"caf\u00e9 \u2603.txt", "caf\u00e9 \u2603.txt"},
        // Bidi controls would reorder what is shown: a program posing as a picture.
        {"rtl\u202Egnp.exe", "rtl\\u202egnp.exe"},
        {"a\u2066b\u2069\u200Fc\u061C.txt", "a\\u2066b\\u2069\\u200fc\\u061c.txt"},
        {"\u05e9\u05dc\u05d5\u05dd.txt", "\u05e9\u05dc\u05d5\u05dd.txt"}, // right-to-left letters stay
    };
    for (const auto& c : cases) {
        // Only the path is set, which is enough: the shown name is worked out from its last part.
        item.path = "/shelf/ID/" + c.name;
        EXPECT_EQ(item.shownName(), c.shown) << c.name.toStdString();
    }
    // The line break stays in the stored name and is escaped only for showing, so the tile still
    // reads as one line. One byte is written in the singular.
    store->addData({{QStringLiteral("first line\nsecond line.txt"), "x"}});
    drain();
    tool = std::make_unique<ShelfTool>(*store, thumbnails);
    tool->resize(640, 300);
    tool->show();
    drain();
    ASSERT_EQ(tool->tiles().size(), 1u);
    EXPECT_EQ(tool->tiles()[0]->accessibleName(), "first line\\nsecond line.txt, 1 byte");
    settle();
    EXPECT_TRUE(saveTour(*tool, "shelf", "line-break-name"));
    expectShows(*tool, {"first line\\nsecond line.txt, 1 byte"}, "line-break-name");
}

// A long shelf makes tiles only for the rows in view and around them;
// scrolling brings the others in.
TEST_F(ShelfTest, ALongShelfMakesTilesAsTheyScrollIn) {
    const QString root = path("Shelf");
    // The items are laid straight on disk, one folder with one file each, which avoids 600 copies
    // through the queue. The number is padded to four digits and fills both places marked %2.
    for (int i = 0; i < 600; ++i)
        TestFiles::writeText(QString("%1/ITEM%2/f%2.txt").arg(root).arg(i, 4, 10, QChar('0')).toStdString(),
                             "x");
    store->reload(std::nullopt);
    drain();
    ASSERT_EQ(store->items().size(), 600u);
    tool = std::make_unique<ShelfTool>(*store, thumbnails);
    tool->resize(640, 300);
    tool->show();
    drain();
    const auto made = tool->tiles().size();
    // The bounds are loose on purpose: some tiles must exist, but far fewer than the 600 items,
    // whatever number of rows fits the window.
    EXPECT_GT(made, 0u);
    EXPECT_LT(made, 100u);
    EXPECT_EQ(tool->tiles().front()->item(), store->items().front());

    auto* bar = tool->scrollArea()->verticalScrollBar();
    // Jumping to the end must swap the tiles rather than add to them: the last item gets one, and
    // the number stays below 100.
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    ASSERT_FALSE(tool->tiles().empty());
    EXPECT_EQ(tool->tiles().back()->item(), store->items().back());
    EXPECT_LT(tool->tiles().size(), 100u);
    // Cells are numbered from 0, so item 600 sits in cell 599 and the drop-more tile follows in
    // cell 600. Tiles made late must land where a full grid would have put them.
    EXPECT_EQ(tool->tiles().back()->geometry(), tool->cellRect(599));
    // The drop-more tile stays last, after every item.
    EXPECT_EQ(tool->dropMoreTile()->geometry(), tool->cellRect(600));
    EXPECT_EQ(tool->summaryText(), "600 items \u00B7 600 bytes");
    settle();
    EXPECT_TRUE(saveTour(*tool, "shelf", "long-scrolled-to-the-end"));
    expectShows(*tool, {"f0000.txt, 1 byte", "600 items · 600 bytes"}, "long-scrolled-to-the-end");
}

// Every showing of the shelf looks at it again. A shelf that did not change
// is only compared; a changed one keeps the items that did not change as
// they were held, their texts shared with the list before, so a long shelf
// shown again and again does not make its list anew each time.
TEST_F(ShelfTest, LookingAgainKeepsTheItemsThatDidNotChange) {
    const QString root = path("Shelf");
    for (int i = 0; i < 3; ++i)
        TestFiles::writeText(QString("%1/ITEM%2/f%2.txt").arg(root).arg(i).toStdString(), "x");
    store->reload(std::nullopt);
    drain();
    ASSERT_EQ(store->items().size(), 3u);
    // Copying the list shares the text data of its strings, which makes it possible to tell
    // further down whether the store kept its items or built equal ones.
    const std::vector<ShelfItem> before = store->items();
    const std::vector<ShelfItem>* held = &store->items();
    int changes = 0;
    QObject::connect(store.get(), &ShelfStore::itemsChanged, [&] { ++changes; });

    store->reload(ShelfRetention::week);
    drain();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(&store->items(), held) << "an unchanged shelf keeps its list";

    // One item added, one copy grown, one folder gone.
    TestFiles::writeText((root + "/ITEM9/new.txt").toStdString(), "new");
    TestFiles::writeText((root + "/ITEM1/f1.txt").toStdString(), "grown");
    std::filesystem::remove_all((root + "/ITEM2").toStdString());
    // Three changes on disk are found by one scan, and the signal is sent once for all of them.
    store->reload(ShelfRetention::week);
    drain();
    EXPECT_EQ(changes, 1);
    QStringList folders;
    for (const ShelfItem& item : store->items()) {
        folders << QFileInfo(item.folder).fileName();
        if (item.folder.endsWith("/ITEM0")) {
            const ShelfItem& was = *std::find_if(before.begin(), before.end(),
                                                 [&](const ShelfItem& b) { return b.folder == item.folder; });
            EXPECT_EQ(item, was);
            // Comparing the values isn't enough, since a newly scanned item would be equal too.
            // Shared string data shows that the old item itself was kept.
            EXPECT_TRUE(item.folder.isSharedWith(was.folder) && item.path.isSharedWith(was.path))
                << "an unchanged item is the one held, not a new copy";
        }
        if (item.folder.endsWith("/ITEM1")) {
            // The copy that grew is taken from the new scan: "grown" is 5 bytes, where the file
            // held 1 before.
            EXPECT_EQ(item.bytes, std::optional<qint64>(5));
        }
    }
    folders.sort();
    EXPECT_EQ(folders, (QStringList{"ITEM0", "ITEM1", "ITEM9"}));
}
