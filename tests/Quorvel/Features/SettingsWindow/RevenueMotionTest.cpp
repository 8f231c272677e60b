// The Revenue page's small motions on stepped frames: the key section's
// badge springs between "Not connected" and "Connected", the status line
// fades in and out sliding 6 points, Reduce Motion makes both instant, and
// the progress circles take the window's ink. A picture of the badge
// mid-spring in the light and the dark appearance goes to
// build/tour/revenue/.
#include "Quorvel/Design/Widgets/Spinner.h"
#include "Quorvel/Features/SettingsWindow/RevenueKeySection.h"
#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"
#include "Quorvel/Platform/Keyring.h"
#include "Quorvel/Tools/Revenue/SalesKeys.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "SettingsFixture.h"
#include "tests/support/FakeKeyring.h"
#include "tests/support/Tour.h"

#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <qcoro/qcorotask.h>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::SalesProvider;

namespace {

// Runs the key section on a real SalesModel whose keys live in an in-memory keyring and whose
// sales request answers at once with nothing. Tests change the stored keys through the keyring's
// items and step the motion with frames_.
class RevenueMotionTest : public SettingsMotionFixture {
protected:
    void SetUp() override {
        SettingsMotionFixture::SetUp();
        keyring = std::make_shared<QuorvelTest::FakeKeyring>();
        Keyring::install(keyring);
        SalesModel::Services s;
        // Looks in the fake keyring on every call, so a test may add or clear items after SetUp. A
        // missing entry reads as no key.
        s.readKey = [this](SalesProvider p) -> std::optional<QString> {
            auto it =
                keyring->items.find({"app.quorvel.sales", p == SalesProvider::stripe ? "stripe" : "dodo"});
            if (it == keyring->items.end()) return std::nullopt;
            return QString::fromUtf8(it->second.secret);
        };
        // The lambda captures nothing, which matters for a coroutine: its frame would not keep
        // captures alive once the lambda is gone.
        s.stripeSales = [](QString, QuorvelKit::Date,
                           CancelFlag) -> QCoro::Task<std::vector<QuorvelKit::SalesEntry>> {
            co_return std::vector<QuorvelKit::SalesEntry>{};
        };
        s.removeKey = [](SalesProvider p) { return SalesKeys::remove(p); };
        sales = std::make_unique<SalesModel>(*defaults, permissions, std::move(s));
    }
    // The model goes first because its readKey refers to this fixture and its keyring. A section
    // made by a test is a local there, so it is already destroyed and never outlives the model it
    // refers to.
    void TearDown() override {
        sales.reset();
        Keyring::install(nullptr);
        SettingsMotionFixture::TearDown();
    }
    std::unique_ptr<RevenueKeySection> section() {
        auto s = std::make_unique<RevenueKeySection>(SalesProvider::stripe, *sales, QStringList(), [] {});
        showOnScreen(*s, {700, 200});
        return s;
    }

    std::shared_ptr<QuorvelTest::FakeKeyring> keyring;
    std::unique_ptr<SalesModel> sales;
};

} // namespace

TEST_F(RevenueMotionTest, BadgeSpringsOnSaveAndRemoveButShowsTheFirstReadingAtOnce) {
    // Stored before the section is built, so its first reading already finds a key.
    keyring->items[{"app.quorvel.sales", "stripe"}] = {"k", "rk_live_old"};
    auto s = section();
    SettingsStatusBadge* badge = s->badge();
    EXPECT_EQ(badge->text(), "Connected");
    EXPECT_EQ(badge->progress(), 1) << "what the keyring holds shows without a spring";
    EXPECT_FALSE(AnimationDriver::shared().isTicking());

    press(s->removeButton()); // asks first
    press(s->removeButton());
    EXPECT_EQ(badge->text(), "Not connected");
    EXPECT_FALSE(badge->on());
    // The words and the on state switch at once; only the progress starts again from 0.
    EXPECT_EQ(badge->progress(), 0);
    // Response 0.36 s, damping 0.82: about two thirds of the way at 0.12 s,
    // and the width follows the words.
    const int wideBefore = badge->width();
    // A third of the 0.36 s response; the bounds are wide, asking only that the badge is clearly
    // between its two ends.
    frames_->run(0.12);
    EXPECT_GT(badge->progress(), 0.4);
    EXPECT_LT(badge->progress(), 0.95);
    frames_->run(1.5);
    EXPECT_NEAR(badge->progress(), 1, 0.002);
    EXPECT_EQ(badge->width(), badge->sizeHint().width());
    EXPECT_GT(badge->width(), wideBefore) << "\"Not connected\" is the wider badge";

    s->keyField()->setText("rk_live_new");
    press(s->saveButton());
    EXPECT_TRUE(badge->on());
    EXPECT_LT(badge->progress(), 0.05);
    frames_->run(2);
    EXPECT_NEAR(badge->progress(), 1, 0.002);
    EXPECT_FALSE(AnimationDriver::shared().isTicking()) << "settled: nothing ticks";

    // Reduce Motion: the badge changes at once.
    AnimationDriver::shared().setReduceMotion(true);
    press(s->removeButton()); // asks first
    press(s->removeButton());
    EXPECT_FALSE(badge->on());
    // No frame has run since the press, so 1 here means the spring was skipped.
    EXPECT_EQ(badge->progress(), 1);
}

// Follows one status line through a fade in, a fade out, an interrupted fade out and an instant
// one, with shown() going between 0 and 1 and the left margin carrying the slide.
TEST_F(RevenueMotionTest, StatusLineFadesInAndOutSlidingSixPoints) {
    RevenueStatusLine line;
    line.resize(300, 30);
    line.show();
    QSignalSpy gone(&line, &RevenueStatusLine::gone);
    line.set(QStringLiteral("Saved to keyring"), true);
    EXPECT_TRUE(line.isVisible());
    EXPECT_EQ(line.shown(), 0);
    // Half of the 0.2 s fade.
    frames_->run(0.1);
    EXPECT_GT(line.shown(), 0.5) << "ease-out: past half way at half time";
    EXPECT_LT(line.shown(), 1);
    // The margin shrinks towards 0 as the line comes in, so midway it lies strictly between 0 and
    // the full 6 points.
    EXPECT_GT(line.layout()->contentsMargins().left(), 0);
    EXPECT_LT(line.layout()->contentsMargins().left(), 6);
    frames_->run(0.2);
    EXPECT_EQ(line.shown(), 1);
    EXPECT_EQ(line.layout()->contentsMargins().left(), 0);

    // Cleared: the last words stay while they fade, then the line hides.
    line.set(std::nullopt, true);
    EXPECT_TRUE(line.leaving());
    // text() is already empty although the old words are still drawn, so leaving() is what tells a
    // fading line from a settled one.
    EXPECT_FALSE(line.text());
    frames_->run(0.1);
    EXPECT_TRUE(line.isVisible());
    EXPECT_GT(line.shown(), 0);
    EXPECT_LT(line.shown(), 0.5);
    EXPECT_EQ(gone.count(), 0);
    frames_->run(0.2);
    EXPECT_FALSE(line.isVisible());
    // The signal comes once the line has hidden, not when it is cleared; midway through the fade
    // the count was still 0.
    EXPECT_EQ(gone.count(), 1);
    EXPECT_FALSE(AnimationDriver::shared().isTicking());

    // A new outcome while the old one fades comes straight back in.
    line.set(QStringLiteral("Key removed"), true);
    frames_->run(0.05);
    // Cleared and set again with no frame between, so the fade out must be dropped, or it would
    // hide the new words when it ended.
    line.set(std::nullopt, true);
    line.set(QStringLiteral("Works. Today: no sales yet"), true);
    EXPECT_FALSE(line.leaving());
    frames_->run(0.3);
    EXPECT_TRUE(line.isVisible());
    EXPECT_EQ(line.shown(), 1);

    // Reduce Motion: it goes at once.
    AnimationDriver::shared().setReduceMotion(true);
    line.set(std::nullopt, true);
    EXPECT_FALSE(line.isVisible());
    // One from the completed fade and one from this instant hide; the interrupted fade added none.
    EXPECT_EQ(gone.count(), 2);
}

TEST_F(RevenueMotionTest, ProgressCirclesTakeTheWindowsInk) {
    auto s = section();
    for (bool dark : {false, true}) {
        SettingsAppearance::shared().setDark(dark);
        // QLineEdit reports a change only when the text differs, hence another letter for each
        // round.
        s->keyField()->setText(dark ? "a" : "b"); // any change syncs the section
        EXPECT_EQ(s->spinner()->color(), SettingsPalette::text(SettingsText::secondary, dark));
        // Guards against a palette that gives both appearances the same ink, which the comparison
        // above would let through.
        EXPECT_EQ(s->spinner()->color().lightness() > 128, dark) << "dark ink on the light window";
    }
    // The appearance is shared by the whole process, so later tests would otherwise start dark.
    SettingsAppearance::shared().setDark(false);
}

TEST_F(RevenueMotionTest, TourOfTheBadgeMidSpring) {
    for (bool dark : {false, true}) {
        SettingsAppearance::shared().setDark(dark);
        // The light round saved a key; without clearing it the dark round would open already
        // connected and have no spring to picture.
        keyring->items.clear();
        auto s = section();
        s->setPalette(SettingsPalette::widgetPalette(dark));
        s->setAutoFillBackground(true);
        s->keyField()->setText("rk_live_tour");
        press(s->saveButton());
        QuorvelTest::UserInput::leaveWindow(s.get()); // the picture shows the section at rest
        QCoreApplication::processEvents();            // lays the status line out
        // Short of the 0.36 s response, so the badge is caught on its way.
        frames_->run(0.08);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QColor window = SettingsPalette::widgetPalette(dark).color(QPalette::Window);
        EXPECT_TRUE(Testing::savePicture(Testing::renderWidget(*s, window), QStringLiteral("revenue"),
                                         QStringLiteral("badge-mid-spring-") + look));
        // Brings the total to 0.58 s, enough for the second picture to show the connected badge.
        frames_->run(0.5);
        QCoreApplication::processEvents();
        EXPECT_TRUE(Testing::savePicture(Testing::renderWidget(*s, window), QStringLiteral("revenue"),
                                         QStringLiteral("badge-connected-") + look));
        // The newline and tab around the word make the match cover a whole entry, not part of a
        // longer text.
        EXPECT_TRUE(Testing::shownTexts(*s).contains(QStringLiteral("\nConnected\t"))) << look.toStdString();
    }
    SettingsAppearance::shared().setDark(false);
}
