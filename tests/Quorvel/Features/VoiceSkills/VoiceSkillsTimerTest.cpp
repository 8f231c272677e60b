// Timer, focus and stop skills against the real timers store.
#include "tests/Quorvel/Features/VoiceSkills/VoiceSkillsRig.h"

using namespace QuorvelTest;
using QuorvelKit::HomeWidget;
using QuorvelKit::VoiceIntent;
using Mode = TimersStore::Mode;

// A focus is held to 1 to 600 minutes and a countdown to 1 to 36000 seconds, so both end at ten
// hours. Asked for 900 minutes, the focus gets 600, or 36000 seconds, and ends at 6:00 PM. A
// one-second timer still reads 8:00, since the end time shows no seconds. No length at all means
// 25 minutes.
TEST(VoiceSkillsTimers, StartingClampsTheLengthAndUndoRestoresTheWholeState) {
    struct Case {
        VoiceIntent intent;
        QString text;
        std::optional<QString> detail;
        QString undone;
        // In seconds for both kinds, although a focus is asked for in minutes and a timer in
        // seconds.
        double clockLength;
    };
    // 08:00 UTC now.
    const std::vector<Case> cases = {
        {VoiceIntent::startFocus(std::nullopt), "Focus started: 25 minutes.", "Ends at 8:25\u202fAM",
         "Focus cancelled.", 1500},
        {VoiceIntent::startFocus(0), "Focus started: 1 minute.", "Ends at 8:01\u202fAM", "Focus cancelled.",
         60},
        {VoiceIntent::startFocus(-5), "Focus started: 1 minute.", "Ends at 8:01\u202fAM", "Focus cancelled.",
         60},
        {VoiceIntent::startFocus(900), "Focus started: 600 minutes.", "Ends at 6:00\u202fPM",
         "Focus cancelled.", 36000},
        {VoiceIntent::startTimer(0), "Timer set for 1 second.", "Ends at 8:00\u202fAM", "Timer cancelled.",
         1},
        {VoiceIntent::startTimer(99999), "Timer set for 10 hours.", "Ends at 6:00\u202fPM",
         "Timer cancelled.", 36000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.intent).c_str());
        SkillsRig rig;
        // The countdown is selected before the snapshot is taken, so a focus, which runs in the
        // other mode, has a selection to change and the undo has one to bring back.
        rig.timers->setMode(Mode::countdown);
        const auto before = rig.timers->snapshot();
        const VoiceAnswer answer = rig.ask(c.intent);
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(answer.detail, c.detail);
        EXPECT_EQ(answer.undoneText, c.undone);
        EXPECT_EQ(answer.tone, VoiceTone::good);
        ASSERT_TRUE(answer.card.widgetKind());
        EXPECT_EQ(*answer.card.widgetKind(), HomeWidget::timer);
        EXPECT_EQ(answer.chips,
                  (std::vector{VoiceChip::undo(), VoiceChip::open(QuorvelKit::ToolID::timers)}));
        const Mode mode = c.intent.type == VoiceIntent::Case::startFocus ? Mode::pomodoro : Mode::countdown;
        EXPECT_EQ(rig.timers->runningMode(), mode);
        // The time left is asked for at the rig's clock, not the real one, so the full length can
        // be compared.
        EXPECT_DOUBLE_EQ(rig.timers->remaining(mode, rig.clock->now()), c.clockLength);
        answer.undo();
        EXPECT_EQ(rig.timers->snapshot(), before);
        EXPECT_EQ(rig.timers->mode(), Mode::countdown); // the selection comes back too
    }
}

TEST(VoiceSkillsTimers, AFocusOverARunningOneSaysItReplacedIt) {
    SkillsRig rig;
    rig.timers->startFocus(25);
    // One minute on it is 8:01, so the new 50 minutes end at 8:51; what was left of the old focus
    // plays no part.
    rig.clock->advance(60);
    const VoiceAnswer answer = rig.ask(VoiceIntent::startFocus(50));
    EXPECT_EQ(answer.detail, "Ends at 8:51\u202fAM \u00b7 Replaced the running focus");
}

TEST(VoiceSkillsTimers, PauseResumeStopAndStatusByState) {
    struct Case {
        const char* name;
        std::function<void(TimersStore&)> setUp;
        VoiceIntent intent;
        QString text;
        // True when the answer alters the store: then it must carry an undo and have the good
        // tone, otherwise it has no undo and a neutral tone.
        bool changes;
    };
    const std::vector<Case> cases = {
        {"pause, nothing", [](TimersStore&) {}, VoiceIntent::bare(VoiceIntent::Case::pauseTimer),
         "No timer is running.", false},
        {"pause, countdown already paused",
         [](TimersStore& t) {
             t.startCountdown(300);
             t.pause(Mode::countdown);
         },
         VoiceIntent::bare(VoiceIntent::Case::pauseTimer), "Your timer is already paused.", false},
        {"pause a running countdown", [](TimersStore& t) { t.startCountdown(270); },
         VoiceIntent::bare(VoiceIntent::Case::pauseTimer), "Timer paused, 4 minutes 30 seconds left.", true},
        {"resume, nothing", [](TimersStore&) {}, VoiceIntent::bare(VoiceIntent::Case::resumeTimer),
         "No paused timer.", false},
        {"resume while a focus runs", [](TimersStore& t) { t.startFocus(25); },
         VoiceIntent::bare(VoiceIntent::Case::resumeTimer), "Your focus is already running.", false},
        {"resume a paused focus",
         [](TimersStore& t) {
             t.startFocus(12);
             t.pause(Mode::pomodoro);
         },
         VoiceIntent::bare(VoiceIntent::Case::resumeTimer), "Focus resumed, 12 minutes left.", true},
        {"stop, nothing", [](TimersStore&) {}, VoiceIntent::bare(VoiceIntent::Case::stopTimer),
         "No timer is running.", false},
        {"stop a paused break",
         [](TimersStore& t) {
             // advancePhase moves the focus on to its break, so the answer names the break.
             // stopTimer also ends a paused one, unlike the bare stop in the last test, which
             // leaves a paused timer alone.
             t.startFocus(1);
             t.advancePhase(true);
             t.pause(Mode::pomodoro);
         },
         VoiceIntent::bare(VoiceIntent::Case::stopTimer), "Break stopped.", true},
        {"status, nothing", [](TimersStore&) {}, VoiceIntent::bare(VoiceIntent::Case::timerStatus),
         "No timer is running.", false},
        {"status of a countdown", [](TimersStore& t) { t.startCountdown(90); },
         VoiceIntent::bare(VoiceIntent::Case::timerStatus), "1 minute 30 seconds left on your timer.", false},
        {"status of a paused countdown",
         [](TimersStore& t) {
             t.startCountdown(90);
             t.pause(Mode::countdown);
         },
         VoiceIntent::bare(VoiceIntent::Case::timerStatus), "Your timer is paused, 1 minute 30 seconds left.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkillsRig rig;
        c.setUp(*rig.timers);
        // Taken after the set-up has run, so that only the answer's own effect is compared.
        const auto before = rig.timers->snapshot();
        const VoiceAnswer answer = rig.ask(c.intent);
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(bool(answer.undo), c.changes);
        EXPECT_EQ(answer.tone, c.changes ? VoiceTone::good : VoiceTone::neutral);
        if (c.changes) {
            // Without this check a command that did nothing would pass the undo comparison as
            // well.
            EXPECT_NE(rig.timers->snapshot(), before);
            answer.undo();
            EXPECT_EQ(rig.timers->snapshot(), before);
        } else {
            EXPECT_EQ(rig.timers->snapshot(), before);
        }
    }
}

TEST(VoiceSkillsTimers, StatusOfARunningCountdownShowsItsEndAndTheWidget) {
    SkillsRig rig;
    rig.timers->startCountdown(90);
    const VoiceAnswer answer = rig.ask(VoiceIntent::bare(VoiceIntent::Case::timerStatus));
    // 90 seconds from 8:00:00 is 8:01:30; the half minute is dropped, not rounded up.
    EXPECT_EQ(answer.detail, "Ends at 8:01\u202fAM");
    EXPECT_EQ(answer.seconds, 8);
    ASSERT_TRUE(answer.card.widgetKind());
    // Only the chip that opens the tool: a status question changes nothing, so there is nothing to
    // undo.
    EXPECT_EQ(answer.chips, std::vector{VoiceChip::open(QuorvelKit::ToolID::timers)});
}

TEST(VoiceSkillsTimers, StopsARunningTimerFirstElseSaysOkaySilently) {
    SkillsRig rig;
    rig.timers->startCountdown(300);
    const VoiceAnswer stopped = rig.ask(VoiceIntent::bare(VoiceIntent::Case::stop));
    EXPECT_EQ(stopped.text, "Timer stopped.");
    EXPECT_EQ(stopped.undoneText, "Timer back on.");
    EXPECT_FALSE(rig.timers->runningMode());
    // Undo brings the countdown back running, not paused, and the pause that follows relies on
    // that.
    stopped.undo();
    EXPECT_EQ(rig.timers->runningMode(), Mode::countdown);

    rig.timers->pause(Mode::countdown);
    const auto paused = rig.timers->snapshot();
    const VoiceAnswer okay = rig.ask(VoiceIntent::bare(VoiceIntent::Case::stop));
    EXPECT_EQ(okay.text, "Okay.");
    // The word is shown but nothing is spoken. With no running timer the answer also belongs to no
    // tool and stays up only briefly.
    EXPECT_EQ(okay.spoken, QString());
    EXPECT_EQ(okay.seconds, 1.5);
    EXPECT_FALSE(okay.tool);
    EXPECT_EQ(rig.timers->snapshot(), paused); // a paused timer is not stopped
}
