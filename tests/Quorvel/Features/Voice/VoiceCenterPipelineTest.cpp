#include "tests/Quorvel/Features/Voice/VoiceTestRig.h"

using namespace VoiceRig;
using QuorvelKit::VoicePeriod;
using Case = QuorvelKit::VoiceIntent::Case;

// The message stays for about 3 seconds: it is still there at 2.9 and gone at 3.1.
TEST(VoiceCenterPipeline, WhiteSpaceIsNothingHeardAndNotRemembered) {
    Center c;
    c.useSpeaker();
    c.center->handle(QStringLiteral(" \n\t "));
    EXPECT_EQ(c.shown(), QStringLiteral("I didn't hear anything."));
    EXPECT_EQ(c.center->phase(), VoicePhase::answer);
    EXPECT_TRUE(c.center->history().empty());
    EXPECT_TRUE(c.speaker->spoken.empty()); // shown, not spoken
    c.advance(2.9);
    EXPECT_EQ(c.center->phase(), VoicePhase::answer);
    c.advance(0.2);
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
}

// The two holds lie on either side of a quarter of a second. The listener is stopped once in both
// cases, and only the longer hold gets a message.
TEST(VoiceCenterPipeline, AShortTapEndsSilentlyALongerHoldSaysNothingWasHeard) {
    for (double held : {0.2, 0.3}) {
        SCOPED_TRACE(held);
        Center c;
        c.center->beginListening(c.listener);
        EXPECT_EQ(c.center->phase(), VoicePhase::listening);
        c.advance(held);
        c.center->release();
        EXPECT_EQ(c.listener->stops, 1);
        if (held < 0.25) {
            EXPECT_EQ(c.center->phase(), VoicePhase::idle);
            EXPECT_FALSE(c.center->answer());
        } else {
            EXPECT_EQ(c.shown(), QStringLiteral("I didn't hear anything."));
        }
    }
}

TEST(VoiceCenterPipeline, ReleaseAwaitsStartupThenTheListenerAndFallsBackToThePartialText) {
    Center c;
    c.useSkills();
    bool started = false;
    // The flag is a parameter and not a capture: a coroutine keeps its parameters in its own
    // frame, but reaches captures through the lambda object, which has to outlive it.
    auto startup = [](bool& flag) -> QCoro::Task<> {
        co_await VoiceWait::sleep(0.5);
        flag = true;
    };
    c.center->beginListening(c.listener, startup(started));
    c.center->setTranscript(QStringLiteral("how much did I make today"));
    c.listener->heard = QString(); // the final text got lost
    // No time has passed since listening began, so the length of the hold alone would end this
    // silently. The partial transcript makes it a request, and it is also what gets handled, since
    // the listener returns no final text.
    c.center->release();           // a tap, but something was heard
    EXPECT_EQ(c.listener->stops, 0) << "the listener is stopped only after its start-up";
    EXPECT_EQ(c.center->phase(), VoicePhase::thinking);
    c.advance(0.5);
    EXPECT_TRUE(started);
    EXPECT_EQ(c.listener->stops, 1);
    ASSERT_EQ(c.skills->asked.size(), 1u);
    EXPECT_EQ(c.skills->asked[0], VoiceIntent::revenue(VoicePeriod::today, false));
    EXPECT_EQ(c.skills->heard[0], QStringLiteral("how much did I make today"));
}

// No phase change and no call to the Escape hook either.
TEST(VoiceCenterPipeline, ReleaseOutsideListeningDoesNothing) {
    Center c;
    c.center->release();
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
    EXPECT_TRUE(c.escapeCalls.empty());
}

// The follow-up names only a period and takes the rest from the revenue question before it. At 89
// seconds that still works. At exactly 90 the earlier intent has lapsed, so the skills are not
// asked a second time.
TEST(VoiceCenterPipeline, ThePreviousIntentServesFollowUpsForUnder90Seconds) {
    for (double later : {89.0, 90.0}) {
        SCOPED_TRACE(later);
        Center c;
        c.useSkills();
        c.center->handle(QStringLiteral("How much did I make this week"));
        ASSERT_TRUE(c.center->previous());
        c.advance(later);
        c.center->handle(QStringLiteral("what about last month"));
        if (later < 90) {
            ASSERT_EQ(c.skills->asked.size(), 2u);
            EXPECT_EQ(c.skills->asked[1], VoiceIntent::revenue(VoicePeriod::lastMonth, false));
        } else {
            EXPECT_EQ(c.skills->asked.size(), 1u);
            EXPECT_EQ(c.shown(), QStringLiteral("Sorry, I didn't catch that."));
        }
    }
}

// Each row asks about revenue, then says something else 5 seconds later. The history grows to two
// every time, while the previous intent changes only where replaces is set, so a follow-up after
// "stop" still refers to revenue.
TEST(VoiceCenterPipeline, ShortcutStopAndCancelAnswersKeepThePreviousIntent) {
    struct Row {
        const char* said;
        Case type;
        bool replaces;
    };
    const Row rows[] = {
        {"run my backup shortcut", Case::runShortcut, false},
        {"stop", Case::stop, false},
        {"what's next", Case::calendarNext, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.said);
        Center c;
        c.useSkills();
        c.center->handle(QStringLiteral("How much did I make today"));
        // A copy, because the next request may replace what previous() returns.
        const VoiceIntent first = c.center->previous()->intent;
        c.advance(5);
        c.center->handle(QString::fromUtf8(row.said));
        ASSERT_EQ(c.skills->asked.size(), 2u);
        EXPECT_EQ(c.skills->asked[1].type, row.type);
        EXPECT_EQ(c.center->previous()->intent.type, row.replaces ? row.type : first.type);
        EXPECT_EQ(c.center->history().size(), 2u);
    }
    // A cancel from the model's rewrite reaches the skills and also keeps it.
    Center c;
    c.useSkills();
    c.center->setModel(c.model);
    c.center->handle(QStringLiteral("How much did I make today"));
    // Set after the first request, so it applies to the longer sentence, which is not taken as an
    // outright cancel and goes to the model.
    c.model->result = VoiceModelResult::intent(VoiceIntent::bare(Case::cancel));
    c.center->handle(QStringLiteral("never mind all of that please"));
    ASSERT_EQ(c.skills->asked.size(), 2u);
    EXPECT_EQ(c.skills->asked[1].type, Case::cancel);
    EXPECT_EQ(c.center->previous()->intent.type, Case::revenue);
}

TEST(VoiceCenterPipeline, CancelSaidOutrightEndsWithoutAnswerHistoryOrModel) {
    Center c;
    c.useSkills();
    c.center->setModel(c.model);
    c.center->handle(QStringLiteral("cancel"));
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
    EXPECT_FALSE(c.center->answer());
    EXPECT_TRUE(c.center->history().empty());
    EXPECT_TRUE(c.model->asked.empty());
    EXPECT_TRUE(c.skills->asked.empty());
}

// Three outcomes for the same unknown sentence. Text from the model is shown as the answer for 12
// seconds without asking the skills, an intent goes on to the skills, and a failure or an
// unavailable model ends in the apology.
TEST(VoiceCenterPipeline, TheModelGetsTheNormalisedTextAndItsOutcomeDecides) {
    const QString said = QStringLiteral("  Sing Me A Song About Otters!  ");
    {
        Center c;
        c.useSkills();
        c.center->setModel(c.model);
        c.model->result = VoiceModelResult::text(QStringLiteral("Otters hold hands while they sleep."));
        c.center->handle(said);
        ASSERT_EQ(c.model->asked.size(), 1u);
        const VoiceIntent unknown = c.center->history().at(0).intent;
        EXPECT_EQ(unknown.type, Case::unknown);
        // The model and the intent share the normalised text, while the history keeps the user's
        // own words with just the outer spaces removed.
        EXPECT_EQ(c.model->asked[0], QString::fromStdString(unknown.text));
        EXPECT_NE(c.model->asked[0], said.trimmed());
        EXPECT_EQ(c.shown(), QStringLiteral("Otters hold hands while they sleep."));
        EXPECT_EQ(c.center->answer()->seconds, 12);
        EXPECT_EQ(c.center->history().at(0).heard, said.trimmed());
        EXPECT_TRUE(c.skills->asked.empty());
    }
    {
        Center c;
        c.useSkills();
        c.center->setModel(c.model);
        c.model->result = VoiceModelResult::intent(VoiceIntent::startFocus(25));
        c.center->handle(said);
        ASSERT_EQ(c.skills->asked.size(), 1u);
        EXPECT_EQ(c.skills->asked[0], VoiceIntent::startFocus(25));
    }
    for (bool available : {true, false}) {
        Center c;
        c.useSkills();
        c.center->setModel(c.model);
        c.model->available = available;
        c.model->result = VoiceModelResult::failed();
        c.center->handle(said);
        // An unavailable model is not even asked, yet the user sees the same answer as after a
        // failure, and the request is remembered in both cases.
        EXPECT_EQ(c.model->asked.size(), available ? 1u : 0u);
        EXPECT_EQ(c.shown(), QStringLiteral("Sorry, I didn't catch that."));
        EXPECT_EQ(c.center->answer()->chips, std::vector<VoiceChip>{VoiceChip::cancel()});
        EXPECT_EQ(c.center->history().size(), 1u);
        EXPECT_TRUE(c.skills->asked.empty());
    }
}

// The request is understood, which is why the answer still names the timers tool, but there is
// nobody to carry it out. A speaker is present, so the silence comes from the answer itself.
TEST(VoiceCenterPipeline, WithoutSkillsTheRequestIsNotWiredAndNotRemembered) {
    Center c;
    c.useSpeaker();
    c.center->handle(QStringLiteral("start a 25 minute focus"));
    EXPECT_EQ(c.shown(), QStringLiteral("That's not wired up yet."));
    EXPECT_EQ(c.center->answer()->tone, VoiceTone::warning);
    EXPECT_EQ(c.center->answer()->seconds, 8);
    EXPECT_EQ(c.center->answer()->tool, QuorvelKit::ToolID::timers);
    EXPECT_TRUE(c.center->history().empty());
    EXPECT_FALSE(c.center->previous());
    EXPECT_TRUE(c.speaker->spoken.empty());
}

TEST(VoiceCenterPipeline, HistoryKeepsTwentyNewestFirstAndEmptiesWhenSwitchedOff) {
    Center c;
    c.useSkills();
    // Items 0 to 20 make 21 requests, one more than fits, so item 0 drops out and item 1 becomes
    // the oldest.
    for (int i = 0; i < 21; ++i)
        c.center->handle(QStringLiteral("note: item %1").arg(i));
    ASSERT_EQ(c.center->history().size(), 20u);
    EXPECT_EQ(c.center->history().front().heard, QStringLiteral("note: item 20"));
    EXPECT_EQ(c.center->history().back().heard, QStringLiteral("note: item 1"));

    c.settings.setHistory(false);
    EXPECT_EQ(c.center->history().size(), 20u) << "emptied by the next request, not the switch";
    c.center->handle(QStringLiteral("note: one more"));
    EXPECT_TRUE(c.center->history().empty());
}

// Cancelling closes the notch but does not stop the skill. Its answer still appears when it is
// ready, one second after the request.
TEST(VoiceCenterPipeline, EscapeWhileThinkingStillShowsTheSkillsAnswer) {
    Center c;
    c.useSkills();
    c.skills->takes = 1.0;
    c.center->handle(QStringLiteral("what's next"));
    EXPECT_EQ(c.center->phase(), VoicePhase::thinking);
    EXPECT_TRUE(c.escapeWanted());
    c.center->cancel();
    EXPECT_EQ(c.center->phase(), VoicePhase::idle);
    EXPECT_FALSE(c.escapeWanted());
    c.advance(1.0);
    EXPECT_EQ(c.shown(), QStringLiteral("Answer to calendarNext"));
}

TEST(VoiceCenterPipeline, ACenterGoneBeforeTheAnswerArrivesIsLeftAlone) {
    Center c;
    c.useSkills();
    c.skills->takes = 1.0;
    c.center->handle(QStringLiteral("what's next"));
    // Destroys the center while the skill is still waiting. The skills belong to the rig and live
    // on, so the pending work finishes with no center to return to.
    c.center.reset();
    c.advance(2.0); // nothing to crash on
    EXPECT_EQ(c.skills->asked.size(), 1u);
}
