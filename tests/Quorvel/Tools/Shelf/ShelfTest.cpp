#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Foundation/ArmedAction.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Shelf/ShelfStore.h"
#include "Quorvel/Tools/Shelf/ShelfTool.h"
#include "tests/support/CaptureFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UserInput.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

using namespace Quorvel;
using QuorvelKit::ShelfRetention;

namespace {

class ShelfTest : public CaptureFixture {
protected:
    void SetUp() override {
        CaptureFixture::SetUp();
        // Items are dated by the file system: the virtual clock starts at
        // the real time.
        clock->setNow(QuorvelKit::Date::fromUnix(double(std::time(nullptr))));
        defaults = std::make_unique<UserDefaults>(path("defaults.json"));
        store = std::make_unique<ShelfStore>(path("Shelf"), *defaults, live);
    }
    QString source(const QString& name, const std::string& text = "data") {
        const QString p = path("src/" + name);
        TestFiles::writeText(p.toStdString(), text);
        return p;
    }
    // Waits for the file queue and delivers its results.
    void drain() {
        for (int i = 0; i < 5; ++i) {
            store->waitUntilIdle();
            QCoreApplication::processEvents();
        }
    }
    QStringList names() const {
        QStringList out;
        for (const auto& i : store->items())
            out << i.name();
        return out;
    }

    LiveStatus live;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<ShelfStore> store;
    ShelfThumbnails thumbnails;
    std::unique_ptr<ShelfTool> tool;
};

QByteArray pngBytes() {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

} // namespace

TEST_F(ShelfTest, FreshShelfAndStoredRetention) {
    EXPECT_EQ(store->retention(), ShelfRetention::week);
    store->reload(std::nullopt);
    drain();
    EXPECT_TRUE(QFileInfo(path("Shelf")).isDir());
    EXPECT_TRUE(store->items().empty());
    defaults->set(QStringLiteral("shelf.retention"), QStringLiteral("Month"));
    ShelfStore odd(path("Shelf"), *defaults, live);
    EXPECT_EQ(odd.retention(), ShelfRetention::week);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("shelf.retention")),
              std::optional<QString>("Month")); // not rewritten
}

TEST_F(ShelfTest, AddingCountsWhatWasCopied) {
    store->addFiles({source("a.txt"), path("src/missing.txt"), source("b.txt", "bbbb")});
    drain();
    EXPECT_EQ(store->items().size(), 2u);
    EXPECT_EQ(live.flash(), std::optional<QString>("2 files added"));
    EXPECT_EQ(store->totalBytes(), 8);
    store->addFiles({source("a.txt")}); // the same name again: its own folder
    drain();
    EXPECT_EQ(names().count("a.txt"), 2);
    EXPECT_EQ(live.flash(), std::optional<QString>("Added to Shelf"));
    live.showFlash(QStringLiteral("-"));
    store->addFiles({path("src/nothing-here")});
    drain();
    EXPECT_EQ(live.flash(), std::optional<QString>("-"));
    EXPECT_EQ(QDir(path("Shelf")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
              3);                                      // the failed folder is gone
    EXPECT_TRUE(QFileInfo::exists(path("src/a.txt"))); // the original stays put
}

TEST_F(ShelfTest, FoldersAreCopiedWholeWithoutFollowingLinksOut) {
    TestFiles::writeText(path("outside/secret.txt").toStdString(), "secret");
    TestFiles::writeText(path("src/Project/readme.md").toStdString(), "hello");
    TestFiles::writeText(path("src/Project/sub/deep.txt").toStdString(), "deep");
    std::filesystem::create_symlink(path("outside/secret.txt").toStdString(),
                                    path("src/Project/link.txt").toStdString());
    std::filesystem::create_symlink(path("outside").toStdString(), path("src/Project/linkdir").toStdString());
    QDir().mkpath(path("src/Tool.app/Contents"));
    store->addFiles({path("src/Project"), path("src/Tool.app/")});
    drain();
    ASSERT_EQ(store->items().size(), 2u);
    for (const auto& item : store->items()) {
        EXPECT_FALSE(item.bytes.has_value());
        EXPECT_EQ(item.detail(), item.name() == "Project" ? "Folder" : "APP");
    }
    EXPECT_EQ(store->totalBytes(), 0);
    const auto& project = store->items()[0].name() == "Project" ? store->items()[0] : store->items()[1];
    EXPECT_EQ(TestFiles::readText((project.path + "/sub/deep.txt").toStdString()), "deep");
    EXPECT_FALSE(QFileInfo::exists(project.path + "/link.txt"));
    EXPECT_FALSE(QFileInfo::exists(project.path + "/linkdir"));
}

TEST_F(ShelfTest, NamesAreMadeSafe) {
    store->addData({{QStringLiteral(".profile"), "x"}, {QStringLiteral("../../escape"), "y"}});
    drain();
    QStringList n = names();
    n.sort();
    EXPECT_EQ(n, (QStringList{"escape", "profile"}));
    for (const auto& item : store->items()) {
        EXPECT_FALSE(item.name().startsWith('.'));
        EXPECT_EQ(QFileInfo(item.path).absolutePath(), item.folder);
    }
}

TEST_F(ShelfTest, ExpiryOnReloadAndRetentionChange) {
    store->addFiles({source("old.txt")});
    drain();
    ASSERT_EQ(store->items().size(), 1u);
    const auto added = store->items()[0].addedAt;
    clock->setNow(added.adding(604800 - 5));
    store->reload(ShelfRetention::week);
    drain();
    EXPECT_EQ(store->items().size(), 1u);
    clock->setNow(added.adding(604800 + 1));
    store->reload(ShelfRetention::week);
    drain();
    EXPECT_TRUE(store->items().empty());

    store->setRetention(ShelfRetention::forever);
    store->addFiles({source("kept.txt")});
    drain();
    clock->setNow(clock->now().adding(2 * 86400.0));
    store->reload(ShelfRetention::forever);
    drain();
    EXPECT_EQ(store->items().size(), 1u);
    store->setRetention(ShelfRetention::day);
    drain();
    EXPECT_TRUE(store->items().empty());
    EXPECT_EQ(defaults->stringValue(QStringLiteral("shelf.retention")), std::optional<QString>("day"));
}

TEST_F(ShelfTest, StrayFilesAndEmptyFoldersAreNeitherListedNorDeleted) {
    QDir().mkpath(path("Shelf/EMPTY"));
    TestFiles::writeText(path("Shelf/stray.txt").toStdString(), "s");
    TestFiles::writeText(path("Shelf/.hidden/x").toStdString(), "h");
    store->reload(ShelfRetention::day);
    drain();
    EXPECT_TRUE(store->items().empty());
    store->clear();
    drain();
    EXPECT_TRUE(QFileInfo::exists(path("Shelf/stray.txt")));
    EXPECT_TRUE(QFileInfo(path("Shelf/EMPTY")).isDir());
}

TEST_F(ShelfTest, RemoveWinsOverAScanStillRunning) {
    store->addFiles({source("a.txt"), source("b.txt")});
    drain();
    ASSERT_EQ(store->items().size(), 2u);
    const QString gone = store->items()[0].folder;
    store->reload(std::nullopt); // its result would still list the item
    store->remove(gone);
    EXPECT_EQ(store->items().size(), 1u);
    drain();
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_NE(store->items()[0].folder, gone);
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST_F(ShelfTest, PasteTakesFilesThenPicturesThenText) {
    QMimeData both;
    both.setUrls({QUrl::fromLocalFile(source("doc.txt"))});
    both.setText(QStringLiteral("ignored"));
    store->paste(&both);
    drain();
    EXPECT_EQ(names(), QStringList{"doc.txt"});

    QMimeData picture;
    picture.setData(QStringLiteral("image/png"), pngBytes());
    picture.setText(QStringLiteral("ignored"));
    store->paste(&picture);
    drain();
    EXPECT_TRUE(names().first().startsWith("Pasted image "));
    EXPECT_TRUE(names().first().endsWith(".png"));

    QMimeData link;
    link.setText(QStringLiteral("  https://example.com/page  "));
    store->paste(&link);
    drain();
    EXPECT_EQ(names().first(), "example.com.webloc");
    EXPECT_EQ(QuorvelKit::ShelfPaste::weblocURL(TestFiles::readText(store->items()[0].path.toStdString())),
              std::optional<std::string>("https://example.com/page"));

    QMimeData words;
    words.setText(QStringLiteral(" two words "));
    store->paste(&words);
    drain();
    EXPECT_TRUE(names().first().startsWith("Pasted text "));
    EXPECT_EQ(TestFiles::readText(store->items()[0].path.toStdString()), " two words ");

    QMimeData blank;
    blank.setText(QStringLiteral(" \n "));
    const auto before = store->items().size();
    store->paste(&blank);
    drain();
    EXPECT_EQ(live.flash(), std::optional<QString>("Nothing to paste"));
    EXPECT_EQ(store->items().size(), before);
}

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
    tool->dropData(&drop);
    EXPECT_FALSE(tool->targeted());
    drain();
    EXPECT_FALSE(tool->showsEmptyZone());
    EXPECT_EQ(tool->summaryText(), "1 item \u00B7 5 bytes");
    ASSERT_EQ(tool->tiles().size(), 1u);
    EXPECT_EQ(tool->tiles()[0]->accessibleName(), "a.txt, 5 bytes");
    EXPECT_EQ(ShelfTile::menuTitles(), (QStringList{"Open", "Show in file manager", "", "Remove"}));

    QDir().mkpath(path("src/Folder/x"));
    store->clear();
    store->addFiles({path("src/Folder")});
    drain();
    EXPECT_EQ(tool->summaryText(), "1 item"); // folders add no size

    tool->setTargeted(true);
    EXPECT_TRUE(tool->dropMoreTile()->targeted());
    EXPECT_EQ(tool->dropMoreTile()->borderOpacity(), 0.8);
    tool->setTargeted(false);

    QuorvelTest::UserInput::click(tool->clearButton());
    EXPECT_TRUE(tool->clearArm().armed());
    clock->advance(3.0);
    EXPECT_FALSE(tool->clearArm().armed());
    EXPECT_EQ(store->items().size(), 1u);
    QuorvelTest::UserInput::click(tool->clearButton());
    QuorvelTest::UserInput::click(tool->clearAllChip());
    EXPECT_TRUE(store->items().empty());
    EXPECT_TRUE(tool->showsEmptyZone());
}

TEST_F(ShelfTest, Tour) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        store->clear();
        drain();
        tool = std::make_unique<ShelfTool>(*store, thumbnails);
        tool->resize(660, 300);
        tool->show();
        drain();
        settle();
        EXPECT_TRUE(saveTour(*tool, "shelf", "empty-" + lookName(look)));
        tool->setTargeted(true);
        settle();
        EXPECT_TRUE(saveTour(*tool, "shelf", "empty-targeted-" + lookName(look)));
        tool->setTargeted(false);
        QFile picture(path("src/Sunset.png"));
        QDir().mkpath(path("src"));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write(pngBytes());
        picture.close();
        QDir().mkpath(path("src/Holiday photos"));
        store->addFiles({source("Quarterly report.pdf", std::string(48'000, 'x')), path("src/Sunset.png"),
                         path("src/Holiday photos"), source("notes.txt", "notes")});
        drain();
        settle();
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
        settle();
        EXPECT_TRUE(saveTour(*tool, "shelf", "filled-" + lookName(look)));
    }
}

TEST_F(ShelfTest, EmptyZoneBreathesOnceWithAnEaseOutAndStops) {
    tool = std::make_unique<ShelfTool>(*store, thumbnails);
    tool->resize(640, 300);
    tool->show();
    EXPECT_DOUBLE_EQ(tool->breath(), 0);
    frames_->run(0.45, 0.01);
    EXPECT_NEAR(tool->breath(), QuorvelKit::TimingCurve::easeOut().progress(0.5), 0.03);
    frames_->run(0.5, 0.01);
    EXPECT_DOUBLE_EQ(tool->breath(), 1);
    EXPECT_FALSE(driver().isTicking()); // one breath, no repeat
    // Shown again with Reduce Motion: no breath at all.
    tool->hide();
    driver().setReduceMotion(true);
    tool->show();
    EXPECT_FALSE(driver().isTicking());
}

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
