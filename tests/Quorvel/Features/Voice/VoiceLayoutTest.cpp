/*
 * Pins down the figures and texts of the voice view: its size per phase, line breaking, colours,
 * chips, rows and animation values. The functions under test take all they need as arguments,
 * including the time and the sound level, so the tests compare plain results without showing a
 * window. Most tests run a table of cases through one or more functions, and the expected numbers
 * are literals, so a change to the layout has to be made here too. The text sizes depend on
 * measured font widths.
 */
#include "Quorvel/Features/Voice/VoiceLayout.h"
#include "tests/Quorvel/Features/Voice/ClosedNotchSize.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Quorvel;
using QuorvelKit::HomeWidget;
using QuorvelKit::ThemeStyle;
using QuorvelKit::ToolID;
using VoiceViewTest::kClosed;
namespace L = Quorvel::VoiceLayout;

namespace {

// Roomy enough that the usual answer sizes are not cut; the narrow and short panel cases bring
// their own size.
const QSizeF kPanel{640, 420};

// Titles count from zero, so rows(7) runs from Row 0 to Row 6 and a cut list can be told by its
// last title.
std::vector<VoiceRow> rows(int n) {
    std::vector<VoiceRow> r;
    for (int i = 0; i < n; ++i)
        r.emplace_back(std::nullopt, QStringLiteral("Row %1").arg(i));
    return r;
}

QString chars(int n) {
    return QString(n, QLatin1Char('a'));
}

} // namespace

TEST(VoiceLayout, SizeFollowsPhaseAndAnswer) {
    const VoiceAnswer shortText(QStringLiteral("Done."));
    const VoiceAnswer everything(chars(60), {.detail = QStringLiteral("d"),
                                             .card = VoiceCardContent::rows(rows(7)),
                                             .chips = {VoiceChip::open(ToolID::sales)}});
    const VoiceAnswer widget(QStringLiteral("Here."), {.card = VoiceCardContent::widget(HomeWidget::system)});
    const VoiceAnswer figure(QStringLiteral("Here."), {.card = VoiceCardContent::stat(QStringLiteral("42")),
                                                       .chips = {VoiceChip::cancel()}});
    const VoiceAnswer undoOnly(QStringLiteral("Done."), {.undo = [] {}});
    // Only the presence of the callback matters for the size, so an empty task will do.
    const VoiceAnswer confirmOnly(QStringLiteral("Sure?"),
                                  {.confirm = [] { return QCoro::Task<VoiceAnswer>{}; }});
    // The text shown at first is short, but the one shown after an undo wraps. The size expected
    // below is the taller one, 95, so the view has room for either text.
    const VoiceAnswer longUndone(QStringLiteral("Done."), {.undoneText = chars(51)});
    // The second line comes from the measured width, not a count of
    // characters: many narrow letters fit one line, fewer wide ones wrap.
    const VoiceAnswer narrow60(QString(60, QLatin1Char('i')));
    const VoiceAnswer wide47(QStringLiteral("MW ").repeated(15) + QStringLiteral("MW"));
    // 30 emoji with modifiers: few characters, a wide line.
    const VoiceAnswer emoji30(QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD").repeated(30));

    // closed and panel are inputs, expected is the result; answer is null where the phase has no
    // answer to show.
    struct Case {
        const char* name;
        VoicePhase phase;
        const VoiceAnswer* answer;
        QSizeF closed, panel, expected;
    };
    // A plain answer is 500 by 76. A wrapped main line adds 19 (95) and a button row adds 36
    // (112). The width grows with the notch: 320 gives 536, which is 216 more, while the usual
    // notch stays at 500. The panel caps both sides of an answer: 536 becomes 520 in the narrow
    // panel, and 289 becomes 250 in the short one. Idle, or an answer phase without an answer,
    // keeps the closed size.
    const Case cases[] = {
        {"idle", VoicePhase::idle, nullptr, kClosed, kPanel, {200, 32}},
        {"idle with an answer", VoicePhase::idle, &shortText, kClosed, kPanel, {200, 32}},
        {"answer phase without answer", VoicePhase::answer, nullptr, kClosed, kPanel, {200, 32}},
        {"listening", VoicePhase::listening, nullptr, kClosed, kPanel, {396, 66}},
        {"thinking", VoicePhase::thinking, nullptr, kClosed, kPanel, {396, 66}},
        {"listening is never cut", VoicePhase::listening, nullptr, kClosed, {100, 20}, {396, 66}},
        {"short text", VoicePhase::answer, &shortText, kClosed, kPanel, {500, 76}},
        {"detail, long text, 7 rows, chips", VoicePhase::answer, &everything, kClosed, kPanel, {500, 289}},
        {"widget", VoicePhase::answer, &widget, kClosed, kPanel, {500, 204}},
        {"figure with chips", VoicePhase::answer, &figure, kClosed, kPanel, {500, 176}},
        {"undo alone shows a button row", VoicePhase::answer, &undoOnly, kClosed, kPanel, {500, 112}},
        {"confirm alone shows a button row", VoicePhase::answer, &confirmOnly, kClosed, kPanel, {500, 112}},
        {"long undone text", VoicePhase::answer, &longUndone, kClosed, kPanel, {500, 95}},
        {"60 narrow letters on one line", VoicePhase::answer, &narrow60, kClosed, kPanel, {500, 76}},
        {"47 wide characters wrap", VoicePhase::answer, &wide47, kClosed, kPanel, {500, 95}},
        {"30 emoji with modifiers wrap", VoicePhase::answer, &emoji30, kClosed, kPanel, {500, 95}},
        {"wide notch", VoicePhase::answer, &shortText, {320, 32}, kPanel, {536, 76}},
        {"narrow panel", VoicePhase::answer, &shortText, {320, 32}, {520, 420}, {520, 76}},
        {"short panel", VoicePhase::answer, &everything, kClosed, {640, 250}, {500, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(L::size(c.phase, c.answer, c.closed, c.panel), c.expected);
    }
}

TEST(VoiceLayout, MainLineBreaksIntoAtMostTwoLinesTheSecondCut) {
    // The text gets 138 less than the full width: 500 leaves 362.
    const double width = L::mainLineWidth(500);
    EXPECT_EQ(width, 362);
    EXPECT_EQ(L::mainLines(QStringLiteral("Done."), width), QStringList{QStringLiteral("Done.")});
    EXPECT_TRUE(L::mainLines(QString(), width).isEmpty());
    // 180 characters would need more than two lines, so this forces the cut; an empty text above
    // gives no line at all.
    const QStringList three = L::mainLines(QStringLiteral("MW ").repeated(60), width);
    ASSERT_EQ(three.size(), 2);
    EXPECT_TRUE(three[1].endsWith(QChar(0x2026))) << "the rest is cut with an ellipsis";
    // Measured with the same font the breaking uses, since another font would give other widths.
    // The second line must fit with its ellipsis included.
    const QFontMetricsF metrics(L::mainLineFont());
    for (const QString& line : three)
        EXPECT_LE(metrics.horizontalAdvance(line), width);
}

TEST(VoiceLayout, AccentAndToneColoursPerLook) {
    const QColor cyan = Theme::fromHex(0x5EE7FF);
    const QColor white(Qt::white);
    EXPECT_EQ(L::accent(ThemeStyle::minimal), white);
    EXPECT_EQ(L::accent(ThemeStyle::playful), cyan);
    EXPECT_EQ(L::accent(ThemeStyle::neon), cyan);
    EXPECT_EQ(L::orbSecond(ThemeStyle::neon), Theme::fromHex(0x8B7CFF));
    // Compared through rgb(), which reduces each channel to 8 bits, so the finer stored precision
    // of the float colour does not matter.
    EXPECT_EQ(L::orbSecond(ThemeStyle::minimal).rgb(), QColor::fromRgbF(0.7f, 0.7f, 0.7f).rgb());

    struct Case {
        VoiceTone tone;
        ThemeStyle style;
        QColor expected;
    };
    const Case cases[] = {
        {VoiceTone::neutral, ThemeStyle::minimal, white},
        {VoiceTone::neutral, ThemeStyle::playful, cyan},
        {VoiceTone::neutral, ThemeStyle::neon, cyan},
        {VoiceTone::good, ThemeStyle::neon, Theme::fromHex(0x39FF88)},
        {VoiceTone::good, ThemeStyle::playful, Theme::fromHex(0x32D74B)},
        {VoiceTone::good, ThemeStyle::minimal, Theme::fromHex(0x32D74B)},
    };
    // No tool is given here, so a neutral tone falls back to the accent of the look.
    for (const auto& c : cases)
        EXPECT_EQ(L::toneColor(c.tone, std::nullopt, c.style), c.expected);
    // Warning and bad keep one colour in all three looks, even when the answer belongs to a tool;
    // only the neutral tone gives way to the tool's colour.
    for (auto style : {ThemeStyle::minimal, ThemeStyle::playful, ThemeStyle::neon}) {
        EXPECT_EQ(L::toneColor(VoiceTone::warning, ToolID::sales, style), Theme::fromHex(0xFFB020));
        EXPECT_EQ(L::toneColor(VoiceTone::bad, ToolID::sales, style), Theme::fromHex(0xFF453A));
        // A neutral answer of a tool takes that tool's colour.
        EXPECT_EQ(L::toneColor(VoiceTone::neutral, ToolID::sales, style),
                  Theme::accent(ToolID::sales, style));
    }
}

TEST(VoiceLayout, ShownChipsAddUndoAndConfirmOnce) {
    const auto undo = [] {};
    const auto confirm = [] { return QCoro::Task<VoiceAnswer>{}; };
    // A callback without a matching chip gets one added, so that the action can be reached.
    const VoiceAnswer undoAlone(QStringLiteral("x"), {.undo = undo});
    EXPECT_EQ(L::shownChips(undoAlone), std::vector<VoiceChip>{VoiceChip::undo()});

    const VoiceAnswer undoPlaced(
        QStringLiteral("x"), {.chips = {VoiceChip::undo(), VoiceChip::open(ToolID::timers)}, .undo = undo});
    // The extra parentheses are needed: braces do not protect commas from the preprocessor, which
    // would split the list into several macro arguments.
    EXPECT_EQ(L::shownChips(undoPlaced),
              (std::vector<VoiceChip>{VoiceChip::undo(), VoiceChip::open(ToolID::timers)}));

    // The added confirm chip goes after the answer's own chips and has the default label.
    const VoiceAnswer confirmAlone(QStringLiteral("x"), {.chips = {VoiceChip::cancel()}, .confirm = confirm});
    EXPECT_EQ(L::shownChips(confirmAlone),
              (std::vector<VoiceChip>{VoiceChip::cancel(), VoiceChip::confirm(QStringLiteral("Confirm"))}));

    // An answer that brings its own confirm chip keeps its label and its place, and no second one
    // is added.
    const VoiceAnswer ownConfirm(
        QStringLiteral("x"),
        {.chips = {VoiceChip::confirm(QStringLiteral("Send")), VoiceChip::cancel()}, .confirm = confirm});
    EXPECT_EQ(L::shownChips(ownConfirm),
              (std::vector<VoiceChip>{VoiceChip::confirm(QStringLiteral("Send")), VoiceChip::cancel()}));
    EXPECT_TRUE(L::shownChips(VoiceAnswer(QStringLiteral("x"))).empty());
}

TEST(VoiceLayout, ChipSymbolsLabelsAndStates) {
    const QString title = QString::fromUtf8(QuorvelKit::title(ToolID::sales));
    // The symbol, label, filled and enabled fields are the expected results for the chip in the
    // given busy and done state.
    struct Case {
        VoiceChip chip;
        bool busy, done;
        const char* symbol;
        QString label;
        bool filled, enabled;
    };
    // A copy label shows up to 14 characters whole; from 15 on it keeps 13 and adds an ellipsis,
    // so it is again 14 long. The accented letter takes two bytes in UTF-8, and its case shows
    // that characters are counted, not bytes. Busy disables confirm and cancel but renames only
    // confirm, while done renames and disables undo.
    const Case cases[] = {
        {VoiceChip::open(ToolID::sales), false, false, "arrow.up.right", QStringLiteral("Open ") + title,
         false, true},
        {VoiceChip::confirm(QStringLiteral("Send")), false, false, "checkmark", QStringLiteral("Send"), true,
         true},
        {VoiceChip::confirm(QStringLiteral("Send")), true, false, "checkmark",
         QStringLiteral("Running\u2026"), true, false},
        {VoiceChip::copy(chars(14)), false, false, "doc.on.doc", QStringLiteral("Copy ") + chars(14), false,
         true},
        {VoiceChip::copy(chars(15)), false, false, "doc.on.doc",
         QStringLiteral("Copy ") + chars(13) + u'\u2026', false, true},
        {VoiceChip::copy(QString::fromUtf8("\xC3\xA9").repeated(20)), false, false, "doc.on.doc",
         QStringLiteral("Copy ") + QString::fromUtf8("\xC3\xA9").repeated(13) + u'\u2026', false, true},
        {VoiceChip::link(QStringLiteral("Watch"), QUrl(QStringLiteral("https://example.com"))), false, false,
         "video.fill", QStringLiteral("Watch"), true, true},
        {VoiceChip::undo(), false, false, "arrow.uturn.backward", QStringLiteral("Undo"), false, true},
        {VoiceChip::undo(), false, true, "arrow.uturn.backward", QStringLiteral("Undone"), false, false},
        {VoiceChip::cancel(), false, false, "xmark", QStringLiteral("Cancel"), false, true},
        {VoiceChip::cancel(), true, false, "xmark", QStringLiteral("Cancel"), false, false},
    };
    for (const auto& c : cases) {
        // Names the failing row by its expected label; the two cancel rows share one.
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(L::chipSymbol(c.chip), QString::fromLatin1(c.symbol));
        EXPECT_EQ(L::chipLabel(c.chip, c.busy, c.done), c.label);
        EXPECT_EQ(L::chipFilled(c.chip), c.filled);
        EXPECT_EQ(L::chipEnabled(c.chip, c.busy, c.done), c.enabled);
    }
}

TEST(VoiceLayout, UndoSwapsTheLinesAndRowsStopAtFive) {
    const VoiceAnswer a(
        QStringLiteral("Timer set."),
        {.detail = QStringLiteral("25 min"), .card = VoiceCardContent::rows(rows(7)), .undo = [] {}});
    // The second argument says whether the answer was undone. With no undoneText set, the main
    // line becomes the default "Undone." and the detail goes away, as it described what no longer
    // holds.
    EXPECT_EQ(L::mainLine(a, false), QStringLiteral("Timer set."));
    EXPECT_EQ(L::mainLine(a, true), QStringLiteral("Undone."));
    EXPECT_EQ(L::detailLine(a, false), QStringLiteral("25 min"));
    EXPECT_EQ(L::detailLine(a, true), std::nullopt);
    const auto shown = L::shownRows(a);
    ASSERT_EQ(shown.size(), 5u);
    // Titles count from zero, so the fifth and last row shown is Row 4.
    EXPECT_EQ(shown.back().title, QStringLiteral("Row 4"));
    EXPECT_TRUE(L::shownRows(VoiceAnswer(QStringLiteral("x"))).empty());
}

TEST(VoiceLayout, LevelBarsOrbAndDotsFigures) {
    // The figures fit 4 + 14 × shape × level, with the level held between 0.05 and 1. For the
    // middle bar, with shape 1, that gives 4.7 when quiet and 18 when loud.
    const double quiet[5] = {4.315, 4.56, 4.7, 4.525, 4.35};
    const double loud[5] = {10.3, 15.2, 18, 14.5, 11};
    // NaN has to be caught as well: it compares false with every number, so a careless clamp would
    // pass it on into the height.
    for (float level : {0.0f, 0.04f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(L::levelBarHeight(level, L::kLevelShape[i]), quiet[i], 1e-6);
    for (float level : {1.0f, 3.0f})
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(L::levelBarHeight(level, L::kLevelShape[i]), loud[i], 1e-6);

    // The ring is 0.11 of the size: 18 gives 1.98. For size 5 that would be 0.55, so the minimum
    // of 1.5 applies.
    EXPECT_NEAR(L::orbRingWidth(18), 1.98, 1e-9);
    EXPECT_NEAR(L::orbRingWidth(22), 2.42, 1e-9);
    EXPECT_EQ(L::orbRingWidth(5), 1.5);

    EXPECT_NEAR(L::orbScale(L::OrbState::listening, 1, 0), 1.22, 1e-9);
    // A level above 1 grows the orb no further than 1 does, and the thinking orb below ignores the
    // level.
    EXPECT_NEAR(L::orbScale(L::OrbState::listening, 4, 0), 1.22, 1e-9);
    EXPECT_EQ(L::orbScale(L::OrbState::listening, 0, 0), 1);
    EXPECT_EQ(L::orbScale(L::OrbState::thinking, 1, 0.3), 1);
    // Samples two seconds in small steps; the speaking orb may swing 6 % either way, with a little
    // slack for rounding.
    for (double t = 0; t < 2; t += 0.01) {
        const double s = L::orbScale(L::OrbState::speaking, 0, t);
        EXPECT_GE(s, 0.94 - 1e-9);
        EXPECT_LE(s, 1.06 + 1e-9);
    }
    // Keyed to the clock: one second turns 300° (thinking) and 40° (speaking).
    EXPECT_NEAR(L::orbAngle(L::OrbState::thinking, 100.5) - L::orbAngle(L::OrbState::thinking, 100.2), 90,
                1e-6);
    EXPECT_NEAR(L::orbAngle(L::OrbState::speaking, 2), 80, 1e-9);
    EXPECT_EQ(L::orbAngle(L::OrbState::still, 2), 0);
    // Unix time 978307200 is zero on this scale.
    EXPECT_EQ(L::referenceSeconds(978307200.0), 0);

    // The dots' wave runs from the first to the third.
    const double t = M_PI / 10; // sin(5t) = 1 for the first dot
    // With 5t at a quarter turn the first dot is at its brightest, and the later dots lag behind
    // it. At -t the sine is -1, which gives the lowest opacity, 0.35.
    EXPECT_NEAR(L::dotOpacity(0, t), 1.0, 1e-9);
    EXPECT_LT(L::dotOpacity(2, t), L::dotOpacity(1, t));
    EXPECT_NEAR(L::dotOpacity(0, -t), 0.35, 1e-9);

    EXPECT_EQ(L::stripWord(VoicePhase::listening), QStringLiteral("Listening"));
    EXPECT_EQ(L::stripWord(VoicePhase::thinking), QStringLiteral("Thinking"));
}
