// To-dos, the note and their lists against the real to-do and note files.
#include "tests/Quorvel/Features/VoiceSkills/VoiceSkillsRig.h"

#include "Quorvel/Features/Voice/VoiceCenter.h"
#include "Quorvel/Features/Voice/VoiceSettings.h"

#include "QuorvelKit/Todos/TodoItem.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace QuorvelTest;
using QuorvelKit::VoiceIntent;

namespace {

// Decodes the file afresh, so the tests see what was saved and not the list in memory. A file that
// is missing or cannot be decoded gives an empty result, the same as an empty list.
std::vector<std::string> titlesOnDisk(const SkillsRig& rig) {
    QFile file(rig.path("todos.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const auto items = QuorvelKit::TodoList::decode(file.readAll().toStdString());
    std::vector<std::string> out;
    if (items)
        for (const auto& item : *items)
            out.push_back(item.title);
    return out;
}

// The marker keeps a file that cannot be opened apart from an empty one. A folder at the path
// gives the marker too.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Opening with WriteOnly replaces the old content. A failed ASSERT leaves only this helper, and
// the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(VoiceSkillsTodos, AddingWritesTheFileAndUndoRemovesExactlyThatItem) {
    SkillsRig rig;
    rig.todos->add(QStringLiteral("water plants"));
    rig.todos->add(QStringLiteral("call mum"));
    rig.todos->toggleDone(rig.todos->items()[1].id);

    // The padding and the line break must be gone from both the row and the file.
    const VoiceAnswer added = rig.ask(VoiceIntent::addTodo("  buy milk \n"));
    EXPECT_EQ(added.text, "Added to your to-dos.");
    EXPECT_EQ(added.tone, VoiceTone::good);
    EXPECT_EQ(added.undoneText, "To-do removed.");
    EXPECT_EQ(added.chips, (std::vector{VoiceChip::undo(), VoiceChip::open(QuorvelKit::ToolID::todos)}));
    ASSERT_TRUE(added.card.rowList());
    ASSERT_EQ(added.card.rowList()->size(), 1u);
    EXPECT_EQ(added.card.rowList()->front().title, "buy milk");
    EXPECT_EQ(added.card.rowList()->front().subtitle, "2 open"); // two open with the new one, one done
    EXPECT_EQ(titlesOnDisk(rig), (std::vector<std::string>{"water plants", "call mum", "buy milk"}));

    // Something else is added before the user taps undo: it stays.
    rig.todos->add(QStringLiteral("buy milk"));
    // The later item has the same title, so only its id can tell the two apart.
    const std::string later = rig.todos->items().back().id;
    ASSERT_TRUE(added.undo);
    added.undo();
    // The titles alone would look the same whichever "buy milk" had been removed. The id check
    // below proves that the later one is still there.
    EXPECT_EQ(titlesOnDisk(rig), (std::vector<std::string>{"water plants", "call mum", "buy milk"}));
    ASSERT_EQ(rig.todos->items().size(), 3u);
    EXPECT_EQ(rig.todos->items()[2].id, later);
}

// Text that is blank after trimming must be refused before it becomes an item with an empty title.
TEST(VoiceSkillsTodos, ABlankToDoAddsNothingAndOffersNoUndo) {
    SkillsRig rig;
    const VoiceAnswer answer = rig.ask(VoiceIntent::addTodo(" \t\n "));
    EXPECT_EQ(answer.text, "Couldn't add that to-do.");
    EXPECT_EQ(answer.tone, VoiceTone::bad);
    EXPECT_FALSE(answer.undo);
    EXPECT_TRUE(rig.todos->items().empty());
}

TEST(VoiceSkillsTodos, ListNamesTheTopOpenToDoInListOrder) {
    struct Item {
        const char* title;
        bool done, starred;
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        QString text;
        std::optional<QString> detail;
        std::vector<QString> rows;
    };
    // In the first case A is done and only counted in the detail, while C goes ahead of B because
    // of its star, although it was added later. In the last case the sentence counts all seven
    // open items but the card stops at five.
    const std::vector<Case> cases = {
        {"starred first",
         {{"A", true, false}, {"B", false, false}, {"C", false, true}},
         "2 to-dos. Top: C.",
         "1 done",
         {"C", "B"}},
        {"one open",
         {{"Buy milk", false, false}, {"Old", true, false}},
         "One to-do: Buy milk.",
         "1 done",
         {"Buy milk"}},
        {"all done",
         {{"A", true, false}, {"B", true, false}, {"C", true, false}},
         "No open to-dos.",
         "3 done",
         {}},
        {"none", {}, "No open to-dos.", std::nullopt, {}},
        {"five rows of seven",
         {{"1", false, false},
          {"2", false, false},
          {"3", false, false},
          {"4", false, false},
          {"5", false, false},
          {"6", false, false},
          {"7", false, false}},
         "7 to-dos. Top: 1.",
         std::nullopt,
         {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkillsRig rig;
        for (const Item& item : c.items) {
            // The clock moves on a second for each item, so the items are not all added at the
            // same instant.
            rig.clock->advance(1);
            rig.todos->add(QString::fromUtf8(item.title));
            // A new item goes to the end of items(), so its id is taken from there before it is
            // marked.
            const std::string id = rig.todos->items().back().id;
            if (item.done) rig.todos->toggleDone(id);
            if (item.starred) rig.todos->toggleStar(id);
        }
        const VoiceAnswer answer = rig.ask(VoiceIntent::bare(VoiceIntent::Case::listTodos));
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(answer.detail, c.detail);
        EXPECT_EQ(rowTitles(answer), c.rows);
        // An answer with rows stays for 10 seconds, one without for 6.
        EXPECT_EQ(answer.seconds, c.rows.empty() ? 6 : 10);
        // The std::string makes this compare the text; two plain char pointers would compare
        // addresses.
        if (c.name == std::string("starred first")) {
            EXPECT_EQ(answer.card.rowList()->at(0).symbol, "star.fill");
            EXPECT_EQ(answer.card.rowList()->at(1).symbol, "circle");
        }
    }
}

TEST(VoiceSkillsNote, AppendShowsTheLastThreeLinesAndUndoPutsBackTheExactBytes) {
    struct Case {
        const char* name;
        QByteArray before;
        std::vector<QString> rows;
        QByteArray after;
    };
    // The first note mixes \n, \r\n and U+2028, which all separate rows, and its blank lines give
    // no rows. Since it ends without a break, one is put in before the new text. The second
    // already ends with a break and gets no extra one. Everything before the addition must stay
    // byte for byte.
    const std::vector<Case> cases = {
        {"five lines with blanks, no final break",
         "one\n\ntwo\r\nthree\u2028four\n\nfive",
         {"four", "five", "call the bank"},
         "one\n\ntwo\r\nthree\u2028four\n\nfive\ncall the bank\n"},
        {"ends with a break", "first\n", {"first", "call the bank"}, "first\ncall the bank\n"},
        {"missing file", QByteArray(), {"call the bank"}, "call the bank\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkillsRig rig;
        const QString path = rig.note->path();
        // A null array stands for no file at all, so nothing is written and the skill has to
        // create the note.
        if (!c.before.isNull()) writeBytes(path, c.before);
        const VoiceAnswer answer = rig.ask(VoiceIntent::note(" call the bank "));
        EXPECT_EQ(answer.text, "Added to your note.");
        EXPECT_EQ(answer.tone, VoiceTone::good);
        EXPECT_EQ(answer.undoneText, "Note put back.");
        EXPECT_EQ(rowTitles(answer), c.rows);
        EXPECT_EQ(bytesOf(path), c.after);
        ASSERT_TRUE(answer.undo);
        answer.undo();
        // Undoing the first text of a new note leaves an empty file. It does not delete it, or
        // bytesOf would give its marker.
        EXPECT_EQ(bytesOf(path), c.before.isNull() ? QByteArray() : c.before);
    }
}

TEST(VoiceSkillsNote, AnUnreadableNoteIsLeftAloneAndAnsweredAsAFailure) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    // The byte 0xE9 opens a three-byte sequence in UTF-8 but is followed by a space, so the text
    // cannot be decoded. The folder makes opening the path fail.
    const std::vector<Case> cases = {
        {"not UTF-8", [](const QString& p) { writeBytes(p, QByteArray("caf\xe9 notes\n")); }},
        {"a folder", [](const QString& p) { QDir().mkpath(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkillsRig rig;
        const QString path = rig.note->path();
        c.make(path);
        const QByteArray before = bytesOf(path);
        const VoiceAnswer answer = rig.ask(VoiceIntent::note("remember this"));
        EXPECT_EQ(answer.text, "Couldn't add to your note.");
        EXPECT_EQ(answer.tone, VoiceTone::bad);
        EXPECT_FALSE(answer.undo);
        EXPECT_EQ(answer.chips, std::vector{VoiceChip::open(QuorvelKit::ToolID::quickNote)});
        EXPECT_EQ(bytesOf(path), before);
        // The note must also not have been renamed to make room for a new one.
        EXPECT_TRUE(rig.note->movedAsidePath().isEmpty());
    }
}

TEST(VoiceSkillsNote, UndoLeavesANoteEditedSinceAlone) {
    SkillsRig rig;
    const QString path = rig.note->path();
    writeBytes(path, "old\n");
    const VoiceAnswer answer = rig.ask(VoiceIntent::note("new line"));
    // The edit comes between the answer and its undo. Putting the old bytes back now would lose
    // the line written by hand.
    writeBytes(path, "old\nnew line\nedited by hand\n");
    answer.undo();
    EXPECT_EQ(bytesOf(path), "old\nnew line\nedited by hand\n");
}

TEST(VoiceSkillsTodos, ASpokenRequestThroughTheVoiceCenterAddsAndUndoRemovesExactlyIt) {
    SkillsRig rig;
    rig.todos->add(QStringLiteral("water plants"));
    const QByteArray before = bytesOf(rig.path("todos.json"));
    UserDefaults defaults(rig.path("voice-defaults.json"));
    VoiceSettings settings(defaults);
    VoiceCenter center(settings, VoiceCenter::Hooks{.calendar = [] { return QuorvelKit::Calendar("UTC"); }});
    // The rig keeps ownership of the skills, so the shared pointer gets a deleter that does
    // nothing; otherwise they would be deleted twice. The center is declared after the rig and is
    // gone before it.
    center.setSkills(std::shared_ptr<VoiceSkills>(rig.skills.get(), [](VoiceSkills*) {}));

    center.handle(QStringLiteral("add buy milk to my to-dos"));
    // The answer arrives through the event loop, so the loop is run in turn with the clock, for at
    // most 100 rounds or 1 s of test time.
    for (int i = 0; i < 100 && !center.answer(); ++i) {
        QCoreApplication::processEvents();
        rig.clock->advance(0.01);
    }
    ASSERT_TRUE(center.answer());
    EXPECT_EQ(center.answer()->text, "Added to your to-dos.");
    // The spoken sentence reaches the file as "Buy milk", with a capital that the intent built by
    // hand above does not get.
    EXPECT_EQ(titlesOnDisk(rig), (std::vector<std::string>{"water plants", "Buy milk"}));

    center.perform(VoiceChip::undo());
    EXPECT_EQ(titlesOnDisk(rig), std::vector<std::string>{"water plants"});
    // Comparing bytes is stricter than comparing titles: the earlier item must come back with all
    // its saved fields unchanged.
    EXPECT_EQ(bytesOf(rig.path("todos.json")), before);
}
