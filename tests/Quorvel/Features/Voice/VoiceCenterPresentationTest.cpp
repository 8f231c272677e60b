/*
 * Checks how long an answer stays on screen, what its buttons do, and when it is spoken or gives
 * way to another. Answers come from present, either as the user's own or as proactive ones, and
 * the two kinds differ in queueing, speech and the Escape key. Time moves only through advance, so
 * most waits are tested just before and exactly at their end. Side effects such as copying,
 * opening a link or showing a tool are recorded by the rig and read back from it.
 */
#include "tests/Quorvel/Features/Voice/VoiceTestRig.h"

#include "Quorvel/Features/Voice/VoiceLayout.h"
#include "Quorvel/Platform/HotkeyRegistrar.h"
#include "Quorvel/Shell/AppHotkey.h"

#include <set>

using namespace VoiceRig;
using QuorvelKit::ToolID;

namespace {
// A plain answer that counts as the user's own, in contrast to the rig's proactive().
VoiceAnswer user(const char* text, double seconds = 6) {
    return VoiceAnswer(QString::fromUtf8(text), {.seconds = seconds});
}
} // namespace

// On one time line: the first answer ends at 4.00, the notch is still empty at 4.34, and the
// waiting answer appears at 4.35.
TEST(VoiceCenterPresentation, AnAnswerStaysItsOwnSecondsThenTheQueueFollowsAfter035) {
    Center c;
    c.center->present(user("Yours", 4));
    c.center->present(proactive("Sale!"));
    EXPECT_EQ(c.shown(), QStringLiteral("Yours")) << "a proactive answer waits behind the user's";
    EXPECT_EQ(c.center->queue().size(), 1u);
    c.advance(3.99);
    EXPECT_EQ(c.shown(), QStringLiteral("Yours"));
    c.advance(0.01);
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
    c.advance(0.34);
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
    c.advance(0.01);
    EXPECT_EQ(c.shown(), QStringLiteral("Sale!"));
    EXPECT_TRUE(c.center->queue().empty());
}

// A proactive answer replaces another at once, without using the queue. It waits only behind the
// user, here while listening or thinking.
TEST(VoiceCenterPresentation, ProactiveAnswersReplaceEachOtherAndWaitWhileTheUserTalks) {
    Center c;
    c.center->present(proactive("First"));
    c.center->present(proactive("Second", 6, QuorvelKit::ProactiveMoment::battery));
    EXPECT_EQ(c.shown(), QStringLiteral("Second"));
    EXPECT_TRUE(c.center->queue().empty());

    for (VoicePhase busy : {VoicePhase::listening, VoicePhase::thinking}) {
        Center d;
        if (busy == VoicePhase::listening)
            d.center->beginListening(d.listener);
        else {
            d.useSkills();
            // Time is not advanced afterwards, so any wait above zero keeps the center thinking.
            d.skills->takes = 5;
            d.center->handle(QStringLiteral("what's next"));
        }
        d.center->present(proactive("Later"));
        EXPECT_EQ(d.center->phase(), busy);
        EXPECT_EQ(d.center->queue().size(), 1u);
    }
}

// The user's answer ends at 1.0 and the sale is due at 1.35, but by then a new request is running.
// The sale is dropped at that moment, so nothing follows the skill's answer, which arrives at 3.0.
TEST(VoiceCenterPresentation, AWaitingAnswerDueWhileANewRequestRunsIsDropped) {
    Center c;
    c.useSkills();
    c.skills->takes = 2;
    c.center->present(user("Yours", 1));
    c.center->present(proactive("Sale!"));
    c.advance(1.0); // finished; the sale is due 0.35 s later
    c.center->handle(QStringLiteral("what's next"));
    EXPECT_EQ(c.center->phase(), VoicePhase::thinking);
    c.advance(0.35);
    EXPECT_EQ(c.center->phase(), VoicePhase::thinking);
    EXPECT_TRUE(c.center->queue().empty()) << "dropped, not queued again";
    c.advance(2);
    EXPECT_EQ(c.shown(), QStringLiteral("Answer to calendarNext"));
    c.advance(10);
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
}

// The answer would end at 3.0, but speech puts the next test at 4.5 and then at 6.0. Speech stops
// at 4.5, just after that test, so the card still stands at 5.99 and goes at 6.0. The end of
// speech does not close it by itself.
TEST(VoiceCenterPresentation, SpeechHoldingAndConfirmingPostponeBy15) {
    Center c;
    c.center->present(user("Spoken", 3));
    c.center->setSpeaking(true);
    c.advance(3);
    EXPECT_EQ(c.center->phase(), VoicePhase::answer);
    c.advance(1.5);
    EXPECT_EQ(c.center->phase(), VoicePhase::answer);
    c.center->setSpeaking(false);
    c.advance(1.49);
    EXPECT_EQ(c.center->phase(), VoicePhase::answer);
    c.advance(0.01); // the first test after speech ended
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
}

// The pointer rests on the card from second 1 to 31, far past its own 10 seconds. Leaving then
// starts a fresh wait of 2.5 seconds, so the card goes at 33.5.
TEST(VoiceCenterPresentation, HoldingKeepsTheCardAndLeavingFinishesIt25Later) {
    Center c;
    c.center->present(user("Held", 10));
    c.advance(1);
    c.center->setHolding(true);
    c.advance(30);
    EXPECT_EQ(c.center->phase(), VoicePhase::answer);
    c.center->setHolding(false);
    c.advance(2.49);
    EXPECT_EQ(c.center->phase(), VoicePhase::answer);
    c.advance(0.01);
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
}

// Pressed at second 5, so the card goes at 6.5. The wait is counted from the press and not from
// when the answer appeared.
TEST(VoiceCenterPresentation, CopyFlashesAndKeeps15FromThePress) {
    Center c;
    c.center->present(
        VoiceAnswer(QStringLiteral("42 km"), {.chips = {VoiceChip::copy(QStringLiteral("42"))}}));
    c.advance(5);
    c.center->perform(VoiceChip::copy(QStringLiteral("42")));
    EXPECT_EQ(c.copied, QStringLiteral("42"));
    EXPECT_EQ(c.flashes, std::vector<QString>{QStringLiteral("Copied")});
    c.advance(1.49);
    EXPECT_EQ(c.center->phase(), VoicePhase::answer);
    c.advance(0.01);
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
}

TEST(VoiceCenterPresentation, UndoRunsOnceStopsSpeechAndFinishesAfter2) {
    Center c;
    c.useSpeaker();
    int undos = 0;
    c.center->present(VoiceAnswer(
        QStringLiteral("Added."),
        {.chips = {VoiceChip::undo()}, .tone = VoiceTone::good, .undo = [&] { ++undos; }, .seconds = 6}));
    c.center->perform(VoiceChip::undo());
    // The second press must change nothing: the undo has run once and speech has been stopped
    // once.
    c.center->perform(VoiceChip::undo());
    EXPECT_EQ(undos, 1);
    EXPECT_TRUE(c.center->undone());
    EXPECT_EQ(c.speaker->stops, 1);
    EXPECT_EQ(c.center->transitionSpring().response, 0.36);
    // The card goes 2 seconds after the press, although its own 6 seconds have not run out.
    c.advance(1.99);
    EXPECT_EQ(c.center->phase(), VoicePhase::answer);
    c.advance(0.01);
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);

    // The next answer starts not undone; one without an undo ignores the chip.
    c.center->present(user("Plain"));
    EXPECT_FALSE(c.center->undone());
    c.center->perform(VoiceChip::undo());
    EXPECT_FALSE(c.center->undone());
}

// The question has a stay of 1 second and its action takes 2. It is still shown at 1.5, is
// replaced by the result at 2.0, and the result then stays its own 3 seconds.
TEST(VoiceCenterPresentation, ConfirmRunsOnceAndItsAnswerReplacesTheCard) {
    Center c;
    int runs = 0;
    VoiceConfirmAction run = [&runs]() -> QCoro::Task<VoiceAnswer> {
        // The captured counter is used before the first wait and nothing captured is read after
        // it, so the rest of the coroutine does not need the lambda object.
        ++runs;
        co_await VoiceWait::sleep(2);
        co_return VoiceAnswer(QStringLiteral("Ran Backup."), {.tone = VoiceTone::good, .seconds = 3});
    };
    c.center->present(VoiceAnswer(QStringLiteral("Run Backup?"),
                                  {.chips = {VoiceChip::confirm(QStringLiteral("Run")), VoiceChip::cancel()},
                                   .confirm = run,
                                   .seconds = 1}));
    c.center->perform(VoiceChip::confirm(QStringLiteral("Run")));
    c.center->perform(VoiceChip::confirm(QStringLiteral("Run")));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(c.center->confirming());
    c.advance(1.5); // past its own second: kept while confirming
    EXPECT_EQ(c.shown(), QStringLiteral("Run Backup?"));
    c.advance(0.5);
    EXPECT_EQ(c.shown(), QStringLiteral("Ran Backup."));
    EXPECT_FALSE(c.center->confirming());
    c.advance(3);
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
}

// Shortcuts stands for a retired tool and leads to home, both in what is shown and in the button's
// label. The last row starts with the panel open, so the tool changes without another opening.
TEST(VoiceCenterPresentation, OpenShowsTheToolHomeForARetiredOneAndOpensOnlyAClosedPanel) {
    struct Row {
        ToolID chip;
        bool panelWasOpen;
        ToolID shown;
        int opens;
    };
    const Row rows[] = {
        {ToolID::weather, false, ToolID::weather, 1},
        {ToolID::shortcuts, false, ToolID::home, 1},
        {ToolID::timers, true, ToolID::timers, 0},
    };
    for (const Row& row : rows) {
        Center c;
        c.panelOpen = row.panelWasOpen;
        c.center->present(user("Sunny"));
        // The chip names the tool it shows.
        EXPECT_EQ(VoiceLayout::chipLabel(VoiceChip::open(row.chip), false, false),
                  QStringLiteral("Open ") + QString::fromUtf8(QuorvelKit::title(row.shown)));
        c.center->perform(VoiceChip::open(row.chip));
        EXPECT_EQ(c.center->phase(), VoicePhase::idle);
        EXPECT_EQ(c.shownTool, row.shown);
        EXPECT_EQ(c.panelOpens, row.opens);
    }
    // A tap on the card opens the answer's tool; without one it does nothing.
    Center c;
    c.center->present(VoiceAnswer(QStringLiteral("Rain at 3"), {.tool = ToolID::weather}));
    c.center->openAnswerTool();
    EXPECT_EQ(c.shownTool, ToolID::weather);
    // Cleared so that the check at the end cannot be satisfied, or spoiled, by the tool shown a
    // moment ago.
    c.shownTool.reset();
    c.center->present(user("Hi"));
    c.center->openAnswerTool();
    EXPECT_EQ(c.center->phase(), VoicePhase::answer);
    EXPECT_FALSE(c.shownTool);
}

// An address needs the scheme http or https and also a host, which is why the last row is refused.
// The exchange ends in either case, so a refused link still closes the card.
TEST(VoiceCenterPresentation, LinksOpenOnlyWebAddressesAndEndTheExchange) {
    struct Row {
        const char* url;
        bool opens;
    };
    const Row rows[] = {
        {"https://meet.example.com/abc-defg", true},
        {"http://example.com/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ssh://host/", false},
        {"https:///nohost", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        Center c;
        const VoiceChip chip = VoiceChip::link(QStringLiteral("Join"), QUrl(QString::fromUtf8(row.url)));
        c.center->present(VoiceAnswer(QStringLiteral("Standup in 5"), {.chips = {chip}}));
        c.center->perform(chip);
        EXPECT_EQ(c.opened.size(), row.opens ? 1u : 0u);
        EXPECT_EQ(c.center->phase(), VoicePhase::idle);
    }
    // Chips do nothing with no answer on screen.
    Center c;
    c.center->perform(VoiceChip::link(QStringLiteral("Join"), QUrl(QStringLiteral("https://example.com"))));
    EXPECT_TRUE(c.opened.empty());
}

// Without separate spoken text the answer's own text is read out. Spoken text that is set but
// empty means silence, not a return to the shown text. The quiet switch affects proactive answers
// alone, while the speak setting silences the user's answers too.
TEST(VoiceCenterPresentation, WhatIsSpoken) {
    struct Row {
        const char* name;
        VoiceAnswer answer;
        bool speakSetting;
        bool quiet;
        std::optional<QString> spoken;
    };
    const std::vector<Row> rows = {
        {"text of a user answer", user("Forty"), true, false, QStringLiteral("Forty")},
        {"its spoken text", VoiceAnswer(QStringLiteral("$40"), {.spoken = QStringLiteral("forty dollars")}),
         true, false, QStringLiteral("forty dollars")},
        {"empty spoken text", VoiceAnswer(QStringLiteral("Opened."), {.spoken = QString()}), true, false,
         std::nullopt},
        {"speak setting off", user("Forty"), false, false, std::nullopt},
        {"proactive, not quiet", proactive("Sale!"), true, false, QStringLiteral("Sale!")},
        {"proactive while quiet", proactive("Sale!"), true, true, std::nullopt},
        {"user answer while quiet", user("Forty"), true, true, QStringLiteral("Forty")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Center c;
        c.useSpeaker();
        c.settings.setSpeak(row.speakSetting);
        // Set before present, since that is when the center decides whether to speak. The lambda
        // refers to the row, which outlives this round's center.
        c.center->setProactiveQuiet([&row] { return row.quiet; });
        c.center->present(row.answer);
        // Checked for every row: an answer that is not spoken is still shown.
        EXPECT_EQ(c.center->phase(), VoicePhase::answer);
        if (row.spoken)
            EXPECT_EQ(c.speaker->spoken, std::vector<QString>{*row.spoken});
        else
            EXPECT_TRUE(c.speaker->spoken.empty());
    }
}

// Cancelling while listening cancels the listener and clears the transcript but leaves the queue
// alone, so the waiting sale appears after the usual 0.35 seconds.
TEST(VoiceCenterPresentation, CancelStopsEverythingAndTheQueueStillFollows) {
    Center c;
    c.useSpeaker();
    c.center->beginListening(c.listener);
    c.center->present(proactive("Sale!"));
    c.center->cancel();
    EXPECT_EQ(c.listener->cancels, 1);
    EXPECT_GE(c.speaker->stops, 1);
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
    EXPECT_EQ(c.center->transcript(), QString());
    c.advance(0.35);
    EXPECT_EQ(c.shown(), QStringLiteral("Sale!"));
}

// MARK: - Escape through the hot-key registrar

namespace {
// Keeps the grabbed keys in a set owned by the test, which must outlive the registrar. Like a real
// grab it can fail: grabbing a key that is already held returns false, because the insert adds
// nothing.
class RecordingRegistrar : public HotkeyRegistrar {
public:
    std::set<Key>* grabbed;
    explicit RecordingRegistrar(std::set<Key>* g) : grabbed(g) {}
    bool grab(Key key) override { return grabbed->insert(key).second; }
    void ungrab(Key key) override { grabbed->erase(key); }
    void setHandler(Handler) override {}
};
} // namespace

// Runs the center's Escape wish through the real AppHotkey down to the registrar, so what is
// checked is the key actually held and not just the hook call.
TEST(VoiceCenterPresentation, EscapeIsGrabbedWhileListeningThinkingOrSpeakingToTheUser) {
    Center c;
    // Declared before the hotkey, which owns the registrar that writes to this set.
    std::set<HotkeyRegistrar::Key> grabbed;
    AppHotkey hotkey(std::make_unique<RecordingRegistrar>(&grabbed));
    VoiceCenter::Hooks hooks;
    hooks.setEscapeKey = [&](bool wanted) { hotkey.setEscapeKey(wanted, AppHotkey::EscapeClient::voice); };
    c.center->setHooks(hooks);
    const auto escape = [&] { return grabbed.count(HotkeyRegistrar::Key::escape) == 1; };

    c.useSkills();
    c.skills->takes = 1;
    EXPECT_FALSE(escape());
    c.center->beginListening(c.listener);
    EXPECT_TRUE(escape());
    // Long enough not to count as a short tap, so the release goes on to the request.
    c.advance(0.5);
    c.listener->heard = QStringLiteral("what's next");
    c.center->release();
    EXPECT_EQ(c.center->phase(), VoicePhase::thinking);
    EXPECT_TRUE(escape());
    c.advance(1);
    EXPECT_EQ(c.center->phase(), VoicePhase::answer);
    EXPECT_FALSE(escape()) << "an answer not being spoken leaves Escape alone";
    c.center->setSpeaking(true);
    EXPECT_TRUE(escape());
    c.center->setSpeaking(false);
    EXPECT_FALSE(escape());

    // A proactive answer being spoken never grabs it.
    c.center->finish();
    c.center->present(proactive("Sale!"));
    c.center->setSpeaking(true);
    EXPECT_FALSE(escape());
    c.center->setSpeaking(false);
    c.center->finish();
    EXPECT_FALSE(escape());
}
