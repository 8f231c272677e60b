// Pictures of the assistant in the notch for people to look at, written to
// build/tour/voice/ under each look, with the colours that matter sampled.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Features/Voice/VoiceCardView.h"
#include "Quorvel/Features/Voice/VoiceNotchSource.h"
#include "Quorvel/Platform/IdleInhibitor.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Tools/System/KeepAwake.h"
#include "Quorvel/Tools/System/SystemModule.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "tests/Quorvel/Features/Voice/VoiceTestRig.h"
#include "tests/support/BusyLaptop.h"
#include "tests/support/HeldInhibitor.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"
#include "tests/Quorvel/Features/Voice/ClosedNotchSize.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

using namespace Quorvel;
using Quorvel::Testing::LookGuard;
using Quorvel::Testing::lookName;
using QuorvelKit::HomeWidget;
using VoiceViewTest::kClosed;

namespace {

// Hands the image back as well, so a caller can sample the picture it has just written. The name
// becomes the file name, so it has to differ between pictures.
QImage save(QWidget& view, const QString& name) {
    return Testing::expectSavedPicture(view, QStringLiteral("voice"), name);
}

// The rows differ in their optional parts: the first has a symbol, a state, a time and a tool, the
// second has no state and no tool, and the third has no symbol, time or tool. One list card thus
// shows a full row beside rows with gaps.
std::vector<VoiceRow> timers() {
    return {VoiceRow(QStringLiteral("timer"), QStringLiteral("Focus"), QStringLiteral("running"),
                     QStringLiteral("12:04"), ToolID::timers),
            VoiceRow(QStringLiteral("cup.and.saucer.fill"), QStringLiteral("Tea"), std::nullopt,
                     QStringLiteral("3:10")),
            VoiceRow(std::nullopt, QStringLiteral("Stretch"), QStringLiteral("paused"))};
}

} // namespace

// Builds one answer per picture kind and draws them under each look. The views are made straight
// from an answer and the closed notch's size, with no center behind them, so hover, flags,
// transcript and time are set by hand. The answers are made before the loops because the table
// below holds pointers to them.
TEST(VoiceCardTour, EveryCardKindInEveryLook) {
    const VoiceAnswer plain(QStringLiteral("It's 14:05."));
    const VoiceAnswer list(QStringLiteral("You have three timers."),
                           {.tool = ToolID::timers,
                            .detail = QStringLiteral("One is paused."),
                            .card = VoiceCardContent::rows(timers()),
                            .chips = {VoiceChip::open(ToolID::timers)}});
    const VoiceAnswer figure(
        QStringLiteral("That's 26.2 miles."),
        {.card = VoiceCardContent::stat(QStringLiteral("42.2"), QStringLiteral("kilometres")),
         .chips = {VoiceChip::copy(QStringLiteral("42.2 km"))}});
    // The view gets no tool registry in this test. The motion test further down passes one and
    // requires the widget inside the card to exist.
    const VoiceAnswer widget(QStringLiteral("Here's your machine."),
                             {.tool = ToolID::home, .card = VoiceCardContent::widget(HomeWidget::system)});
    // Undo and confirm are given so the answer has both, but nothing in this test presses a
    // button, so neither runs. The empty task must stay unawaited, as it has no coroutine behind
    // it.
    const VoiceAnswer action(
        QStringLiteral("Send the release notes to the team?"),
        {.chips = {VoiceChip::link(QStringLiteral("Join"), QUrl(QStringLiteral("https://example.com"))),
                   VoiceChip::cancel()},
         .tone = VoiceTone::good,
         .undo = [] {},
         .confirm = [] { return QCoro::Task<VoiceAnswer>{}; }});
    // The name starts the picture's file name and the look ends it, so two cards with one name
    // would share a file. The answer is borrowed, not owned.
    struct Card {
        const char* name;
        const VoiceAnswer* answer;
    };
    const Card cards[] = {
        {"plain", &plain}, {"rows", &list}, {"stat", &figure}, {"widget", &widget}, {"buttons", &action}};

    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        // Made before any view of this pass and kept until its end, so everything below is
        // measured, drawn and sampled under the same look.
        LookGuard guard(look);
        for (const Card& card : cards) {
            VoiceAnswerCardView view(*card.answer, kClosed);
            // Nothing here resizes the view: it takes its size in its constructor, and that has to
            // agree with the layout for a 640 by 420 panel.
            EXPECT_EQ(QSizeF(view.size()),
                      VoiceLayout::size(VoicePhase::answer, card.answer, kClosed, {640, 420}));
            // Set before the picture is taken, because the dismiss button comes with the pointer.
            view.setHover(true);
            const QImage image = save(view, QString::fromLatin1(card.name) + u'-' + lookName(look));
            // The orb's centre dot is the assistant's accent.
            const QColor dot = image.pixelColor(20 + 11, 32 + 10 + 1 + 11);
            // The sample point is (31, 54): 20 + 11 across, and the closed notch's height of 32
            // plus 10 + 1 + 11 down. If the orb moves or the closed height changes, this point and
            // the one in the motion test must move too.
            EXPECT_EQ(dot.rgb(), VoiceLayout::accent(look).rgb()) << card.name;
            // A filled button takes the tone colour; a plain one stays dark.
            const auto chips = VoiceLayout::shownChips(*card.answer);
            // The loop pairs rects[i] with chips[i], so the view must lay out the same buttons in
            // the same order as the layout lists them.
            const auto rects = view.chipRects();
            for (std::size_t i = 0; i < chips.size(); ++i) {
                // Samples near the right end at half height. A button at (50, 100) that is 80 wide
                // and 24 high is read at (122, 112).
                const QPointF inside =
                    rects[i].topLeft() + QPointF(rects[i].width() - 8, rects[i].height() / 2);
                const QColor got = image.pixelColor(inside.toPoint());
                // The filled case needs an exact colour match. The plain one allows a range:
                // lightness runs from 0 to 255, so a value under 40 is close to black.
                if (VoiceLayout::chipFilled(chips[i]))
                    EXPECT_EQ(got.rgb(),
                              VoiceLayout::toneColor(card.answer->tone, card.answer->tool, look).rgb());
                else
                    EXPECT_LT(got.lightness(), 40) << card.name;
            }
        }
        VoiceAnswerCardView busy(action, kClosed);
        // The flags go by position: true, false, true gives the running picture, and false, true,
        // false the undone one below. Both are set before saving, and no pixels are sampled from
        // either.
        busy.setFlags(true, false, true);
        save(busy, QStringLiteral("buttons-running-") + lookName(look));
        VoiceAnswerCardView undone(action, kClosed);
        undone.setFlags(false, true, false);
        save(undone, QStringLiteral("buttons-undone-") + lookName(look));

        // One strip serves all three pictures, so the order matters: it is saved empty first, then
        // with text and level, then thinking. For a closed notch of 200 by 32 it is 196 wider and
        // 34 taller.
        VoiceStripView strip(kClosed);
        EXPECT_EQ(QSizeF(strip.size()), QSizeF(396, 66));
        save(strip, QStringLiteral("listening-empty-") + lookName(look));
        strip.setTranscript(QStringLiteral("how much did I make this week compared to the last one"));
        strip.setLevel(0.8f);
        save(strip, QStringLiteral("listening-") + lookName(look));
        strip.setPhase(VoicePhase::thinking);
        // Sets the moment of the thinking movement by hand, so the picture does not depend on how
        // long the test has been running.
        strip.setTime(0.3);
        save(strip, QStringLiteral("thinking-") + lookName(look));
    }
}

// Walks one view through a whole exchange: closed, strip, card, second card, closed again. Each
// part starts from the state the part before it left behind, so the steps cannot be reordered. The
// center makes the changes, and the view has to follow in its children and its size.
TEST(VoiceNotchView, FollowsTheCenterAndPassesThePointerOn) {
    VoiceRig::Center rig;
    VoiceNotchView view(*rig.center, kClosed);
    // With an idle center the view is exactly the closed notch and has neither child.
    EXPECT_EQ(view.size(), QSize(200, 32));
    EXPECT_FALSE(view.strip());
    EXPECT_FALSE(view.card());

    view.show();
    // The strip is expected straight after this call, without a pass of the event loop. The
    // changes of answer below are checked after processEvents.
    rig.center->beginListening(rig.listener);
    ASSERT_TRUE(view.strip());
    EXPECT_EQ(view.size(), QSize(396, 66));
    // Only thinking moves without input; nothing ticks once hidden.
    EXPECT_FALSE(view.strip()->isTicking());
    // Set on the strip itself, so the center is still listening. This tests when the strip ticks,
    // not how the phase reaches it.
    view.strip()->setPhase(VoicePhase::thinking);
    EXPECT_TRUE(view.strip()->isTicking());
    view.hide();
    EXPECT_FALSE(view.strip()->isTicking());
    view.show();

    VoiceAnswer answer(
        QStringLiteral("Copied the code."),
        {.tool = ToolID::clipboard, .chips = {VoiceChip::copy(QStringLiteral("A1B2"))}, .seconds = 30});
    rig.center->present(answer);
    QApplication::processEvents();
    ASSERT_TRUE(view.card());
    EXPECT_FALSE(view.strip());
    // The limit of a million points each way is far beyond any card, so the view's size is
    // compared with the layout's uncapped one.
    EXPECT_EQ(QSizeF(view.size()), VoiceLayout::size(VoicePhase::answer, &answer, kClosed, {1e6, 1e6}));
    auto* card = view.card();
    // Turns null by itself once the widget is deleted, which the plain pointer beside it does not.
    // The plain one is used only until the next answer is presented.
    const QPointer<QWidget> firstCard(card);
    EXPECT_FALSE(card->isTicking());
    rig.center->setSpeaking(true);
    EXPECT_TRUE(card->isTicking());
    rig.center->setSpeaking(false);
    EXPECT_FALSE(card->isTicking());

    // The pointer goes in at the widget and has to come out as holding on the center, which is
    // what keeps an answer from timing out.
    QuorvelTest::UserInput::hover(card, QPoint(5, 5));
    EXPECT_TRUE(rig.center->holding());

    // A button runs only the button; elsewhere the tap opens the tool.
    const QPoint chip = card->chipRects().front().center().toPoint();
    QuorvelTest::UserInput::click(card, chip);
    EXPECT_EQ(rig.copied, QStringLiteral("A1B2"));
    EXPECT_FALSE(rig.shownTool);
    // Four points above the bottom edge is inside the padding under the buttons, so this tap hits
    // the card and none of its chips.
    QuorvelTest::UserInput::click(card, QPoint(100, card->height() - 4));
    EXPECT_EQ(rig.shownTool, ToolID::clipboard);

    QuorvelTest::UserInput::leaveWindow(&view);
    EXPECT_FALSE(rig.center->holding());

    // A new answer gets a new card; the dismiss button ends the exchange.
    rig.center->present(VoiceAnswer(QStringLiteral("Next."), {.seconds = 30}));
    QApplication::processEvents();
    ASSERT_EQ(rig.center->phase(), VoicePhase::answer);
    {
        ASSERT_TRUE(view.card());
        // Comparing addresses alone could mislead, since a new widget may be allocated where the
        // deleted one was. A null QPointer already proves the first card is gone, and the
        // comparison covers the case where it still exists.
        EXPECT_TRUE(firstCard.isNull() || view.card() != firstCard.data());
        card = view.card();
        QuorvelTest::UserInput::hover(card, QPoint(8, 8));
        EXPECT_TRUE(rig.center->holding()) << "the pointer on the card brings the dismiss button";
        // The hover comes before this click because the dismiss button appears with the pointer.
        QuorvelTest::UserInput::click(card, card->dismissRect().center().toPoint());
        QApplication::processEvents();
        EXPECT_EQ(rig.center->phase(), VoicePhase::idle);
        EXPECT_FALSE(view.card());
        EXPECT_EQ(view.size(), QSize(200, 32));
    }
}

// A sentence of fewer than 50 characters that still wraps: the notch grows
// for the second line, so the buttons under it sit whole inside the card.
TEST(VoiceAnswerCardView, AShortSentenceThatWrapsKeepsItsButtonsWhole) {
    const QString text = QStringLiteral("WWW MMM: Weekly Web Marketing with Max at 4 PM.");
    // 500 is the width of an answer card, as the source test below also expects.
    const double lineWidth = VoiceLayout::mainLineWidth(500);
    // These two checks guard the fixture. The text has 47 characters, yet its many wide letters
    // push it onto a second line. With a font that fits it on one line, the test stops here
    // instead of passing without testing anything.
    ASSERT_LE(text.size(), 50);
    ASSERT_EQ(VoiceLayout::mainLines(text, lineWidth).size(), 2) << "the fixture wraps";
    const VoiceAnswer answer(
        text, {.tool = ToolID::calendar,
               .chips = {VoiceChip::link(QStringLiteral("Join"), QUrl("https://example.com/j")),
                         VoiceChip::open(ToolID::calendar)},
               .seconds = 30});
    VoiceAnswerCardView card(answer, kClosed);
    card.resize(VoiceLayout::size(VoicePhase::answer, &answer, kClosed, {640, 420}).toSize());
    card.show();
    card.hide(); // off screen every value ends where it was going: the card stands in full
    card.show();
    const auto rects = card.chipRects();
    ASSERT_EQ(rects.size(), 2u);
    // The bottom 12 points must stay free: in a card 120 high, no button may reach below 108.
    for (const QRectF& r : rects)
        EXPECT_LE(r.bottom(), card.height() - 12) << "a button runs past the card's bottom padding";
    // Both lines drawn, the second under the first, above the buttons.
    const QImage picture = Quorvel::Testing::expectSavedPicture(card, QStringLiteral("voice"),
                                                                QStringLiteral("answer-wrapped-short"));
    // Counts bright pixels, grey above 180 of 255, in the band where the second line belongs. It
    // starts at y = 32 + 10 + 20 = 62 and ends 2 points above the buttons, and x starts at 52, to
    // the right of the orb. An undrawn second line would leave this band without ink.
    int secondLineInk = 0;
    for (int y = int(kClosed.height() + 10 + 20); y < int(rects.front().top()) - 2; ++y)
        for (int x = 52; x < 300; ++x)
            if (qGray(picture.pixel(x, y)) > 180) ++secondLineInk;
    EXPECT_GT(secondLineInk, 40) << "the second line is drawn";
}

// Asks the source what to hang in the notch at each stage. No card and a false escape both mean
// that there is nothing to show or end.
TEST(VoiceNotchSource, HangsTheStripAndOneCardPerAnswer) {
    VoiceRig::Center rig;
    VoiceNotchSource source(*rig.center);
    const QuorvelKit::Size closed{200, 32}, panel{640, 420};
    int changes = 0;
    QObject::connect(&source, &NotchCardSource::changed, [&] { ++changes; });
    EXPECT_FALSE(source.card(closed, panel));
    EXPECT_FALSE(source.escape());

    rig.center->beginListening(rig.listener);
    auto strip = source.card(closed, panel);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->size.width, 396);
    EXPECT_EQ(strip->size.height, 66);
    EXPECT_EQ(strip->shape, NotchCardSource::Shape::strip);
    // Only that a change was announced matters, not how often.
    EXPECT_GT(changes, 0);

    rig.center->present(VoiceAnswer(QStringLiteral("One."), {.seconds = 30}));
    const auto first = source.card(closed, panel);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->shape, NotchCardSource::Shape::card);
    EXPECT_EQ(first->size.width, 500);
    EXPECT_EQ(first->size.height, 76);
    rig.center->present(VoiceAnswer(QStringLiteral("Two."), {.seconds = 30}));
    // The two answers differ in nothing but their text, yet their keys must differ, or the second
    // card could not be told from the first.
    EXPECT_NE(source.card(closed, panel)->key, first->key);
    // Made without a parent, so the unique_ptr owns it. It is declared after the source and the
    // rig and therefore destroyed before both.
    std::unique_ptr<QWidget> view(source.makeView(nullptr));
    EXPECT_TRUE(view);

    // True means that Escape was used to end the exchange, after which there is no card left to
    // hang.
    EXPECT_TRUE(source.escape());
    QApplication::processEvents();
    EXPECT_FALSE(source.card(closed, panel));
}

namespace {

// The card inside a black host, so the picture shows it as its parent
// draws it (faded and moved while it comes in).
struct Host {
    QWidget widget;
    // A child of the widget above, which deletes it. This pointer owns nothing and is valid as
    // long as the host.
    VoiceAnswerCardView* card;
    // The host gets the answer's full layout size before the card goes into it. A registry passed
    // in is not owned here, so the caller declares it before the host to make it live longer.
    Host(const VoiceAnswer& answer, const ToolRegistry* tools = nullptr) {
        widget.resize(VoiceLayout::size(VoicePhase::answer, &answer, kClosed, {640, 420}).toSize());
        card = new VoiceAnswerCardView(answer, kClosed, &widget, tools);
    }
};

} // namespace

class VoiceCardTourMotion : public MotionFixture {};

// Takes pictures that depend on time, with frames stepped through the fixture and the clock moved
// by hand. Each block builds its own host, so one card's entrance cannot run on into the next
// picture.
TEST_F(VoiceCardTourMotion, EntranceWidgetAndOfflineMarkInEveryLook) {
    auto clock = std::make_shared<VirtualClock>(QuorvelKit::Date::fromUnix(1'800'000'000));
    Clock::install(clock);
    QuorvelTest::HeldInhibitor inhibitor;
    const VoiceAnswer plain(QStringLiteral("Revenue today is $1,240."),
                            {.tool = ToolID::sales,
                             .detail = QStringLiteral("12 sales · up 8 % on yesterday"),
                             .chips = {VoiceChip::open(ToolID::sales)}});
    const VoiceAnswer widget(QStringLiteral("Here's your machine."),
                             {.tool = ToolID::system, .card = VoiceCardContent::widget(HomeWidget::system)});
    const VoiceAnswer proactive(QStringLiteral("Rain in about 20 minutes."),
                                {.tone = VoiceTone::warning,
                                 .source = VoiceSource::proactive(QuorvelKit::ProactiveMoment::rainSoon)});

    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        {
            // Half-way into its entrance: faded, a few points above its place.
            Host host(plain);
            host.widget.show();
            // The delay has to be added, because the fade starts only after it. Half the duration
            // on top lands in the middle, where opacity is between its two ends.
            frames_->advance(VoiceAnswerCardView::kEntranceDelay +
                             VoiceAnswerCardView::kEntranceDuration / 2);
            EXPECT_GT(host.card->entranceOpacity(), 0.3);
            EXPECT_LT(host.card->entranceOpacity(), 1);
            const QImage mid = Testing::renderWidget(host.widget);
            Testing::savePicture(mid, QStringLiteral("voice"),
                                 QStringLiteral("entrance-mid-") + lookName(look));
            frames_->run(1);
            const QImage rest = Testing::renderWidget(host.widget);
            // The orb's centre dot is fainter mid-way than at rest.
            const QPoint dot(20 + 11, 32 + 10 + 1 + 11);
            // The card is still above its place mid-way, so the mid picture is read 2 points
            // higher. The + 1 lets equal greys pass: with a grey of 120 at rest, 120 mid-way is
            // accepted and 121 is not.
            EXPECT_LT(qGray(mid.pixel(dot.x(), dot.y() - 2)), qGray(rest.pixel(dot)) + 1);
        }
        {
            // Monitor, keep-awake, registry and host are declared in this order so that they are
            // destroyed in reverse, with the host and its card going first.
            SystemMonitor monitor(QuorvelTest::busyLaptop(false));
            KeepAwake keep(inhibitor, [](const QString&) {});
            ToolRegistry tools;
            tools.add(systemModule(monitor, keep));
            Host host(widget, &tools);
            host.widget.show();
            // Each round moves the clock by one interval, waits for the sample that falls due and
            // then lets the event loop deliver it. Twenty rounds give the widget a history to draw
            // instead of a single reading.
            for (int i = 0; i < 20; ++i) {
                clock->advance(SystemMonitor::kInterval);
                monitor.waitForSamples();
                QApplication::processEvents();
            }
            frames_->run(1.5);
            ASSERT_TRUE(host.card->widgetCard());
            const QImage shot = Testing::renderWidget(host.widget);
            Testing::savePicture(shot, QStringLiteral("voice"),
                                 QStringLiteral("widget-system-") + lookName(look));
        }
        {
            Host host(proactive);
            host.card->setOffline(true);
            host.card->setHover(true);
            host.widget.show();
            frames_->run(1.5);
            Testing::savePicture(Testing::renderWidget(host.widget), QStringLiteral("voice"),
                                 QStringLiteral("offline-mark-") + lookName(look));
        }
    }
    // The clock is installed for the whole process, so it is taken out again for the tests that
    // follow.
    Clock::install(nullptr);
}
