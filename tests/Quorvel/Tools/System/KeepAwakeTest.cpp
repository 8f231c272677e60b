/*
 * Runs KeepAwake and its control against a fake inhibitor on a virtual clock, so that hours of
 * waiting, slow answers and failures play out at once. The fake records in `held` what the service
 * would still be holding, while `flashes` collects the messages meant for the user. A test
 * therefore compares three views after each step: what KeepAwake reports, what is really held and
 * what was said. The deferring flags split a request from its answer, which lets a test choose,
 * stop or destroy in between. The last two tests draw the control and operate it.
 */
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/IdleInhibitor.h"
#include "Quorvel/Tools/System/KeepAwake.h"
#include "Quorvel/Tools/System/KeepAwakeControl.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace Quorvel;
using QuorvelKit::KeepAwakeOption;

namespace {

// Stands in for the service. `refuse` and `failRelease` are read when an answer is given, not when
// the request is made, so a test can change the outcome of a request that is already waiting.
struct FakeInhibitor : IdleInhibitor {
    bool refuse = false;
    bool failRelease = false;
    // When set, grants wait in `waiting` until the test answers them.
    bool deferGrants = false;
    std::vector<Granted> waiting;
    std::set<quint32> held;
    // Tokens only count up, so a replacement never shares its predecessor's number: the first
    // grant is 7, the next 8. Releasing an old token cannot drop a newer one by mistake.
    quint32 next = 7;
    void inhibit(const QString&, const QString&, Granted granted) override {
        if (deferGrants)
            waiting.push_back(std::move(granted));
        else
            answer(granted);
    }
    // The token enters `held` before the callback runs, so a release made from inside the callback
    // finds it there. A false return means the caller did not take it.
    void answer(const Granted& granted) {
        if (refuse) {
            (void)granted(std::nullopt, QStringLiteral("no"));
            return;
        }
        const quint32 token = next++;
        held.insert(token);
        // What the caller does not keep goes straight back.
        if (!granted(token, {})) held.erase(token);
    }
    // The list is moved out first because a callback may ask for another inhibition, and appending
    // to the vector being walked would invalidate the loop. Such a new request waits for the next
    // call if grants are still deferred.
    void answerWaiting() {
        auto all = std::move(waiting);
        waiting.clear();
        for (const auto& granted : all)
            answer(granted);
    }
    // When set, releases wait in `releasing` until the test answers them.
    bool deferReleases = false;
    std::vector<std::pair<quint32, Released>> releasing;
    void release(quint32 token, Released released) override {
        if (deferReleases) {
            releasing.emplace_back(token, std::move(released));
            return;
        }
        // A failed release leaves the token in `held` and reports false, so the caller can tell
        // that the inhibition still stands.
        if (!failRelease) held.erase(token);
        if (released) released(!failRelease, {});
    }
    // Answers one batch only. A release requested by one of these callbacks lands in the emptied
    // list and stays held until the next call, as long as `deferReleases` is set.
    void answerReleases() {
        auto all = std::move(releasing);
        releasing.clear();
        for (auto& [token, released] : all) {
            if (!failRelease) held.erase(token);
            if (released) released(!failRelease, {});
        }
    }
};

// The clock is installed before KeepAwake is built and removed only after it is destroyed, so its
// timers run on virtual time throughout. The flash callback captures the fixture, which outlives
// `keep`.
struct KeepAwakeTest : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    FakeInhibitor inhibitor;
    QStringList flashes;
    std::unique_ptr<KeepAwake> keep;
    void SetUp() override {
        Clock::install(clock);
        keep = std::make_unique<KeepAwake>(inhibitor, [this](const QString& t) { flashes << t; });
    }
    void TearDown() override {
        keep.reset();
        Clock::install(nullptr);
    }
};

} // namespace

TEST_F(KeepAwakeTest, TimedOptionEndsByItself) {
    keep->start(KeepAwakeOption::oneHour);
    EXPECT_TRUE(keep->active());
    // Virtual time stands still between calls to advance, so the end time can be compared exactly.
    EXPECT_EQ(keep->endsAt(), clock->now().adding(3600));
    EXPECT_EQ(flashes, QStringList{"Awake for 1 hour"});
    clock->advance(3600);
    // A hair past the hour, so the test does not depend on whether a timer due exactly at the end
    // has already run.
    clock->advance(0.01);
    EXPECT_FALSE(keep->active());
    EXPECT_TRUE(inhibitor.held.empty());
    EXPECT_EQ(flashes.last(), "Keep Awake off");
}

TEST_F(KeepAwakeTest, ChoosingAgainReplacesWithoutAnOffFlash) {
    keep->start(KeepAwakeOption::twoHours);
    keep->start(KeepAwakeOption::thirtyMinutes);
    EXPECT_EQ(inhibitor.held.size(), 1u);
    // The new choice counts from now: 1800 seconds, neither added to the two hours nor capped by
    // them.
    EXPECT_EQ(keep->endsAt(), clock->now().adding(1800));
    EXPECT_EQ(flashes, (QStringList{"Awake for 2 hours", "Awake for 30 minutes"}));
    keep->start(KeepAwakeOption::untilOff);
    EXPECT_FALSE(keep->endsAt());
    // Longer than both earlier choices (7200 and 1800 seconds), so a timer left over from either
    // would have ended it by now.
    clock->advance(10'000);
    EXPECT_TRUE(keep->active());
    keep->stop(true);
    EXPECT_FALSE(keep->active());
    EXPECT_EQ(flashes.last(), "Keep Awake off");
    flashes.clear();
    keep->stop(true); // already off: nothing to say
    EXPECT_TRUE(flashes.isEmpty());
}

TEST_F(KeepAwakeTest, RefusedInhibitionStaysOff) {
    inhibitor.refuse = true;
    keep->start(KeepAwakeOption::oneHour);
    EXPECT_FALSE(keep->active());
    EXPECT_EQ(flashes, QStringList{"Couldn't keep awake"});
}

TEST_F(KeepAwakeTest, FailedReleaseStaysActiveWithItsEndTimeAndIsRetried) {
    keep->start(KeepAwakeOption::oneHour);
    // Kept from before the failed stop, to show that the failure does not clear or move the end
    // time.
    const auto endsAt = keep->endsAt();
    inhibitor.failRelease = true;
    keep->stop(true);
    EXPECT_TRUE(keep->active()) << "never shown off while the inhibition is held";
    EXPECT_EQ(keep->endsAt(), endsAt);
    EXPECT_EQ(flashes.last(), "Couldn't turn Keep Awake off");
    // The first retry still fails and the second succeeds. The clock alone drives both, with no
    // further call to stop.
    clock->advance(KeepAwake::kReleaseRetry);
    EXPECT_TRUE(keep->active());
    inhibitor.failRelease = false;
    clock->advance(KeepAwake::kReleaseRetry);
    EXPECT_FALSE(keep->active());
    EXPECT_TRUE(inhibitor.held.empty());
    EXPECT_EQ(flashes.last(), "Keep Awake off");
}

TEST_F(KeepAwakeTest, AGrantAfterTheLimitFailsAndIsGivenBack) {
    inhibitor.deferGrants = true;
    keep->start(KeepAwakeOption::oneHour);
    EXPECT_FALSE(keep->active());
    EXPECT_TRUE(flashes.isEmpty()) << "nothing to say while the service thinks";
    clock->advance(KeepAwake::kGrantLimit);
    EXPECT_EQ(flashes, QStringList{"Couldn't keep awake"});
    // The fake adds the token, and KeepAwake must return false from the callback for it to be
    // erased again. The failure was already announced, so the late answer adds no second message.
    inhibitor.answerWaiting();
    EXPECT_FALSE(keep->active());
    EXPECT_TRUE(inhibitor.held.empty()) << "a late grant must not keep the screen on";
    EXPECT_EQ(flashes, QStringList{"Couldn't keep awake"});
}

TEST_F(KeepAwakeTest, OnlyTheLastChoiceIsKept) {
    // Two choices before the first grant comes, or a turn-off: only the
    // last one's grant is held.
    inhibitor.deferGrants = true;
    keep->start(KeepAwakeOption::oneHour);
    keep->start(KeepAwakeOption::thirtyMinutes);
    inhibitor.answerWaiting();
    EXPECT_TRUE(keep->active());
    // Every waiting request is answered with a grant, so a size of one shows that the superseded
    // choice kept nothing.
    EXPECT_EQ(inhibitor.held.size(), 1u);
    EXPECT_EQ(keep->endsAt(), clock->now().adding(1800));

    keep->start(KeepAwakeOption::twoHours);
    // Two things must go here: the inhibition held for the thirty minutes, and any grant still to
    // come for the two hours.
    keep->stop(true);
    inhibitor.answerWaiting();
    EXPECT_FALSE(keep->active());
    EXPECT_TRUE(inhibitor.held.empty());
}

TEST_F(KeepAwakeTest, AChoiceMadeWhileTheReleaseIsUnderWayWaitsForIt) {
    keep->start(KeepAwakeOption::untilOff);
    // Set only after the first start, so that there is an inhibition to release and only its
    // release is left hanging.
    inhibitor.deferReleases = true;
    keep->stop(true);
    keep->start(KeepAwakeOption::oneHour);
    EXPECT_TRUE(keep->active()) << "still held until the service answers";
    inhibitor.answerReleases();
    EXPECT_TRUE(keep->active());
    // The answer erases the old token, so the one inhibition left belongs to the one-hour choice.
    EXPECT_EQ(inhibitor.held.size(), 1u);
    EXPECT_EQ(keep->endsAt(), clock->now().adding(3600));
    EXPECT_EQ(flashes.last(), "Awake for 1 hour");

    // And a turn-off while a new choice waits on the release wins.
    keep->start(KeepAwakeOption::twoHours);
    // Releases are still deferred, so the single round of answers below must be enough to leave
    // nothing held.
    keep->stop(true);
    inhibitor.answerReleases();
    EXPECT_FALSE(keep->active());
    EXPECT_TRUE(inhibitor.held.empty());
    EXPECT_EQ(flashes.last(), "Keep Awake off");
}

TEST_F(KeepAwakeTest, DestroyedWhileWaitingGivesTheGrantBack) {
    inhibitor.deferGrants = true;
    keep->start(KeepAwakeOption::untilOff);
    // The grant callback is still stored in the fake and runs after its KeepAwake is gone. It must
    // then decline the token without touching the destroyed object.
    keep.reset();
    inhibitor.answerWaiting();
    EXPECT_TRUE(inhibitor.held.empty());
}

// The control's close button, while on, is a control of its own: named and
// with the tooltip "Turn Keep Awake off", reached by a click or by Tab and
// Space, and gone while off.
// In a power card too narrow for "Keep awake" the words end in an
// ellipsis. Cut off at the edge of their room instead, the narrow label is
// the wide one's first letters, one of them sliced through.
TEST_F(KeepAwakeTest, TheOffLabelIsNeverCutThroughALetter) {
    KeepAwakeControl control(*keep, QColor(Qt::cyan));
    // Renders the control off screen at a given width. The height and black ground stay the same,
    // so pixels of two widths can be compared column by column.
    auto shown = [&](int width) {
        control.resize(width, 26);
        QImage image(control.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        control.render(&image);
        return image;
    };
    const QImage wide = shown(220);
    // The cup and its spacing take 28 points on the left, the chevron 20 on
    // the right; every width up to where the words just fit.
    const double words = QFontMetricsF(Fonts::system(11, Fonts::Weight::semibold))
                             .horizontalAdvance(QStringLiteral("Keep awake"));
    // Rounded down to whole widths: words 61.4 points wide would give 109.4, so 109, and the loop
    // would end at 108.
    const int fits = int(std::floor(28 + words + 20));
    // Keeps the loop below from passing without testing much: above 80, it covers at least the 21
    // widths from 60 to 80.
    ASSERT_GT(fits, 80);
    for (int width = 60; width < fits; ++width) {
        const QImage narrow = shown(width);
        // The first column of the chevron's room. At width 80 the label's columns are 28 to 59 and
        // the edge is 60.
        const int edge = width - 20;
        bool same = true;
        for (int y = 0; y < narrow.height() && same; ++y)
            for (int x = 28; x < edge && same; ++x)
                same = narrow.pixel(x, y) == wide.pixel(x, y);
        // The brightest pixel of the wide label in the column where the narrow one stops. A bright
        // one means that a letter's stroke crosses the edge.
        int inkPast = 0;
        for (int y = 0; y < wide.height(); ++y)
            inkPast = std::max(inkPast, qGray(wide.pixel(edge, y)));
        // Both signs are needed. Matching pixels alone could mean a cut in the gap between
        // letters, and ink at the edge is harmless once an ellipsis has changed the narrow label.
        EXPECT_FALSE(same && inkPast > 90) << "the words are cut through at width " << width;
    }
}

TEST_F(KeepAwakeTest, TheControlsCloseButtonIsNamedAndTakesClicksAndKeys) {
    KeepAwakeControl control(*keep, QColor(Qt::cyan));
    control.resize(150, 26);
    control.show();
    control.activateWindow();
    // Keyboard focus needs an active window, so the Tab round could not work before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    EXPECT_FALSE(control.closeButton()->isVisible());

    // Each round must end with Keep Awake off and the button hidden, which is also the state the
    // next one starts from.
    for (const bool byKeyboard : {false, true}) {
        keep->start(KeepAwakeOption::oneHour);
        ASSERT_TRUE(keep->active());
        QWidget* close = control.closeButton();
        ASSERT_TRUE(close->isVisible());
        EXPECT_EQ(close->accessibleName(), "Turn Keep Awake off");
        EXPECT_EQ(close->toolTip(), "Turn Keep Awake off");
        EXPECT_TRUE(QuorvelTest::UserInput::reachable(close));
        if (byKeyboard) {
            // Focus starts on the control itself, so a single Tab has to land on the close button.
            control.setFocus();
            QuorvelTest::UserInput::key(&control, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), close);
            QuorvelTest::UserInput::key(&control, Qt::Key_Space);
        } else {
            QuorvelTest::UserInput::click(close);
        }
        EXPECT_FALSE(keep->active());
        EXPECT_FALSE(close->isVisible());
    }
}
