// Conversion, the clipboard history, opening a tool and Shortcuts.
#include "tests/Quorvel/Features/VoiceSkills/VoiceSkillsRig.h"

#include <QDir>
#include <QFile>

using namespace QuorvelTest;
using QuorvelKit::ClipEntry;
using QuorvelKit::ClipKind;
using QuorvelKit::ToolID;
using QuorvelKit::VoiceIntent;

TEST(VoiceSkillsConvert, SaysTheResultInWordsAndShowsTheConverterFigure) {
    struct Case {
        double value;
        const char* from;
        const char* to;
        QString text;
        std::optional<QString> figure, caption;
    };
    // The sentence rounds to four significant digits and the figure to seven: 5 km gives 3.107 in
    // words and 3.106856 on the card. Thousands are grouped in the sentence but not in the figure
    // or the caption. A value of 1 makes the first unit singular, while the result stays plural.
    // Units of different kinds and an unknown unit get the same refusal.
    const std::vector<Case> cases = {
        {5, "km", "mi", "5 kilometres is 3.107 miles.", "3.106856 mi", "5 km"},
        {1, "km", "mi", "1 kilometre is 0.6214 miles.", "0.6213712 mi", "1 km"},
        {2, "mi", "km", "2 miles is 3.219 kilometres.", "3.218688 km", "2 mi"},
        {2000, "km", "mi", "2,000 kilometres is 1,243 miles.", "1242.742 mi", "2000 km"},
        {7, "km", "km", "7 kilometres is 7 kilometres.", "7 km", "7 km"},
        {5, "km", "kg", "I can't convert those two.", std::nullopt, std::nullopt},
        {5, "parsec", "km", "I can't convert those two.", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        SkillsRig rig;
        const VoiceAnswer answer = rig.ask(VoiceIntent::convert(c.value, c.from, c.to));
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(answer.tool, ToolID::converter);
        // A row without a figure is one of the refusals, which have a hint and a way to the
        // converter but nothing to copy.
        if (c.figure) {
            ASSERT_TRUE(answer.card.statValue());
            EXPECT_EQ(answer.card.statValue()->value, *c.figure);
            EXPECT_EQ(answer.card.statValue()->caption, c.caption);
            // The copy chip holds the bare number: "3.106856 mi" is cut at the first space and
            // gives "3.106856".
            EXPECT_EQ(answer.chips.front(), VoiceChip::copy(c.figure->section(QLatin1Char(' '), 0, 0)));
            EXPECT_EQ(answer.seconds, 8);
        } else {
            EXPECT_EQ(answer.detail, "Both units must measure the same thing.");
            EXPECT_EQ(answer.chips, std::vector{VoiceChip::open(ToolID::converter)});
        }
    }
}

namespace {

// Builds an entry copied the given number of seconds before the rig's start time. The number is
// padded to twelve digits to complete an id in UUID form, so different numbers give different ids.
ClipEntry clip(int n, ClipKind kind, std::string text, double agoSeconds, std::optional<std::string> app) {
    char id[64];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
    return ClipEntry::make(id, kind, std::move(text), Date::fromUnix(SkillsRig::kStart - agoSeconds),
                           std::move(app));
}

// Newest first, at 30 seconds, 2 minutes, 10 minutes and 2 hours. The expected texts below rest on
// these ages and on this order.
std::vector<ClipEntry> history() {
    return {clip(1, ClipKind::text, "meeting notes for friday", 30, std::nullopt),
            clip(2, ClipKind::link, "https://example.org/report", 120, std::string("Firefox")),
            clip(3, ClipKind::file, "/home/a/one.pdf\n/home/a/two.pdf\n/home/a/three.pdf", 600,
                 std::string("Files")),
            clip(4, ClipKind::text, "friday lunch order", 7200, std::string("Editor"))};
}

} // namespace

TEST(VoiceSkillsClipboard, LastAndFindAgainstTheStoredHistory) {
    struct Case {
        const char* name;
        VoiceIntent intent;
        QString text;
        std::optional<QString> detail;
        std::vector<QString> rows;
        std::vector<VoiceChip> chips;
    };
    const auto open = VoiceChip::open(ToolID::clipboard);
    // Asking for the last item lists the newest three of the four entries, and an empty search
    // gives the same answer. "links" finds the link by its kind, as its text does not hold that
    // word. "friday" is in the first and fourth entries, so the answer counts two and tells the
    // age of the newer. Line breaks become spaces in the rows, and the file entry has no copy
    // chip.
    const std::vector<Case> cases = {
        {"last",
         VoiceIntent::bare(VoiceIntent::Case::clipboardLast),
         "You copied some text, just now.",
         "meeting notes for friday",
         {"meeting notes for friday", "https://example.org/report",
          "/home/a/one.pdf /home/a/two.pdf /home/a/three.pdf"},
         {VoiceChip::copy("meeting notes for friday"), open}},
        {"nothing to search",
         VoiceIntent::clipboardFind(""),
         "You copied some text, just now.",
         "meeting notes for friday",
         {"meeting notes for friday", "https://example.org/report",
          "/home/a/one.pdf /home/a/two.pdf /home/a/three.pdf"},
         {VoiceChip::copy("meeting notes for friday"), open}},
        {"one link",
         VoiceIntent::clipboardFind("links"),
         "Found a link from Firefox, 2 minutes ago.",
         "https://example.org/report",
         {"https://example.org/report"},
         {VoiceChip::copy("https://example.org/report"), open}},
        {"files",
         VoiceIntent::clipboardFind("files"),
         "Found 3 files from Files, 10 minutes ago.",
         "/home/a/one.pdf /home/a/two.pdf /home/a/three.pdf",
         {"/home/a/one.pdf /home/a/two.pdf /home/a/three.pdf"},
         {open}},
        {"two texts",
         VoiceIntent::clipboardFind("friday"),
         "Found 2 matches. The newest is just now.",
         "meeting notes for friday",
         {"meeting notes for friday", "friday lunch order"},
         {VoiceChip::copy("meeting notes for friday"), open}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkillsRig rig(history());
        // Makes sure that the whole history is in the store before the question, so a wrong answer
        // cannot come from a load that was not finished.
        ASSERT_EQ(rig.clipboard->items().size(), 4u);
        const VoiceAnswer answer = rig.ask(c.intent);
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(answer.detail, c.detail);
        EXPECT_EQ(rowTitles(answer), c.rows);
        EXPECT_EQ(answer.chips, c.chips);
        EXPECT_EQ(answer.seconds, 8);
        EXPECT_FALSE(answer.undo);
    }
}

TEST(VoiceSkillsClipboard, NoMatchAndAnEmptyHistory) {
    // One entry on purpose: the detail must then say "1 item", while the empty history below says
    // "0 items".
    SkillsRig rig(std::vector<ClipEntry>{history().front()});
    const VoiceAnswer missing =
        rig.ask(VoiceIntent::clipboardFind("the invoice number from last tuesday morning"));
    // A long search is cut after a whole word when it is repeated in the text, and the spoken form
    // leaves it out altogether.
    EXPECT_EQ(missing.text, "Nothing like \u201cthe invoice number from last\u2026\u201d in your clipboard.");
    EXPECT_EQ(missing.spoken, "I couldn't find that in your clipboard.");
    EXPECT_EQ(missing.detail, "1 item searched");
    EXPECT_TRUE(missing.card.isNone());

    SkillsRig empty;
    const VoiceAnswer last = empty.ask(VoiceIntent::bare(VoiceIntent::Case::clipboardLast));
    EXPECT_EQ(last.text, "Your clipboard history is empty.");
    const VoiceAnswer searched = empty.ask(VoiceIntent::clipboardFind("invoice"));
    EXPECT_EQ(searched.detail, QStringLiteral("0 items searched"));
}

// Right after launch the history is still being read from disk: a question
// then waits for it rather than calling the history empty.
TEST(VoiceSkillsClipboard, AQuestionWaitsForTheHistoryStillLoading) {
    for (const bool find : {false, true}) {
        SCOPED_TRACE(find ? "find" : "last");
        SkillsRig rig(history());
        // Replaces the rig's store with a fresh one over the same file, which has to read the
        // history again from the start.
        rig.clipboard = std::make_unique<ClipboardStore>(rig.board, ClipboardApps{}, rig.live,
                                                         rig.path("clipboard.json"));
        rig.clipboard->start();
        // Without this check the test could pass on a history that was already loaded and would
        // say nothing about waiting.
        ASSERT_TRUE(rig.clipboard->loading());
        const VoiceAnswer answer = rig.ask(find ? VoiceIntent::clipboardFind("links")
                                                : VoiceIntent::bare(VoiceIntent::Case::clipboardLast));
        EXPECT_EQ(answer.text,
                  find ? "Found a link from Firefox, 2 minutes ago." : "You copied some text, just now.");
    }
}

// Asked at launch, before the tools' launch step has started the history: a
// store not yet started counts as loading, so the question waits for it
// rather than calling a full history empty; one that never starts is still
// loading when the wait ends.
TEST(VoiceSkillsClipboard, AQuestionBeforeTheHistoryStartsWaitsForIt) {
    for (const bool startsSoon : {true, false}) {
        SCOPED_TRACE(startsSoon ? "the launch step starts it" : "nothing starts it");
        SkillsRig rig(history());
        rig.clipboard = std::make_unique<ClipboardStore>(rig.board, ClipboardApps{}, rig.live,
                                                         rig.path("clipboard.json"));
        // The two states are separate: a store that was not started has read nothing yet and still
        // reports that it is loading.
        ASSERT_FALSE(rig.clipboard->started());
        EXPECT_TRUE(rig.clipboard->loading());
        // Declared outside the if so that the handle is still held while the question below is
        // waiting. It comes after the rig and is therefore destroyed before it, which matters
        // because the queued work refers to the rig.
        WorkHandle launch;
        // The delay puts the start after the question has been asked, so the answer has to come
        // from a wait that is already running.
        if (startsSoon) launch = MainQueue::after(0.3, [&rig] { rig.clipboard->start(); });
        const VoiceAnswer last = rig.ask(VoiceIntent::bare(VoiceIntent::Case::clipboardLast));
        EXPECT_EQ(last.text, startsSoon ? "You copied some text, just now."
                                        : "Your clipboard history is still loading.");
        // If nothing starts the store, a second question would only run into the same wait. In the
        // other round the history is loaded by now and can be searched.
        if (!startsSoon) continue;
        const VoiceAnswer found = rig.ask(VoiceIntent::clipboardFind("links"));
        EXPECT_EQ(found.text, "Found a link from Firefox, 2 minutes ago.");
    }
}

TEST(VoiceSkillsOpen, ShowsTheToolOpensAClosedPanelAndStaysSilent) {
    SkillsRig rig;
    const VoiceAnswer weather = rig.ask(VoiceIntent::open(ToolID::weather));
    EXPECT_EQ(weather.text, "Opening Weather.");
    // An empty spoken text, not a missing one: this is what keeps the answer silent.
    EXPECT_EQ(weather.spoken, QString());
    EXPECT_EQ(weather.seconds, 1.2);
    EXPECT_TRUE(weather.chips.empty());
    EXPECT_EQ(rig.shownTool, ToolID::weather);
    EXPECT_EQ(rig.panelOpens, 1);

    // Already open: only the tool changes. A retired tool shows Home.
    const VoiceAnswer shortcuts = rig.ask(VoiceIntent::open(ToolID::shortcuts));
    EXPECT_EQ(shortcuts.text, "Opening Shortcuts.");
    EXPECT_EQ(shortcuts.tool, ToolID::shortcuts);
    // The answer still names Shortcuts as text and as tool; only the panel goes to Home. The count
    // of openings stays at 1 because the panel was open already.
    EXPECT_EQ(rig.shownTool, ToolID::home);
    EXPECT_EQ(rig.panelOpens, 1);
}

namespace {

// Puts an executable shell script into the rig's Shortcuts folder. The function returns nothing
// because ASSERT_TRUE needs that, and a failure there ends this helper but not the test that
// called it.
void script(const SkillsRig& rig, const char* name, const QByteArray& body) {
    const QString folder = rig.path("Shortcuts");
    QDir().mkpath(folder);
    // Set explicitly to owner access alone, so the folder's rights do not depend on the umask of
    // whoever runs the tests.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(folder + QLatin1Char('/') + QString::fromUtf8(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    // Closed before it is made executable and run: closing writes out what is buffered, and Linux
    // refuses to execute a file that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(VoiceSkillsShortcuts, AsksFirstAndRunsTheFullNameOnlyAfterConfirmation) {
    SkillsRig rig;
    // The script leaves a marker one level above its own folder, which is where rig.path("marker")
    // looks. The marker is the proof that it ran, apart from anything the answer says.
    script(rig, "Morning Routine",
           "echo ran > \"$(dirname \"$0\")/../marker\"\nprintf 'one\\ntwo\\nthree\\n'\n");
    script(rig, "Broken", "echo 'no network' >&2\nexit 3\n");

    // Asked in lower case, as speech would give it. The question shows the script's own name, so
    // the user confirms what will really be run.
    const VoiceAnswer question = rig.ask(VoiceIntent::runShortcut("morning routine"));
    EXPECT_EQ(question.text, "Run Morning Routine?");
    EXPECT_EQ(question.detail, "Shortcuts can do anything, so I ask first.");
    EXPECT_EQ(question.chips, (std::vector{VoiceChip::confirm("Run"), VoiceChip::cancel()}));
    EXPECT_EQ(question.seconds, 10);
    EXPECT_FALSE(QFile::exists(rig.path("marker"))) << "nothing runs before the tap";

    const VoiceAnswer ran = rig.confirm(question);
    EXPECT_EQ(ran.text, "Morning Routine ran.");
    // The detail joins the output lines with spaces to fit one line, while the copy chip keeps the
    // line breaks and loses only the last one.
    EXPECT_EQ(ran.detail, "one two three");
    EXPECT_EQ(ran.chips,
              (std::vector{VoiceChip::copy("one\ntwo\nthree"), VoiceChip::open(ToolID::shortcuts)}));
    EXPECT_EQ(ran.tone, VoiceTone::good);
    EXPECT_TRUE(QFile::exists(rig.path("marker")));

    // The script ends with status 3, and a status other than zero makes the run a failure. What it
    // wrote to its error output becomes the detail.
    const VoiceAnswer failed = rig.confirm(rig.ask(VoiceIntent::runShortcut("broken")));
    EXPECT_EQ(failed.text, "Broken failed.");
    EXPECT_EQ(failed.detail, "no network");
    EXPECT_EQ(failed.tone, VoiceTone::bad);

    // With no match there is nothing to confirm, so the answer is a warning straight away and no
    // question.
    const VoiceAnswer none = rig.ask(VoiceIntent::runShortcut("evening lights"));
    EXPECT_EQ(none.text, "No shortcut called \u201cevening lights\u201d.");
    EXPECT_EQ(none.spoken, "I couldn't find that shortcut.");
    EXPECT_EQ(none.tone, VoiceTone::warning);
}

TEST(VoiceSkillsShortcuts, NoShortcutsYet) {
    SkillsRig rig;
    // The folder exists but is empty. This is told apart from a name that was not found: the
    // answer does not repeat the name asked for and offers to open the Shortcuts tool.
    QDir().mkpath(rig.path("Shortcuts"));
    QFile::setPermissions(rig.path("Shortcuts"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const VoiceAnswer answer = rig.ask(VoiceIntent::runShortcut("anything"));
    EXPECT_EQ(answer.text, "You don't have any shortcuts yet.");
    EXPECT_EQ(answer.chips, std::vector{VoiceChip::open(ToolID::shortcuts)});
}
