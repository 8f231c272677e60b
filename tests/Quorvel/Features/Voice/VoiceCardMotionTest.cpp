// The assistant's motion on virtual frames: the card's entrance, hover and
// undo cross-fade, the strip's level and transcript eases, sampled at the
// times they are defined by and checked to stop ticking once settled. Also
// the card's marks (source symbol per moment, the silenced voice) and the
// Home card a widget answer hosts, fed by its store while on screen.
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "Quorvel/Features/Voice/VoiceCardView.h"
#include "Quorvel/Foundation/ViewerCount.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Tools/Stocks/StocksModule.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"
#include "tests/Quorvel/Features/Voice/VoiceTestRig.h"
#include "tests/support/MotionFixture.h"

#include "QuorvelKit/Base/Motion.h"
#include "tests/Quorvel/Features/Voice/ClosedNotchSize.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace Quorvel;
using QuorvelKit::HomeWidget;
using QuorvelKit::ProactiveMoment;
using QuorvelKit::Spring;
using QuorvelKit::TimingCurve;
using VoiceViewTest::kClosed;

namespace {

// Where a spring released from `from` towards `to` is after t seconds.
double springAt(Spring spring, double from, double to, double t) {
    return to + spring.evaluate(from - to, 0, t).displacement;
}

double easeOutAt(double fraction) {
    return TimingCurve::easeOut().progress(fraction);
}

} // namespace

class VoiceCardMotion : public MotionFixture {
protected:
    // Frames until `seconds` after the last call (exact times: the driver
    // evaluates each value from its curve, whatever the frame rate).
    void until(double seconds) {
        const double step = seconds - elapsed_;
        ASSERT_GE(step, 0);
        frames_->advance(step);
        elapsed_ = seconds;
    }
    void settle() {
        frames_->run(2);
        elapsed_ += 2;
    }
    bool idle() const { return driver().activeCount() == 0 && !driver().isTicking(); }

    double elapsed_ = 0;
};

TEST_F(VoiceCardMotion, EntranceFadesInAndSlidesDownAfterItsPause) {
    VoiceAnswerCardView card(VoiceAnswer(QStringLiteral("It's 14:05.")), kClosed);
    EXPECT_TRUE(idle()) << "nothing moves before the card is on screen";
    card.show();
    const double mid = VoiceAnswerCardView::kEntranceDelay + VoiceAnswerCardView::kEntranceDuration / 2;
    struct Sample {
        double at;
        double opacity;
    };
    const Sample samples[] = {
        {0, 0},
        {0.05, 0},             // still in its pause
        {0.1, 0},              // the ease begins
        {mid, easeOutAt(0.5)}, // half-way through 0.25 s
        {0.1 + 0.25 * 0.8, easeOutAt(0.8)},
        {0.35, 1},
    };
    for (const Sample& s : samples) {
        until(s.at);
        EXPECT_NEAR(card.entranceOpacity(), s.opacity, 1e-9) << s.at;
        EXPECT_NEAR(card.entranceOffset(), -6 * (1 - s.opacity), 1e-9) << s.at;
    }
    // The card moves as one picture while it comes, and paints itself at rest.
    settle();
    EXPECT_TRUE(idle());
    const auto* transition = GrabbedTransition::find(&card);
    EXPECT_TRUE(!transition || !transition->isMoving());

    // It plays once in the card's life.
    card.hide();
    card.show();
    EXPECT_DOUBLE_EQ(card.entranceOpacity(), 1);
    EXPECT_TRUE(idle());
}

TEST_F(VoiceCardMotion, EntranceJumpsUnderReduceMotion) {
    driver().setReduceMotion(true);
    VoiceAnswerCardView card(VoiceAnswer(QStringLiteral("It's 14:05.")), kClosed);
    card.show();
    EXPECT_DOUBLE_EQ(card.entranceOpacity(), 1);
    EXPECT_DOUBLE_EQ(card.entranceOffset(), 0);
    EXPECT_TRUE(idle());
}

TEST_F(VoiceCardMotion, DismissButtonComesAndGoesOnThePressSpring) {
    VoiceAnswerCardView card(VoiceAnswer(QStringLiteral("It's 14:05.")), kClosed);
    card.show();
    EXPECT_DOUBLE_EQ(card.dismissOpacity(), 0);
    EXPECT_LT(card.dismissScale(), 0.001);
    EXPECT_GT(card.dismissScale(), 0) << "grows from almost nothing, never from zero";

    card.setHover(true);
    for (double t : {0.03, 0.08, 0.15}) {
        until(t);
        const double expected = springAt(Motion::kPress, 0, 1, t);
        EXPECT_NEAR(card.dismissScale(), expected, 1e-6) << t;
        EXPECT_NEAR(card.dismissOpacity(), std::clamp(expected, 0.0, 1.0), 1e-6) << t;
    }
    // The same hover again does not restart the spring.
    card.setHover(true);
    EXPECT_NEAR(card.dismissScale(), springAt(Motion::kPress, 0, 1, 0.15), 1e-6);
    settle();
    EXPECT_NEAR(card.dismissOpacity(), 1, 0.002);
    EXPECT_TRUE(idle());

    card.setHover(false);
    const double start = elapsed_;
    until(start + 0.1);
    EXPECT_NEAR(card.dismissOpacity(), std::clamp(springAt(Motion::kPress, 1, 0, 0.1), 0.0, 1.0), 1e-6);
    settle();
    EXPECT_LT(card.dismissOpacity(), 0.002);
    EXPECT_TRUE(idle());

    // Off screen the button is simply there or gone.
    card.hide();
    card.setHover(true);
    EXPECT_DOUBLE_EQ(card.dismissOpacity(), 1);
    EXPECT_TRUE(idle());
}

TEST_F(VoiceCardMotion, UndoCrossFadesTheMainLineOnTheSharedSpring) {
    VoiceAnswer answer(
        QStringLiteral("Added buy milk."),
        {.detail = QStringLiteral("To-dos"), .undo = [] {}, .undoneText = QStringLiteral("Removed it.")});
    VoiceAnswerCardView card(answer, kClosed);
    card.show();
    settle();
    elapsed_ = 0;
    EXPECT_DOUBLE_EQ(card.lineFade(), 1);

    // Other flags change nothing of the line (a speaking orb turns while it
    // speaks, and stops with it).
    card.setFlags(true, false, false);
    EXPECT_TRUE(card.isTicking());
    card.setFlags(false, false, true);
    EXPECT_FALSE(card.isTicking());
    EXPECT_DOUBLE_EQ(card.lineFade(), 1);
    EXPECT_TRUE(idle());

    card.setFlags(false, true, false);
    EXPECT_DOUBLE_EQ(card.lineFade(), 0);
    for (double t : {0.05, 0.12, 0.2}) {
        until(t);
        EXPECT_NEAR(card.lineFade(), std::clamp(springAt(VoiceCenter::kSharedSpring, 0, 1, t), 0.0, 1.0),
                    1e-6)
            << t;
    }
    // The center republishes the same flags with every change.
    card.setFlags(false, true, false);
    EXPECT_NEAR(card.lineFade(), std::clamp(springAt(VoiceCenter::kSharedSpring, 0, 1, 0.2), 0.0, 1.0), 1e-6);
    settle();
    EXPECT_DOUBLE_EQ(card.lineFade(), 1);
    EXPECT_TRUE(idle());
}

TEST_F(VoiceCardMotion, StripEasesTheLevelAndCrossFadesTheTranscript) {
    VoiceStripView strip(kClosed);
    strip.show();
    EXPECT_TRUE(idle());

    strip.setLevel(1.0f);
    until(0.045);
    EXPECT_NEAR(strip.shownLevel(), easeOutAt(0.5), 1e-9);
    until(0.09);
    EXPECT_NEAR(strip.shownLevel(), 1, 1e-9);
    settle();
    EXPECT_TRUE(idle());
    // The same level again starts nothing; a level that is not a number
    // eases to silence.
    strip.setLevel(1.0f);
    EXPECT_TRUE(idle());
    strip.setLevel(std::numeric_limits<float>::quiet_NaN());
    until(elapsed_ + 0.09);
    EXPECT_NEAR(strip.shownLevel(), 0, 1e-9);

    const double start = elapsed_;
    strip.setTranscript(QStringLiteral("how much"));
    EXPECT_DOUBLE_EQ(strip.transcriptFade(), 0);
    until(start + 0.06);
    EXPECT_NEAR(strip.transcriptFade(), easeOutAt(0.5), 1e-9);
    until(start + 0.12);
    EXPECT_NEAR(strip.transcriptFade(), 1, 1e-9);
    settle();
    strip.setTranscript(QStringLiteral("how much"));
    EXPECT_TRUE(idle());

    // The word cross-fades when listening turns to thinking; the thinking
    // orb and dots go on turning until the strip leaves the screen.
    const double turn = elapsed_;
    strip.setPhase(VoicePhase::thinking);
    until(turn + 0.1);
    EXPECT_NEAR(strip.wordFade(), std::clamp(springAt(VoiceCenter::kSharedSpring, 0, 1, 0.1), 0.0, 1.0),
                1e-6);
    strip.hide();
    EXPECT_DOUBLE_EQ(strip.wordFade(), 1);
    EXPECT_TRUE(idle());

    // Off screen a new level or text is simply there.
    strip.setLevel(0.5f);
    strip.setTranscript(QStringLiteral("how much did I make"));
    EXPECT_DOUBLE_EQ(strip.shownLevel(), 0.5);
    EXPECT_DOUBLE_EQ(strip.transcriptFade(), 1);
    EXPECT_TRUE(idle());
}

TEST(VoiceCardMarks, SourceMarkPerAnswer) {
    struct Case {
        const char* name;
        VoiceAnswer answer;
        ThemeStyle look;
        std::optional<QString> symbol;
        QColor color;
    };
    const auto moment = [](ProactiveMoment m, VoiceTone tone = VoiceTone::neutral) {
        return VoiceAnswer(QStringLiteral("x"), {.tone = tone, .source = VoiceSource::proactive(m)});
    };
    const Case cases[] = {
        {"morning brief", moment(ProactiveMoment::morningBrief), ThemeStyle::neon,
         QStringLiteral("sun.horizon.fill"), Theme::fromHex(0x5EE7FF)},
        {"agent done, minimal", moment(ProactiveMoment::agentDone), ThemeStyle::minimal,
         QStringLiteral("terminal.fill"), Qt::white},
        {"ai limit warning", moment(ProactiveMoment::aiLimit, VoiceTone::warning), ThemeStyle::playful,
         QStringLiteral("gauge.with.dots.needle.67percent"), Theme::fromHex(0xFFB020)},
        {"new sale, good under neon", moment(ProactiveMoment::newSale, VoiceTone::good), ThemeStyle::neon,
         QStringLiteral("dollarsign.circle.fill"), Theme::fromHex(0x39FF88)},
        {"battery, bad", moment(ProactiveMoment::battery, VoiceTone::bad), ThemeStyle::minimal,
         QStringLiteral("battery.25percent"), Theme::fromHex(0xFF453A)},
        {"break nudge", moment(ProactiveMoment::breakNudge), ThemeStyle::playful,
         QStringLiteral("figure.walk"), Theme::fromHex(0x5EE7FF)},
        {"user about a tool", VoiceAnswer(QStringLiteral("x"), {.tool = ToolID::sales}), ThemeStyle::neon,
         QString::fromUtf8(QuorvelKit::symbol(ToolID::sales).data()),
         Theme::accent(ToolID::sales, ThemeStyle::neon)},
        {"user without a tool", VoiceAnswer(QStringLiteral("x")), ThemeStyle::neon, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto mark = VoiceLayout::sourceMark(c.answer, c.look);
        ASSERT_EQ(mark.has_value(), c.symbol.has_value()) << c.name;
        if (!mark) continue;
        EXPECT_EQ(mark->symbol, *c.symbol) << c.name;
        EXPECT_EQ(mark->color.rgba(), c.color.rgba()) << c.name;
    }
    // Every moment has its own symbol, and the icon table draws each.
    std::set<QString> seen;
    for (ProactiveMoment m : QuorvelKit::kProactiveMoments) {
        const auto mark = VoiceLayout::sourceMark(moment(m), ThemeStyle::neon);
        ASSERT_TRUE(mark);
        EXPECT_TRUE(Symbol::named(mark->symbol.toStdString())) << mark->symbol.toStdString();
        seen.insert(mark->symbol);
    }
    EXPECT_EQ(seen.size(), QuorvelKit::kProactiveMoments.size());
}

namespace {

// A speaker whose offline state the test sets.
class OfflineSpeaker : public VoiceRig::Speaker {
public:
    bool offline = false;
    bool isOffline() const override { return offline; }
};

} // namespace

TEST(VoiceCardMarks, OfflineMarkNeedsASpeakerThatIsOfflineAndSpeakingOn) {
    struct Case {
        const char* name;
        bool speaker;
        bool offline;
        bool speak;
        bool shown;
    };
    const Case cases[] = {
        {"offline speaker, speaking on", true, true, true, true},
        {"speaker online", true, false, true, false},
        {"speaking switched off", true, true, false, false},
        {"no speaker", false, true, true, false},
    };
    for (const Case& c : cases) {
        VoiceRig::Center rig;
        auto speaker = std::make_shared<OfflineSpeaker>();
        speaker->offline = c.offline;
        if (c.speaker) rig.center->setSpeaker(speaker);
        rig.settings.setSpeak(c.speak);
        VoiceNotchView view(*rig.center, kClosed);
        view.show();
        rig.center->present(VoiceAnswer(QStringLiteral("Hi."), {.seconds = 30}));
        ASSERT_TRUE(view.card());
        EXPECT_EQ(view.offlineMark(), c.shown) << c.name;
        EXPECT_EQ(view.card()->showsOfflineMark(), c.shown) << c.name;
    }

    // Re-evaluated as it changes: the speaker comes back, speaking goes off.
    VoiceRig::Center rig;
    auto speaker = std::make_shared<OfflineSpeaker>();
    speaker->offline = true;
    rig.center->setSpeaker(speaker);
    VoiceNotchView view(*rig.center, kClosed);
    rig.center->present(VoiceAnswer(QStringLiteral("Hi."), {.seconds = 30}));
    ASSERT_TRUE(view.card());
    EXPECT_TRUE(view.card()->showsOfflineMark());
    speaker->offline = false;
    EXPECT_FALSE(view.card()->showsOfflineMark());
    speaker->offline = true;
    rig.settings.setSpeak(false);
    EXPECT_FALSE(view.card()->showsOfflineMark());
}

namespace {

// A speaker left alone after a failure until `until`.
class FailedSpeaker : public VoiceRig::Speaker {
public:
    QuorvelKit::Date until;
    bool isOffline() const override { return Clock::shared().now() < until; }
    std::optional<QuorvelKit::Date> offlineEnds() const override {
        if (!isOffline()) return std::nullopt;
        return until;
    }
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

} // namespace

TEST(VoiceCardMarks, OfflineMarkGoesWhenTheOfflineWindowEnds) {
    AnimationDriver::shared().setReduceMotion(true); // the card is in place at once
    VoiceRig::Center rig;
    auto speaker = std::make_shared<FailedSpeaker>();
    speaker->until = rig.clock->now().adding(40);
    rig.center->setSpeaker(speaker);
    VoiceNotchView view(*rig.center, kClosed);
    view.show();
    rig.center->present(VoiceAnswer(QStringLiteral("Hi."), {.seconds = 60}));
    QApplication::processEvents();
    ASSERT_TRUE(view.card());
    EXPECT_TRUE(view.card()->showsOfflineMark());

    PaintCounter counter;
    view.card()->installEventFilter(&counter);
    rig.advance(39);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "nothing redraws while the window lasts";
    rig.advance(1);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0) << "the card is drawn again when the window ends";
    EXPECT_FALSE(view.card()->showsOfflineMark());
}

// A widget answer hosts the tool's real Home card, counted as one more
// viewer of its store while on screen; its release never stops what
// another view still needs.
TEST(VoiceWidgetCard, CountsAsAViewerOfTheStoreUntilDismissed) {
    VoiceRig::Center rig;
    rig.defaults.set(StocksStore::symbolsKey, QString()); // nothing to fetch
    StocksStore store(rig.defaults);
    ToolRegistry tools;
    tools.add(stocksModule(store));

    store.start(); // the Stocks tool is open in the panel
    ASSERT_EQ(store.viewers(), 1);

    VoiceNotchView view(*rig.center, kClosed, nullptr, &tools);
    view.show();
    const VoiceAnswer answer(
        QStringLiteral("Your stocks."),
        {.tool = ToolID::stocks, .card = VoiceCardContent::widget(HomeWidget::stocks), .seconds = 30});
    rig.center->present(answer);
    QApplication::processEvents();
    auto* card = view.card();
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->widgetCard());
    EXPECT_EQ(card->widgetCard()->headerTitle(), QStringLiteral("STOCKS"));
    EXPECT_EQ(QRectF(card->widgetCard()->geometry()), card->widgetRect());
    EXPECT_EQ(card->widgetRect().height(), 118);
    EXPECT_EQ(store.viewers(), 2);

    // A tap on the Home card is a tap on the answer: it opens the tool.
    QuorvelTest::UserInput::click(card, card->widgetRect().center().toPoint());
    EXPECT_EQ(rig.shownTool, ToolID::stocks);

    // Dismissed: the card gives back its own viewer only.
    rig.center->finish();
    QApplication::processEvents();
    EXPECT_FALSE(view.card());
    EXPECT_EQ(store.viewers(), 1);
    EXPECT_TRUE(store.running());
    store.stop();
    EXPECT_FALSE(store.running());
}

TEST(VoiceWidgetCard, ReleasesOncePerAppearanceAndNeverBelowZero) {
    ViewerCount viewers;
    int made = 0;
    ToolModule module;
    module.id = ToolID::system;
    ToolModule::HomeCard home;
    home.widget = HomeWidget::system;
    home.make = [&](QWidget* parent) -> QWidget* {
        ++made;
        return new QLabel(QStringLiteral("42 %"), parent);
    };
    home.appear = [&] { viewers.appear(); };
    home.disappear = [&] { viewers.disappear(); };
    module.homeCard = home;
    ToolRegistry tools;
    tools.add(module);

    const VoiceAnswer answer(QStringLiteral("Here's your machine."),
                             {.card = VoiceCardContent::widget(HomeWidget::system)});
    {
        VoiceAnswerCardView card(answer, kClosed, nullptr, &tools);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(viewers.count(), 0) << "not on screen yet";
        card.show();
        EXPECT_EQ(viewers.count(), 1);
        card.hide();
        card.hide();
        EXPECT_EQ(viewers.count(), 0);
        card.show();
        EXPECT_EQ(viewers.count(), 1);
    }
    EXPECT_EQ(viewers.count(), 0) << "the card going releases what it counted";

    // A card that never showed releases nothing it did not take.
    viewers.appear();
    { VoiceAnswerCardView card(answer, kClosed, nullptr, &tools); }
    EXPECT_EQ(viewers.count(), 1);

    // A widget kind no tool provides shows an empty card and counts nothing.
    const ToolRegistry none;
    VoiceAnswerCardView card(answer, kClosed, nullptr, &none);
    card.show();
    ASSERT_TRUE(card.widgetCard());
    EXPECT_EQ(viewers.count(), 1);
}
