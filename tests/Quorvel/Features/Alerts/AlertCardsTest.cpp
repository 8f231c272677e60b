// The four cards: their texts, colours and buttons, and pictures of each in
// the three looks under build/tour/alerts/.
#include "tests/Quorvel/Features/Alerts/AlertsFixture.h"

#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Features/Alerts/AgentAlertCard.h"
#include "Quorvel/Features/Alerts/IssueAlertCard.h"
#include "Quorvel/Features/Alerts/LimitAlertCard.h"
#include "Quorvel/Features/Alerts/SaleAlertCard.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Shell/NotchCardSource.h"
#include "tests/support/UserInput.h"

#include <QDir>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QLocale>
#include <QTime>
#include <QTimeZone>

using namespace Quorvel;
using namespace Quorvel::Testing;
using Quorvel::NotchAlert;
using QuorvelKit::AgentEventKind;
using QuorvelKit::AILimitWindow;
using QuorvelKit::AIProvider;
using QuorvelKit::Date;
using QuorvelKit::LimitAlert;
using QuorvelKit::LimitAlertKind;
using QuorvelKit::SalesIssue;
using QuorvelKit::ThemeStyle;

namespace {

// Used both for the size of the card and as the height handed to the card itself, so the two
// agree.
constexpr double kClosedHeight = 32;

// Sets a look for one scope. The member is initialised before the constructor body runs, so it
// holds the look from before the change, and the destructor puts that back even when a failed
// assertion leaves the scope early.
struct LookGuard {
    ThemeStyle saved = Theme::current();
    explicit LookGuard(ThemeStyle look) { Theme::setCurrent(look); }
    ~LookGuard() { Theme::setCurrent(saved); }
};

class AlertCardsTest : public AlertsFixture {
protected:
    std::unique_ptr<AlertCardView> card(const NotchAlert& alert) {
        // A card keeps working with the alert centre it was made for, so one has to exist first.
        // Tests that need a particular state call make() themselves beforehand.
        if (!alerts) make();
        // Without a parent the view belongs to the caller. As a local of the test it is destroyed
        // before the fixture and its alert centre.
        std::unique_ptr<AlertCardView> view(makeAlertCard(*alerts, alert, kClosedHeight, nullptr));
        const auto size = NotchCardSource::alertCardSize({200, kClosedHeight});
        view->resize(int(size.width), int(size.height));
        // Brings the animations to their end, so texts and pictures do not depend on how much time
        // has passed. The time bar is then empty.
        view->settle();
        return view;
    }

    // The card in the black notch body it fills, on a grey desktop.
    void save(AlertCardView& view, const QString& name) {
        const QString folder = QStringLiteral(QUORVEL_TOUR_DIR "/alerts");
        QDir().mkpath(folder);
        QImage content(view.size(), QImage::Format_ARGB32_Premultiplied);
        content.fill(Qt::transparent);
        // Drawing the children alone leaves out the window background, which would cover the
        // transparent parts of the image.
        view.render(&content, QPoint(), QRegion(), QWidget::DrawChildren);
        // The margin is 20 on the left, on the right and below. The card touches the top edge, as
        // the notch does.
        QImage image(view.size() + QSize(40, 20), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x80, 0x80, 0x80));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath body;
        body.addRoundedRect(QRectF(20, 0, view.width(), view.height()), 24, 24);
        p.fillPath(body, Qt::black);
        p.drawImage(QPoint(20, 0), content);
        // The painter has to be finished with the image before it is saved.
        p.end();
        // This assertion leaves only the helper, not the test, so one picture that cannot be
        // written does not stop the others.
        ASSERT_TRUE(image.save(folder + "/" + name + ".png")) << name.toStdString();
    }

    QuorvelKit::AgentEvent agent(AgentEventKind kind) {
        QuorvelKit::AgentEvent e;
        e.kind = kind;
        e.project = "quorvel";
        // Only a finished event gets a message. The empty optional gives both branches the same
        // type, and for other kinds it lets the card's fallback text show.
        e.message = kind == AgentEventKind::done ? "Build is green. All 27 tests pass."
                                                 : std::optional<std::string>();
        e.worked = 192;
        e.date = clock->now();
        return e;
    }
};

QString lookName(ThemeStyle look) {
    const auto raw = QuorvelKit::raw(look);
    // The size is passed along, so the text needs no terminating zero.
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

} // namespace

// The detail line is the project followed by the message. Without a message a fallback chosen by
// kind takes its place, and without a project the line starts with the message or fallback itself.
// 192 s of work reads 3m 12s, and no time is shown when it is unknown.
TEST_F(AlertCardsTest, AgentCardTexts) {
    auto done = card({agent(AgentEventKind::done), 1});
    EXPECT_EQ(done->titleText(), "Claude Code finished 3m 12s");
    EXPECT_EQ(done->detailText(), "quorvel Build is green. All 27 tests pass.");
    auto bare = agent(AgentEventKind::needsYou);
    bare.project.reset();
    bare.worked.reset();
    auto needs = card({bare, 2});
    EXPECT_EQ(needs->titleText(), "Claude Code needs you");
    EXPECT_EQ(needs->detailText(), "Open the terminal to answer.");
    auto plainDone = agent(AgentEventKind::done);
    plainDone.message.reset();
    EXPECT_EQ(card({plainDone, 3})->detailText(), "quorvel Ready for your next prompt.");
    EXPECT_EQ(AgentAlertCard::tintFor(AgentEventKind::done, false), QColor(50, 215, 75));
    EXPECT_EQ(AgentAlertCard::tintFor(AgentEventKind::done, true), QColor(57, 255, 136));
    EXPECT_EQ(AgentAlertCard::tintFor(AgentEventKind::needsYou, true), QColor(255, 176, 32));
    EXPECT_EQ(AgentAlertCard::tintFor(AgentEventKind::error, false), QColor(255, 69, 58));
}

// Whether Open shows depends on the terminal, whether Dismiss shows depends on the pointer.
// Hovering also holds the alert, so the card does not leave while the pointer is on it, and
// leaving the window has to undo both.
TEST_F(AlertCardsTest, OpenOnlyWhenTheTerminalRunsAndDismissOnlyOnHover) {
    namespace UserInput = QuorvelTest::UserInput;
    make();
    alerts->receive(agent(AgentEventKind::done));
    auto without = card(*alerts->current());
    EXPECT_FALSE(without->openShown());
    appRunning = true;
    auto with = card(*alerts->current());
    EXPECT_TRUE(with->openShown());
    EXPECT_FALSE(with->dismissShown());
    with->show();
    UserInput::hover(with.get(), QPoint(10, 60));
    EXPECT_TRUE(with->dismissShown());
    EXPECT_TRUE(alerts->holding());
    UserInput::leaveWindow(with.get());
    EXPECT_FALSE(with->dismissShown());
    EXPECT_FALSE(alerts->holding());
    // The pointer's own path to the buttons: Open brings the terminal forward.
    auto* open = with->findChild<QWidget*>(QStringLiteral("AlertCardOpen"));
    ASSERT_NE(open, nullptr);
    UserInput::click(open);
    ASSERT_EQ(focused.size(), 1u);
}

// The terminal may start or quit while the card shows: the card asks again
// when it is drawn, when the pointer comes and when it is pressed. Drawing
// every frame of its animation asks at most twice a second.
TEST_F(AlertCardsTest, OpenFollowsTheTerminalWhileTheCardShows) {
    namespace UserInput = QuorvelTest::UserInput;
    make();
    alerts->receive(agent(AgentEventKind::done));
    auto view = card(*alerts->current());
    view->show();
    ASSERT_FALSE(view->openShown());

    appRunning = true; // the terminal started
    // Drawing may ask again only after half a second, so the clock has to move this far before the
    // grab can notice the terminal.
    clock->advance(0.5);
    (void)view->grab();
    EXPECT_TRUE(view->openShown());
    const int asked = appRunningAsked;
    // Twenty frames of 0.02 s make 0.4 s, less than the half-second pause, so at most one further
    // question may fall among them.
    for (int frame = 0; frame < 20; ++frame) {
        clock->advance(0.02);
        (void)view->grab();
    }
    EXPECT_LE(appRunningAsked - asked, 1);

    appRunning = false; // and quit again
    // At most 0.4 s have passed since the last question, so a redraw alone might not ask yet. The
    // pointer's arrival has to ask regardless of that pause.
    UserInput::hover(view.get(), QPoint(10, 60));
    EXPECT_FALSE(view->openShown());
    UserInput::leaveWindow(view.get());

    appRunning = true;
    // The button was hidden until this press. Pressing asks again and also counts as a tap on the
    // card, which brings the terminal forward once.
    UserInput::click(view.get(), QPoint(10, 60));
    EXPECT_TRUE(view->openShown());
    EXPECT_EQ(focused.size(), 1u); // the tap itself acts as ever
}

// With no terminal window found (a Wayland terminal, an IDE, ssh) there is
// no Open button; the title and detail lines still have the card's width.
TEST_F(AlertCardsTest, TheTextDrawsWhateverActionsShow) {
    namespace UserInput = QuorvelTest::UserInput;
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "terminal found" : "no terminal window");
        // Set before the card is built, so the text is laid out with the right buttons from the
        // start. The view ends with each pass, so no card from the first one is alive when make()
        // runs again.
        appRunning = running;
        make();
        alerts->receive(agent(AgentEventKind::done));
        auto view = card(*alerts->current());
        view->show();
        const QRectF text = view->textRect();
        // At least 4 points short of the action column or the 22-point padding.
        const double right = (running ? view->openRect().left() : view->width() - 22) - 4;
        EXPECT_NEAR(text.right(), right, 0.5);
        EXPECT_GT(text.width(), 200);
        // The title's white ink is there, across the text column.
        QImage content(view->size(), QImage::Format_ARGB32_Premultiplied);
        // Black this time, not transparent: the grey value of a pixel then shows how bright the
        // ink looks on the notch, and only nearly white text passes 200.
        content.fill(Qt::black);
        view->render(&content, QPoint(), QRegion(), QWidget::DrawChildren);
        // Two measures are needed. The count shows that there is ink at all, and the rightmost
        // pixel shows that the lines were not squeezed into a narrow strip at the left.
        int inked = 0, rightmost = 0;
        for (int y = int(text.top()); y < int(text.bottom()); ++y)
            for (int x = int(text.left()); x < int(text.right()); ++x)
                if (qGray(content.pixel(x, y)) > 200) {
                    ++inked;
                    rightmost = std::max(rightmost, x);
                }
        EXPECT_GT(inked, 100) << "the title is painted";
        EXPECT_GT(rightmost, text.left() + 120) << "the lines run across the column";
        // The pointer on the card brings the dismiss button; the text then
        // stops short of it.
        UserInput::hover(view.get(), QPoint(10, 60));
        ASSERT_TRUE(view->dismissShown());
        EXPECT_GT(view->textRect().width(), 150);
        // The button's x is compared directly with the text's right edge, which works because both
        // are measured from the card's left side.
        EXPECT_LE(view->textRect().right(),
                  view->findChild<QWidget*>(QStringLiteral("AlertCardDismiss"))->x());
        UserInput::leaveWindow(view.get());
    }
}

TEST_F(AlertCardsTest, TheBarRunsDownOverTheCardTimeReadAtTheStart) {
    make();
    alerts->setSeconds(4);
    // Built by hand because card() settles the view, and the bar would already be at 0. Here it is
    // still full: 500 minus 72 gives a width of 428.
    std::unique_ptr<AlertCardView> view(
        makeAlertCard(*alerts, {agent(AgentEventKind::done), 1}, kClosedHeight, nullptr));
    view->resize(500, 116);
    EXPECT_DOUBLE_EQ(view->progress(), 1);
    EXPECT_EQ(view->barRect().width(), 500 - 72);
    alerts->setSeconds(20); // too late for this card
    view->settle();
    EXPECT_DOUBLE_EQ(view->progress(), 0);
    EXPECT_EQ(view->barRect().width(), 0);
}

// Amounts are in hundredths of the currency. One sale shows its own amount; several show their
// count and sum, so three sales with a total of 12900 read €129.00 although a single amount of
// 4900 is given too.
TEST_F(AlertCardsTest, SaleAndIssueTexts) {
    const QuorvelKit::SaleEvent one{"stripe", 4900, "USD", 1, 4900, 0, clock->now()};
    auto sale = card({one, 1});
    EXPECT_EQ(sale->titleText(), "New sale $49.00");
    EXPECT_EQ(sale->detailText(), "Stripe Today $0.00");
    // The accessible name is one full sentence, and it uses the provider's long name where the
    // visible detail uses the short one, as with Dodo Payments and Dodo below.
    EXPECT_EQ(sale->accessibleName(), "New sale \u00B7 $49.00 from Stripe");
    const QuorvelKit::SaleEvent three{"", 4900, "EUR", 3, 12900, 25000, clock->now()};
    EXPECT_EQ(card({three, 2})->titleText(), "3 new sales \u20AC129.00");
    const QuorvelKit::SaleEvent dodo{"dodo", 100, "EUR", 1, 100, 100, clock->now()};
    EXPECT_EQ(card({dodo, 3})->accessibleName(), "New sale \u00B7 \u20AC1.00 from Dodo Payments");

    const SalesIssue dispute("d", "dodo", SalesIssue::Kind::dispute, 1999, "EUR", clock->now(),
                             "dispute_opened");
    auto d = card({Quorvel::IssueAlert{dispute, clock->now()}, 4});
    EXPECT_EQ(d->titleText(), "Dispute opened \u2212\u20AC19.99");
    // The note of this dispute does not appear; the card says what to do instead. A refund's note
    // is shown as its reason.
    EXPECT_EQ(d->detailText(), "Dodo Answer it in your Dodo dashboard before the deadline.");
    EXPECT_EQ(d->accessibleName(), "Dispute opened \u00B7 \u2212\u20AC19.99 on Dodo Payments");
    const SalesIssue refund("r", "weird", SalesIssue::Kind::refund, 999, "USD", clock->now());
    EXPECT_EQ(IssueAlertCard::detail(refund), "The money goes back to the buyer.");
    const SalesIssue noted("r", "dodo", SalesIssue::Kind::refund, 999, "USD", clock->now(), "Bought twice");
    EXPECT_EQ(IssueAlertCard::detail(noted), "Reason: Bought twice");
    // A provider the card does not know is shown as Stripe.
    EXPECT_EQ(card({Quorvel::IssueAlert{refund, clock->now()}, 5})->detailText(),
              "Stripe The money goes back to the buyer.");
}

TEST_F(AlertCardsTest, LimitTexts) {
    // Local time is UTC in the tests' environment unless TZ says otherwise.
    qputenv("TZ", "UTC");
    // Changing the variable is not enough: tzset() makes the C library read the zone again.
    tzset();
    const Date now = Date::fromUnix(1'760'000'000); // Thu 2025-10-09 08:53:20 UTC
    // The reset time is given as seconds from now; a negative number lies in the past, and no
    // value means that it is unknown.
    auto alert = [&](LimitAlertKind kind, double used, std::optional<double> resetIn,
                     AILimitWindow::Kind window = AILimitWindow::Kind::fiveHour) {
        return LimitAlert{AIProvider::claude,
                          window,
                          kind,
                          used,
                          resetIn ? std::optional<Date>(now.adding(*resetIn)) : std::nullopt,
                          now};
    };
    // The braces in the expected texts, {11:07} and {8:53}, are placeholders, filled in below with
    // the time as the locale writes it.
    struct Case {
        LimitAlert alert;
        QString percent, title, resets, detail;
    };
    // The first two cases pin the rounding: 86.5 gives 87% and 86.49 gives 86%. A reset that has
    // passed, like one that is unknown, leaves just the window's name. 8040 s is 2h 14m, which
    // takes 08:53 to 11:07, and two days after a Thursday is Sat. A reached limit shows no
    // percentage, even at 104.
    const std::vector<Case> cases = {
        {alert(LimitAlertKind::warning, 86.5, std::nullopt, AILimitWindow::Kind::week), "87%",
         "of your weekly limit used", "", "Weekly window"},
        {alert(LimitAlertKind::critical, 86.49, -10), "86%", "of your 5-hour limit used", "",
         "5-hour window"},
        {alert(LimitAlertKind::warning, 82, 8040), "82%", "of your 5-hour limit used", "",
         "Resets at {11:07} \u00B7 in 2h 14m"},
        {alert(LimitAlertKind::reached, 104, 86400), "", "Limit reached", "\u00B7 resets tomorrow at {8:53}",
         "5-hour limit is full \u00B7 back in 1d"},
        {alert(LimitAlertKind::reached, 100, std::nullopt, AILimitWindow::Kind::day), "", "Limit reached", "",
         "Daily limit is full"},
        {alert(LimitAlertKind::warning, 80, 86400 * 2), "80%", "of your 5-hour limit used", "",
         "Resets Sat at {8:53} \u00B7 in 2d"},
        {LimitAlert{AIProvider::codex, AILimitWindow::Kind::fiveHour, LimitAlertKind::reset, 92, now, now},
         "", "Your Codex session limit has reset", "", "Back to 0% \u00B7 it was at 92%"},
    };
    for (const auto& c : cases) {
        // The time is passed in, so the outcome does not depend on when the test runs.
        const auto t = LimitAlertCard::texts(c.alert, now);
        EXPECT_EQ(t.percent, c.percent) << c.detail.toStdString();
        EXPECT_EQ(t.title, c.title) << c.detail.toStdString();
        // The time of day is written the way the user's locale writes it.
        auto local = [&](QString text) {
            const auto& calendar = userCalendar();
            text.replace(QStringLiteral("{11:07}"),
                         QString::fromStdString(calendar.formatShortTime(now.adding(8040))));
            text.replace(QStringLiteral("{8:53}"), QString::fromStdString(calendar.formatShortTime(now)));
            return text;
        };
        // The chosen instant ends in 20 seconds, so a format that included seconds would show :20
        // here.
        EXPECT_FALSE(local("{8:53}").contains(":20")); // no seconds
        EXPECT_EQ(t.resets, local(c.resets)) << c.detail.toStdString();
        EXPECT_EQ(t.detail, local(c.detail));
    }
    EXPECT_EQ(LimitAlertCard::tintFor(LimitAlertKind::warning, false), QColor(255, 214, 10));
    // The same colour that a finished agent card has with this flag set.
    EXPECT_EQ(LimitAlertCard::tintFor(LimitAlertKind::reset, true), QColor(57, 255, 136));
}

// Draws ten alerts in each look and saves a picture of each. Apart from the saving it checks only
// that a title is present, so the pictures are there to be looked at.
TEST_F(AlertCardsTest, TourOfEveryCardInEveryLook) {
    qputenv("TZ", "UTC");
    tzset();
    make();
    // With the terminal running, the agent cards are drawn with their Open button.
    appRunning = true;
    const Date now = clock->now();
    // Holds the limit cards at the fixture's time, so a text such as the time left until a reset
    // is the same in every run. The lambda keeps its own copy of the date.
    LimitAlertCard::setNowForTesting([now] { return now; });
    const std::vector<std::pair<QString, NotchAlert>> alertsShown = {
        {"agent-done", {agent(AgentEventKind::done), 1}},
        {"agent-needs",
         {[&] {
              auto e = agent(AgentEventKind::needsYou);
              e.message = "Claude needs your permission to use Bash";
              return e;
          }(),
          2}},
        {"agent-error", {agent(AgentEventKind::error), 3}},
        {"sale", {QuorvelKit::SaleEvent{"stripe", 4900, "USD", 1, 4900, 31800, now}, 4}},
        {"sales-dodo", {QuorvelKit::SaleEvent{"dodo", 1900, "EUR", 3, 5700, 12300, now}, 5}},
        {"refund",
         {Quorvel::IssueAlert{
              SalesIssue("r", "dodo", SalesIssue::Kind::refund, 999, "EUR", now, "Bought twice"), now},
          6}},
        {"dispute",
         {Quorvel::IssueAlert{SalesIssue("d", "stripe", SalesIssue::Kind::dispute, 1999, "USD", now), now},
          7}},
        {"limit-warning",
         {LimitAlert{AIProvider::claude, AILimitWindow::Kind::fiveHour, LimitAlertKind::warning, 82,
                     now.adding(8040), now},
          8}},
        {"limit-reached",
         {LimitAlert{AIProvider::codex, AILimitWindow::Kind::week, LimitAlertKind::reached, 100,
                     now.adding(3900), now},
          9}},
        {"limit-reset",
         {LimitAlert{AIProvider::claude, AILimitWindow::Kind::fiveHour, LimitAlertKind::reset, 97, now, now},
          10}},
    };
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        // Stands before the card is made and lasts until its picture is saved, so building and
        // painting use the same look.
        LookGuard guard(look);
        for (const auto& [name, alert] : alertsShown) {
            auto view = card(alert);
            EXPECT_FALSE(view->titleText().isEmpty());
            save(*view, name + "-" + lookName(look));
        }
    }
    // The override is shared by all limit cards, so it has to be cleared or later tests would see
    // this fixed time.
    LimitAlertCard::setNowForTesting({});
}
