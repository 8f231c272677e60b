#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Foundation/ArmedAction.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Notes/QuickNoteFile.h"
#include "Quorvel/Tools/Notes/QuickNoteTool.h"
#include "tests/support/PixelDifference.h"
#include "tests/support/CaptureFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitFor.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Tokens/Icons.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

class QuickNoteTest : public CaptureFixture {
protected:
    void SetUp() override {
        CaptureFixture::SetUp();
        file = std::make_unique<QuickNoteFile>(path("note.txt"));
        defaults = std::make_unique<UserDefaults>(path("defaults.json"));
    }
    std::string disk() const { return TestFiles::readText(path("note.txt").toStdString()); }
    void setDisk(const std::string& text) { TestFiles::writeText(path("note.txt").toStdString(), text); }
    QuickNoteTool& show() {
        tool = std::make_unique<QuickNoteTool>(*file, *defaults, live);
        tool->resize(600, 260);
        tool->show();
        return *tool;
    }
    void type(const QString& text) {
        tool->editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(tool->editor(), text);
    }
    // Moves the note's change time into the past or future.
    void touch(int secondsFromNow) {
        const time_t t = time(nullptr) + secondsFromNow;
        utimbuf times{t, t};
        ::utime(path("note.txt").toLocal8Bit().constData(), &times);
    }

    LiveStatus live;
    std::unique_ptr<QuickNoteFile> file;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<QuickNoteTool> tool;
};

// A note longer than a view reads in place: lines of prose.
std::string longNote(std::size_t bytes) {
    std::string text;
    for (int line = 0; text.size() < bytes; ++line)
        text += "line " + std::to_string(line) + " of a long note about oat milk and lemons\n";
    text += "the end";
    return text;
}

bool placeholderShown(const QuickNoteTool& t) {
    for (const QLabel* label : t.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Jot something down\u2026")) return label->isVisible();
    return false;
}

} // namespace

TEST_F(QuickNoteTest, AppendAndWriteOnRealFiles) {
    int posted = 0;
    QObject::connect(file.get(), &QuickNoteFile::changedOutside, [&] { ++posted; });
    EXPECT_EQ(file->append(QStringLiteral("two words")), "");
    EXPECT_EQ(disk(), "two words\n");
    EXPECT_EQ(file->append(QStringLiteral("  a  b \n")), "two words\n");
    EXPECT_EQ(disk(), "two words\na  b\n");
    EXPECT_EQ(file->append(QStringLiteral(" \t\n")), "two words\na  b\n");
    EXPECT_EQ(posted, 2);
    // Undo: write back what append returned, byte for byte.
    const QString before = file->append(QStringLiteral("undo me"));
    file->write(before);
    EXPECT_EQ(disk(), "two words\na  b\n");
    file->write(QString());
    EXPECT_TRUE(QFile::exists(path("note.txt")));
    EXPECT_EQ(QFileInfo(path("note.txt")).size(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path("note.txt").toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(QuickNoteTest, UndecodableNoteIsMovedAsideBeforeItIsReplaced) {
    setDisk("caf\xff\xfe");
    EXPECT_EQ(file->read(), "");
    ASSERT_FALSE(file->movedAsidePath().isEmpty());
    EXPECT_EQ(TestFiles::readText(file->movedAsidePath().toStdString()), "caf\xff\xfe");
    file->append(QStringLiteral("fresh"));
    EXPECT_EQ(disk(), "fresh\n");
}

TEST_F(QuickNoteTest, SavesAfterAPauseAndOnlyWhatChanged) {
    auto& t = show();
    EXPECT_EQ(t.footerTexts(), (QStringList{"0 words", "0 characters", "0 lines"}));
    EXPECT_FALSE(t.copyButton()->isEnabled());
    type(QStringLiteral("a"));
    EXPECT_EQ(t.footerTexts(), (QStringList{"1 word", "1 character", "1 line"}));
    EXPECT_EQ(t.indicatorText(), "Editing");
    clock->advance(0.5);
    type(QStringLiteral(" b"));
    clock->advance(0.5);
    EXPECT_FALSE(QFile::exists(path("note.txt"))); // still typing
    clock->advance(0.1);
    EXPECT_EQ(disk(), "a b");
    EXPECT_EQ(t.indicatorText(), "Saved");
    clock->advance(1.0);
    type(QStringLiteral("c"));
    clock->advance(0.6);
    EXPECT_EQ(t.indicatorText(), "Saved");
    clock->advance(1.7);
    EXPECT_EQ(t.indicatorText(), "Saved"); // 1.8 s after the latest save
    clock->advance(0.2);
    EXPECT_EQ(t.indicatorText(), "");

    // Leaving the screen without a change writes nothing.
    const auto before = QFileInfo(path("note.txt")).lastModified();
    QFile::remove(path("note.txt"));
    t.hide();
    EXPECT_FALSE(QFile::exists(path("note.txt")));
    (void)before;
}

TEST_F(QuickNoteTest, LeavingRightAfterTypingWritesAtOnce) {
    auto& t = show();
    type(QStringLiteral("quick"));
    clock->advance(0.3);
    t.hide();
    EXPECT_EQ(disk(), "quick");
    EXPECT_EQ(t.indicatorText(), "Editing"); // no "Saved" for a flush
}

TEST_F(QuickNoteTest, OutsideAppendWinsOverAPendingEdit) {
    setDisk("start");
    auto& t = show();
    EXPECT_EQ(t.text(), "start");
    type(QStringLiteral(" typed"));
    file->append(QStringLiteral("dictated"));
    EXPECT_EQ(t.text(), "start\ndictated\n");
    EXPECT_EQ(t.indicatorText(), "Editing");
    clock->advance(0.6);
    EXPECT_EQ(disk(), "start\ndictated\n");
    EXPECT_EQ(t.indicatorText(), "Saved");
}

TEST_F(QuickNoteTest, AnEditorElsewhereIsNeverSilentlyOverwritten) {
    setDisk("shared");
    auto& t = show();
    type(QStringLiteral(" mine"));
    // Another program rewrites the file after the keystroke.
    setDisk("theirs");
    touch(+5);
    clock->advance(0.6);
    EXPECT_EQ(disk(), "theirs");
    EXPECT_EQ(t.text(), "theirs");
    // The losing edit is kept beside the note.
    QStringList kept = QDir(dir.path()).entryList({QStringLiteral("note.txt.edit-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(TestFiles::readText(path(kept[0]).toStdString()), "shared mine");

    // The other way round: an older outside change is kept aside, ours wins.
    t.setText(t.text() + QStringLiteral("!"));
    setDisk("stale");
    touch(-60);
    clock->advance(0.6);
    EXPECT_EQ(disk(), "theirs!");
    kept = QDir(dir.path()).entryList({QStringLiteral("note.txt.outside-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(TestFiles::readText(path(kept[0]).toStdString()), "stale");
}

// A note that is no text (or no file) is moved aside, and the empty note
// says where it went.
TEST_F(QuickNoteTest, UnreadableNoteNamesItsKeptCopy) {
    setDisk(std::string("\xff\xfe not text", 11));
    auto& t = show();
    EXPECT_EQ(t.text(), "");
    const QString kept = QFileInfo(file->movedAsidePath()).fileName();
    ASSERT_TRUE(kept.startsWith("note.txt.unreadable-"));
    EXPECT_EQ(t.placeholderText(), "Couldn't read your note. It was kept as " + kept + ".");
    EXPECT_TRUE(saveTour(t, "capture", "note-kept"));
    expectShows(t, {"Note", "Copy note", "Clear note"}, "note-kept");
}

TEST_F(QuickNoteTest, FailedWriteShowsNotSavedNeverSaved) {
    // A file in the folder's place: nothing can be written below it. (A
    // folder in the note's own place is moved aside and written over.)
    TestFiles::writeText(path("blocked").toStdString(), "a file");
    file = std::make_unique<QuickNoteFile>(path("blocked/note.txt"));
    auto& t = show();
    type(QStringLiteral("x"));
    clock->advance(0.6);
    EXPECT_EQ(t.indicatorText(), "Not saved");
    EXPECT_EQ(live.flash(), std::optional<QString>("Couldn't save the note"));
    EXPECT_EQ(t.text(), "x");
}

TEST_F(QuickNoteTest, TwoStepClearCopyAndFont) {
    setDisk("keep me");
    auto& t = show();
    t.armClear();
    EXPECT_TRUE(t.clearArm().armed());
    EXPECT_TRUE(t.clearChip()->isVisibleTo(&t));
    clock->advance(3.0);
    EXPECT_FALSE(t.clearArm().armed());
    EXPECT_EQ(disk(), "keep me");
    t.armClear();
    t.confirmClear();
    EXPECT_EQ(t.text(), "");
    EXPECT_EQ(QFileInfo(path("note.txt")).size(), 0);
    EXPECT_EQ(t.indicatorText(), "Editing");

    t.setText(QStringLiteral("copy"));
    t.copy();
    EXPECT_EQ(t.copyButton()->symbol(), Symbol("checkmark"));
    EXPECT_EQ(live.flash(), std::optional<QString>("Note copied"));
    clock->advance(1.0);
    t.copy();
    clock->advance(0.2);
    // The first copy's reset is not postponed by the second.
    EXPECT_EQ(t.copyButton()->symbol(), Symbol("doc.on.doc"));

    EXPECT_FALSE(t.monospaced());
    t.toggleFont();
    EXPECT_EQ(defaults->boolValue(QStringLiteral("note.monospaced")), std::optional<bool>(true));
    auto& again = show();
    EXPECT_TRUE(again.monospaced());
}

TEST_F(QuickNoteTest, Tour) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        QFile::remove(path("note.txt"));
        auto& empty = show();
        empty.waitForCounts();
        settle();
        EXPECT_TRUE(saveTour(empty, "quick-note", "empty-" + lookName(look)));
        expectShows(empty, {"Copy note", "0 words", "0 characters", "0 lines"}, "empty-" + lookName(look));
        setDisk("Groceries\n- oat milk\n- lemons\n\nCall Sam about the trip on Friday.");
        auto& filled = show();
        filled.waitForCounts();
        settle();
        EXPECT_TRUE(saveTour(filled, "quick-note", "filled-" + lookName(look)));
        expectShows(filled, {"13 words", "65 characters", "5 lines"}, "filled-" + lookName(look));
        // A second picture of the focused card under the neon look comes
        // out blank (its glow is drawn by the panel's transition, which
        // the picture does not have): these are taken unfocused.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(filled.editor(), &out);
        filled.setText(filled.text() + QStringLiteral("!"));
        filled.waitForCounts();
        settle();
        EXPECT_TRUE(saveTour(filled, "quick-note", "editing-" + lookName(look)));
        expectShows(filled, {"Editing", "66 characters"}, "editing-" + lookName(look));
        clock->advance(0.6);
        filled.copy();
        settle();
        EXPECT_TRUE(saveTour(filled, "quick-note", "saved-copied-" + lookName(look)));
        expectShows(filled, {"Saved", "66 characters"}, "saved-copied-" + lookName(look));
        clock->advance(2.0);
    }
}

TEST_F(QuickNoteTest, FocusRingFadesWithAShortEaseOut) {
    auto& t = show();
    EXPECT_DOUBLE_EQ(t.focusRingShown(), 0);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(t.editor(), &in);
    frames_->run(0.125, 0.005);
    EXPECT_NEAR(t.focusRingShown(), QuorvelKit::TimingCurve::easeOut().progress(0.5), 0.03);
    frames_->run(0.15, 0.005);
    EXPECT_DOUBLE_EQ(t.focusRingShown(), 1);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(t.editor(), &out);
    frames_->run(0.3, 0.005);
    EXPECT_DOUBLE_EQ(t.focusRingShown(), 0);
    EXPECT_FALSE(driver().isTicking());
}

// The card's glow while the note is focused: only under the neon look, in
// the accent, outside the card, fading with the ring.
TEST_F(QuickNoteTest, NeonFocusGlowSurroundsTheCardWhileFocused) {
    constexpr int kMargin = 24;
    const auto glowAt = [&](QWidget& host, const QuickNoteTool& t) {
        const QImage img = Quorvel::Testing::renderWidget(host);
        // Just outside the card's top edge, half-way along.
        return img.pixelColor(kMargin + t.width() / 2, kMargin - 4);
    };
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        QWidget host;
        host.resize(600 + 2 * kMargin, 260 + 2 * kMargin);
        tool = std::make_unique<QuickNoteTool>(*file, *defaults, live, &host);
        tool->setGeometry(kMargin, kMargin, 600, 260);
        host.show();
        settle();
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(tool->editor(), &out);
        settle();
        EXPECT_EQ(tool->focusGlowOpacity(), 0);
        EXPECT_EQ(glowAt(host, *tool), QColor(Qt::black)) << "no glow while not focused";

        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(tool->editor(), &in);
        frames_->run(0.125, 0.005);
        const double mid = tool->focusGlowOpacity();
        frames_->run(0.2, 0.005);
        const QColor lit = glowAt(host, *tool);
        if (look == ThemeStyle::neon) {
            EXPECT_NEAR(mid, 0.25 * QuorvelKit::TimingCurve::easeOut().progress(0.5), 0.01);
            EXPECT_DOUBLE_EQ(tool->focusGlowOpacity(), 0.25);
            const QColor accent = Theme::accent(ToolID::quickNote);
            EXPECT_GT(lit.red() + lit.green() + lit.blue(), 0) << "the glow shows outside the card";
            // Tinted by the accent: its strongest channel leads here too.
            const auto strongest = [](const QColor& c) {
                return c.red() >= c.green() && c.red() >= c.blue() ? 0 : c.green() >= c.blue() ? 1 : 2;
            };
            EXPECT_EQ(strongest(lit), strongest(accent));
            EXPECT_TRUE(saveTour(host, "motion", "quick-note-neon-focus-glow"));
        } else {
            EXPECT_EQ(mid, 0);
            EXPECT_EQ(lit, QColor(Qt::black)) << "only the neon look glows";
        }
        QApplication::sendEvent(tool->editor(), &out);
        frames_->run(0.3, 0.005);
        EXPECT_EQ(tool->focusGlowOpacity(), 0);
        EXPECT_EQ(glowAt(host, *tool), QColor(Qt::black));
        EXPECT_FALSE(driver().isTicking());

        // Under Reduce Motion the glow comes and goes at once.
        driver().setReduceMotion(true);
        QApplication::sendEvent(tool->editor(), &in);
        EXPECT_DOUBLE_EQ(tool->focusGlowOpacity(), look == ThemeStyle::neon ? 0.25 : 0.0);
        EXPECT_FALSE(driver().isTicking());
        QApplication::sendEvent(tool->editor(), &out);
        driver().setReduceMotion(false);
        tool.reset();
    }
}

// Every switch to the tool builds a new view. Its focus glow is the blur of
// the card's shape, so the next view of the same size and look shows the
// kept glow, the very same pixels, and blurs nothing; a new size blurs anew.
TEST_F(QuickNoteTest, ANewViewTakesTheKeptFocusGlow) {
    LookGuard guard(ThemeStyle::neon);
    constexpr int kMargin = 24;
    const auto focusedPicture = [&](QSize size) {
        QWidget host;
        host.resize(size.width() + 2 * kMargin, size.height() + 2 * kMargin);
        tool = std::make_unique<QuickNoteTool>(*file, *defaults, live, &host);
        tool->setGeometry(kMargin, kMargin, size.width(), size.height());
        host.show();
        settle();
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(tool->editor(), &in);
        frames_->run(0.4, 0.005);
        const QImage picture = Quorvel::Testing::renderWidget(host);
        tool.reset();
        return picture;
    };
    const QImage first = focusedPicture(QSize(600, 260));
    const int blurs = NeonGlow::blurs();
    const QImage second = focusedPicture(QSize(600, 260));
    EXPECT_EQ(NeonGlow::blurs(), blurs) << "the second view blurred the card again";
    EXPECT_EQ(QuorvelTest::largestChannelDifference(first, second, QRect(0, 0, first.width(), kMargin)), 0)
        << "the kept glow shows as the first view's";
    (void)focusedPicture(QSize(560, 240));
    EXPECT_EQ(NeonGlow::blurs(), blurs + 1) << "another size has a glow of its own";
}

// The header follows the save: a dot and "Editing" while typing, a
// checkmark and "Saved" on an accent capsule after the save, nothing once
// it settles; the copy button turns into an accent checkmark for 1.2 s; the
// font button shows the font it switches to.
TEST_F(QuickNoteTest, HeaderShowsTheSaveCopyAndFontStates) {
    using Shows = QuickNoteSaveIndicator::Shows;
    auto& t = show();
    settle();
    QuickNoteSaveIndicator* indicator = t.saveIndicator();
    EXPECT_FALSE(indicator->isVisible());
    UserInput::click(t.editor());
    UserInput::type(t.editor(), QStringLiteral("hello"));
    EXPECT_EQ(indicator->shows(), Shows::editing);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(indicator->accessibleName(), "Editing");
    const int editingWidth = indicator->sizeHint().width();
    clock->advance(0.6);
    settle(0.5);
    EXPECT_EQ(indicator->shows(), Shows::saved);
    EXPECT_EQ(indicator->accessibleName(), "Saved");
    EXPECT_GT(indicator->sizeHint().width(), editingWidth - 8); // the capsule's padding
    // The capsule: the accent at 14 % over the card, inside the indicator.
    const QImage drawn = indicator->grab().toImage();
    const QColor accent = Theme::accent(ToolID::quickNote);
    const QColor corner = drawn.pixelColor(drawn.width() - 3, drawn.height() / 2);
    EXPECT_GT(corner.alpha(), 0) << "the capsule is drawn";
    int accentPixels = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            if (c.alpha() > 200 && std::abs(c.red() - accent.red()) < 40 &&
                std::abs(c.green() - accent.green()) < 40 && std::abs(c.blue() - accent.blue()) < 40)
                ++accentPixels;
        }
    EXPECT_GT(accentPixels, 10) << "the checkmark and the word in the accent";
    clock->advance(1.8);
    settle(1.0);
    EXPECT_EQ(indicator->shows(), Shows::nothing);
    EXPECT_FALSE(indicator->isVisible());

    EXPECT_EQ(t.copyButton()->symbol(), Symbol("doc.on.doc"));
    UserInput::click(t.copyButton());
    EXPECT_EQ(t.copyButton()->symbol(), Symbol("checkmark"));
    EXPECT_EQ(t.copyButton()->tint(), accent);
    clock->advance(1.2);
    EXPECT_EQ(t.copyButton()->symbol(), Symbol("doc.on.doc"));
    EXPECT_EQ(t.copyButton()->tint(), Palette::secondary());

    EXPECT_EQ(t.fontButton()->symbol(), Symbol("chevron.left.forwardslash.chevron.right"));
    UserInput::click(t.fontButton());
    EXPECT_TRUE(t.monospaced());
    EXPECT_EQ(t.fontButton()->symbol(), Symbol("textformat"));
    EXPECT_EQ(t.fontButton()->accessibleName(), "Use rounded font");
}

TEST_F(QuickNoteTest, TheCaretOpensAtTheEndAndTypingAddsThere) {
    setDisk("Groceries\n- lemons");
    auto& t = show();
    settle();
    EXPECT_EQ(t.editor()->textCursor().position(), int(QString("Groceries\n- lemons").size()));
    // Opened from the keyboard straight onto the note, the keyboard starts
    // in it (a tool switch leaves it where it is).
    ASSERT_EQ(Keyboard::openingFocus(&t), t.editor());
    Keyboard::openingFocus(&t)->setFocus(Qt::OtherFocusReason);
    UserInput::type(t.editor(), QStringLiteral("\n- oat milk"));
    EXPECT_EQ(t.text(), "Groceries\n- lemons\n- oat milk");
}

// The footer is counted off the key path, once per change, and catches up
// with the text.
TEST_F(QuickNoteTest, TheFooterCountsCatchUpWithTheText) {
    auto& t = show();
    t.waitForCounts();
    EXPECT_EQ(t.shownCounts(), (QStringList{"0 words", "0 characters", "0 lines"}));
    UserInput::click(t.editor());
    UserInput::type(t.editor(), QStringLiteral("a b"));
    UserInput::key(t.editor(), Qt::Key_Return);
    t.waitForCounts();
    EXPECT_EQ(t.shownCounts(), (QStringList{"2 words", "4 characters", "2 lines"}));
    EXPECT_EQ(t.shownCounts(), t.footerTexts());
    t.setText(QStringLiteral("one\n\n"));
    t.waitForCounts();
    EXPECT_EQ(t.shownCounts(), (QStringList{"1 word", "5 characters", "3 lines"}));
}

// A long note is read, and its editor's document made, on a worker: the
// view shows at once, waiting read-only and without the empty note's
// placeholder, then takes the whole note, editable, the caret at its end.
TEST_F(QuickNoteTest, ALongNoteIsReadOffTheInterfaceThreadAndTakenWhole) {
    const std::string note = longNote(2 * std::size_t(QuickNoteTool::kReadInPlaceBytes));
    setDisk(note);
    auto& t = show();
    EXPECT_TRUE(t.editor()->document()->isEmpty()) << "the interface thread read none of it";
    EXPECT_TRUE(t.editor()->isReadOnly());
    EXPECT_FALSE(placeholderShown(t));
    EXPECT_FALSE(t.copyButton()->isEnabled());
    // Leaving before it came writes nothing over the note.
    t.hide();
    EXPECT_EQ(disk(), note);
    t.show();

    ASSERT_TRUE(waitFor([&] { return t.text().size() == qsizetype(note.size()); }));
    EXPECT_EQ(t.text().toStdString(), note);
    EXPECT_FALSE(t.editor()->isReadOnly());
    EXPECT_FALSE(placeholderShown(t));
    EXPECT_TRUE(t.copyButton()->isEnabled());
    EXPECT_EQ(t.editor()->textCursor().position(), t.editor()->document()->characterCount() - 1);
    t.waitForCounts();
    EXPECT_EQ(t.shownCounts(), t.footerTexts());
    EXPECT_EQ(t.indicatorText(), "");

    // It is edited and saved as any note is; leaving it unchanged writes
    // nothing.
    type(QStringLiteral("!"));
    EXPECT_EQ(t.indicatorText(), "Editing");
    clock->advance(0.6);
    EXPECT_EQ(disk(), note + "!");
    QFile::remove(path("note.txt"));
    t.hide();
    EXPECT_FALSE(QFile::exists(path("note.txt")));
}

// A change made elsewhere to a long note is read on the worker too; the
// latest change wins over a reading still on its way, and the view writes
// it back as for any note. A view closed before its note came leaves it
// as it was.
TEST_F(QuickNoteTest, AnOutsideChangeToALongNoteIsTakenAndWrittenBack) {
    const std::string note = longNote(2 * std::size_t(QuickNoteTool::kReadInPlaceBytes));
    setDisk(note);
    auto& t = show();
    file->append(QStringLiteral("dictated"));
    ASSERT_TRUE(waitFor([&] { return !t.loadingNote(); }));
    EXPECT_EQ(t.text().toStdString(), note + "\ndictated\n");
    EXPECT_EQ(t.indicatorText(), "Editing");
    clock->advance(0.6);
    EXPECT_EQ(t.indicatorText(), "Saved");
    EXPECT_EQ(disk(), note + "\ndictated\n");

    tool.reset();
    setDisk(note);
    show();
    tool.reset();
    file->waitForReads();
    QCoreApplication::processEvents();
    EXPECT_EQ(disk(), note);
}

// A long note of one paragraph (no line break at all) is taken whole too;
// its one paragraph is laid out on the interface thread, as the editor
// lays out any paragraph it shows.
TEST_F(QuickNoteTest, ALongNoteOfOneParagraphIsTakenWhole) {
    std::string note = longNote(2 * std::size_t(QuickNoteTool::kReadInPlaceBytes));
    std::replace(note.begin(), note.end(), '\n', ' ');
    setDisk(note);
    auto& t = show();
    ASSERT_TRUE(waitFor([&] { return !t.loadingNote(); }));
    EXPECT_EQ(t.text().toStdString(), note);
    EXPECT_EQ(t.editor()->document()->blockCount(), 1);
    type(QStringLiteral("."));
    clock->advance(0.6);
    EXPECT_EQ(disk(), note + ".");
}
