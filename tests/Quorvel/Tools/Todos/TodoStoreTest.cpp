/*
 * Checks the to-do list's storage against real files in the fixture's folder: what a change does
 * in memory, what reaches the file and what a second store reads back from it. Each test opens a
 * store on a path, changes it through its public calls and then looks at the items, the raw file
 * text or both. Files written before a store is opened stand for lists left by earlier runs, among
 * them one with repeated ids and one that can't be read. Failures are followed through the store's
 * own flags and the message flashed on the shared LiveStatus.
 */
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Todos/TodoStore.h"
#include "tests/support/CaptureFixtures.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Quorvel;

namespace {

class TodoStoreTest : public CaptureFixture {
protected:
    // Each call builds a new store on the same path, so a second one opened in a test sees just
    // what the first has written to disk.
    std::unique_ptr<TodoStore> open() { return std::make_unique<TodoStore>(path("todos.json"), &live); }
    std::string file() const { return TestFiles::readText(path("todos.json").toStdString()); }
    LiveStatus live;
};

} // namespace

TEST_F(TodoStoreTest, AddTrimsAppendsAndWritesAPrivateFile) {
    auto store = open();
    store->add(QStringLiteral(" \t\n "));
    EXPECT_FALSE(QFile::exists(path("todos.json"))); // nothing written for a blank title
    // The outer blanks go, the two spaces inside the title stay.
    store->add(QStringLiteral("  buy  milk \n"));
    // Gives the two to-dos different creation times.
    clock->advance(10);
    store->add(QStringLiteral("call"));
    ASSERT_EQ(store->items().size(), 2u);
    EXPECT_EQ(store->items()[0].title, "buy  milk");
    EXPECT_EQ(store->items()[1].title, "call");
    EXPECT_EQ(store->ordered().back().title, "call");
    struct stat st {};
    ASSERT_EQ(::stat(path("todos.json").toLocal8Bit().constData(), &st), 0);
    // The mask leaves the permission bits and drops the file type: the owner may read and write,
    // others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The first store is still open, so this also shows that each change is on disk without the
    // store being closed.
    auto again = open();
    EXPECT_EQ(again->items(), store->items());
}

TEST_F(TodoStoreTest, TogglesKeepPlaceAndUnknownIdsWriteNothing) {
    auto store = open();
    store->add(QStringLiteral("a"));
    store->add(QStringLiteral("b"));
    // A copy of the id, not a reference into the list that the following calls change.
    const std::string a = store->items()[0].id;
    store->toggleStar(a);
    store->toggleDone(a);
    EXPECT_TRUE(store->items()[0].done);
    EXPECT_TRUE(store->items()[0].starred); // ticking keeps the star
    EXPECT_EQ(store->doneCount(), 1);
    EXPECT_EQ(store->ordered()[1].id, a); // done starred after the open one

    // With the file gone, its return is the sign that a call has saved.
    QFile::remove(path("todos.json"));
    int published = 0;
    QObject::connect(store.get(), &TodoStore::itemsChanged, [&] { ++published; });
    store->toggleDone("00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(published, 0);
    EXPECT_FALSE(QFile::exists(path("todos.json")));
    store->remove("00000000-0000-0000-0000-000000000000"); // rewrites all the same
    EXPECT_TRUE(QFile::exists(path("todos.json")));
    // Only "a" was ticked, so "b" is what stays.
    store->clearDone();
    ASSERT_EQ(store->items().size(), 1u);
    EXPECT_EQ(store->items()[0].title, "b");
}

TEST_F(TodoStoreTest, DuplicateIdsToggleTheFirstAndRemoveBoth) {
    // The two ids differ only in the case of one letter, 0A and 0a, and count as the same id. A
    // toggle stops at the first match, while a removal takes both. The unknown key "extra" is
    // accepted on reading and is not carried into the next save.
    TestFiles::writeText(
        path("todos.json").toStdString(),
        R"([{"id":"0A000000-0000-0000-0000-000000000001","title":"x","done":false,"starred":false,"created":1,"extra":1},
                             {"id":"0a000000-0000-0000-0000-000000000001","title":"y","done":false,"starred":false,"created":2}])");
    auto store = open();
    ASSERT_EQ(store->items().size(), 2u);
    store->toggleDone("0A000000-0000-0000-0000-000000000001");
    EXPECT_TRUE(store->items()[0].done);
    EXPECT_FALSE(store->items()[1].done);
    EXPECT_EQ(file().find("extra"), std::string::npos); // gone after the save
    store->remove("0A000000-0000-0000-0000-000000000001");
    EXPECT_TRUE(store->items().empty());
    EXPECT_EQ(file(), "[]");
}

TEST_F(TodoStoreTest, UnreadableFileIsMovedAsideBeforeTheFirstSave) {
    // Well-formed JSON, but the entry has no "starred" key, unlike the entries in the test above.
    // That is enough for the whole list to count as unreadable.
    const std::string broken =
        R"([{"id":"0A000000-0000-0000-0000-000000000001","title":"x","done":false,"created":1}])";
    TestFiles::writeText(path("todos.json").toStdString(), broken);
    auto store = open();
    EXPECT_TRUE(store->items().empty());
    ASSERT_FALSE(store->movedAsidePath().isEmpty());
    EXPECT_EQ(TestFiles::readText(store->movedAsidePath().toStdString()), broken);
    store->add(QStringLiteral("fresh"));
    EXPECT_NE(file().find("fresh"), std::string::npos);
    // The save went to the list's own path, so the copy put aside still holds the old bytes.
    EXPECT_EQ(TestFiles::readText(store->movedAsidePath().toStdString()), broken);
}

TEST_F(TodoStoreTest, FailedWriteIsReported) {
    // A file where the folder should be: nothing can be written below it.
    // (A folder in the list's own place is moved aside and written over.)
    TestFiles::writeText(path("blocked").toStdString(), "a file");
    auto store = std::make_unique<TodoStore>(path("blocked/todos.json"), &live);
    store->add(QStringLiteral("x"));
    EXPECT_TRUE(store->lastSaveFailed());
    EXPECT_EQ(live.flash(), std::optional<QString>("Couldn't save your to-dos"));
    EXPECT_EQ(store->items().size(), 1u); // the change stays in memory
}
