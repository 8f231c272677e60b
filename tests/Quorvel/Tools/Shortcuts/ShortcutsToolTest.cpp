/*
 * Drives the Shortcuts tool's widgets over a real model and checks what a user would see: loading,
 * empty, failed and no-match bodies, the grid with its pins, and a tile through a run. Scripts go
 * into the folder first, then makeModel() builds the store and makeTool() shows a tool that asks
 * for the listing itself. With holdWork set, jobs queue in held until releaseWork(), which lets a
 * test look at a state in between. Fades and glides move with frames_, while the clearing of an
 * outcome waits for clock. Two tests also save pictures in each look.
 */
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Design/Widgets/Spinner.h"
#include "Quorvel/Tools/Shortcuts/ShortcutTile.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsTool.h"
#include "tests/Quorvel/Tools/Shortcuts/ShortcutsFixture.h"
#include "tests/support/Tour.h"
#include "tests/support/UserInput.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QApplication>

#include <gtest/gtest.h>

using namespace Quorvel;
using Quorvel::Testing::LookGuard;
using Quorvel::Testing::lookName;

namespace {

// Not in alphabetical order, so the grid's own order shows. Two names contain "Focus" for the
// search, and "Dark Mode Toggle" is the one that fill() makes fail.
const std::vector<std::string> kTen{"Morning Routine",    "Focus Mode",          "Resize Images",
                                    "Clipboard to Note",  "Dark Mode Toggle",    "Start Meeting",
                                    "Battery Stats",      "Translate Selection", "Screenshot to Desktop",
                                    "Play Focus Playlist"};

void save(QWidget& tool, const QString& name) {
    QApplication::processEvents(); // pending layouts
    Testing::expectSavedPicture(tool, QStringLiteral("shortcuts"), name);
}

} // namespace

class ShortcutsToolTest : public ShortcutsFixture {
protected:
    // Call it before makeTool(), or refresh the model afterwards: the names come from a listing of
    // the folder, so scripts written later do not show by themselves.
    void fill(const std::vector<std::string>& names) {
        for (const auto& n : names)
            script(n, n == "Dark Mode Toggle" ? "exit 1" : "exit 0");
    }
    // Needs makeModel() first, since it dereferences model, and the tool keeps using that model:
    // destroy the tool before another makeModel() replaces it. Unless holdWork is set, settle()
    // delivers the listing here, and the two seconds of frames let the entrance motions finish, so
    // tests start from a grid at rest.
    std::unique_ptr<ShortcutsTool> makeTool(int width = 530, int height = 320) {
        auto tool = std::make_unique<ShortcutsTool>(*model, Theme::accent(ToolID::shortcuts));
        tool->resize(width, height);
        tool->show();
        settle();
        frames_->run(2.0);
        return tool;
    }
    std::vector<QString> tileNames(const ShortcutsTool& tool) {
        std::vector<QString> out;
        for (auto* t : tool.tiles())
            out.push_back(t->name());
        return out;
    }
};

// Walks one tool from loading to empty to grid, then a second one to failed. holdWork stays set
// throughout, so each listing waits for its releaseWork().
TEST_F(ShortcutsToolTest, StatesBeforeTheGrid) {
    auto& m = makeModel();
    holdWork = true;
    auto tool = makeTool();
    EXPECT_EQ(tool->body(), ShortcutsTool::Body::loading);
    EXPECT_TRUE(tool->loadingView()->isVisible());
    releaseWork();
    EXPECT_EQ(tool->body(), ShortcutsTool::Body::empty);
    ASSERT_TRUE(tool->emptyState());
    EXPECT_EQ(tool->countText(), QString());

    script("Solo", "exit 0");
    m.refresh();
    releaseWork();
    EXPECT_EQ(tool->body(), ShortcutsTool::Body::grid);
    EXPECT_EQ(tool->countText(), QStringLiteral("1 shortcuts"));

    ::chmod(folder.c_str(), 0777);
    // The tool goes first because makeModel() destroys the model it refers to. A new model is
    // needed too: one that already has a list keeps it when a reload fails, and the failed body
    // would not appear.
    tool.reset();
    auto& broken = makeModel();
    auto failed = makeTool();
    releaseWork();
    EXPECT_EQ(failed->body(), ShortcutsTool::Body::failed);
    ::chmod(folder.c_str(), 0700);
    (void)broken;
}

TEST_F(ShortcutsToolTest, GridColumnsSearchAndPins) {
    fill(kTen);
    auto& m = makeModel();
    auto tool = makeTool(530);
    ASSERT_EQ(tool->body(), ShortcutsTool::Body::grid);
    EXPECT_EQ(tool->tiles().size(), 10U);
    EXPECT_EQ(tool->columns(), 3);
    EXPECT_EQ(tool->countText(), QStringLiteral("10 shortcuts"));
    EXPECT_FALSE(tool->pinnedHeader());
    // Three columns of equal width, 8 apart.
    const QRect a = tool->tiles()[0]->geometry(), b = tool->tiles()[1]->geometry(),
                d = tool->tiles()[3]->geometry();
    EXPECT_EQ(a.height(), 58);
    // QRect::right() is the last pixel inside, hence the extra 1: with a.right() at 171 and
    // b.left() at 180 the gap is 180 - 171 - 1 = 8. The tolerance leaves room for widths that do
    // not divide evenly.
    EXPECT_NEAR(b.left() - a.right() - 1, 8, 1);
    // With three columns, tile 3 opens the second row, directly below tile 0: one tile height and
    // one gap, 66 in all.
    EXPECT_EQ(d.top() - a.top(), 58 + 8);
    tool->resize(300, 320);
    settle();
    EXPECT_EQ(tool->columns(), 2);
    tool->resize(900, 320);
    // Read straight after the resize, with no turn of the event loop in between. The tool stays
    // this wide, with four columns, for the rest of the test.
    EXPECT_EQ(tool->columns(), 4);

    // A query of blanks filters nothing.
    tool->setQuery(QStringLiteral("   "));
    EXPECT_EQ(tool->tiles().size(), 10U);
    tool->setQuery(QStringLiteral("photo"));
    EXPECT_EQ(tool->body(), ShortcutsTool::Body::noMatch);
    tool->setQuery(QStringLiteral("focus"));
    // Matching ignores case and finds the word inside a name as well as at its start.
    EXPECT_EQ(tileNames(*tool), (std::vector<QString>{"Focus Mode", "Play Focus Playlist"}));
    EXPECT_EQ(tool->countText(), QStringLiteral("10 shortcuts")); // counts every name
    tool->setQuery(QStringLiteral("zebra "));
    EXPECT_EQ(tool->body(), ShortcutsTool::Body::noMatch);
    ASSERT_TRUE(tool->emptyState());
    // Brings all ten tiles back; the lookup below needs the one for "Start Meeting".
    tool->setQuery(QString());

    // Ninth by name, so with four columns it starts in the third row, 2 × 66 = 132 below the
    // first. The pointer is kept across the pinning, which holds the tool to moving this tile and
    // not building a new one.
    ShortcutTile* meeting = tool->tile(QStringLiteral("Start Meeting"));
    const QPoint from = meeting->pos();
    m.togglePin("Start Meeting");
    // The tile glides to the top with the appear spring.
    frames_->run(0.05);
    EXPECT_NE(meeting->pos(), from);
    EXPECT_GT(meeting->y(), 20);
    frames_->run(1.5);
    // bottom() is the header's last pixel row, so 1 steps just below it and 8 is the gap.
    EXPECT_EQ(meeting->pos().y(), tool->pinnedHeader()->geometry().bottom() + 1 + 8);
    m.togglePin("Battery Stats");
    frames_->run(1.5);
    ASSERT_TRUE(tool->pinnedHeader());
    EXPECT_EQ(tool->pinnedHeader()->countText(), QStringLiteral("2"));
    EXPECT_EQ(tool->othersHeader()->countText(), QStringLiteral("8"));
    // Pinned tiles stand in the order they were pinned, not by name: "Battery Stats" came second
    // and stays second.
    EXPECT_EQ(tool->tiles()[0]->name(), QStringLiteral("Start Meeting"));
    EXPECT_EQ(tool->tiles()[1]->name(), QStringLiteral("Battery Stats"));
    EXPECT_TRUE(tool->tiles()[0]->isPinned());
    EXPECT_EQ(tool->tiles()[0]->statusText(), QStringLiteral("Pinned"));
    EXPECT_EQ(tool->tiles()[0]->accessory(), QStringLiteral("pin"));
    EXPECT_GT(tool->othersHeader()->y(), tool->tiles()[1]->geometry().bottom());

    // The pin button of a tile unpins it; the last unpin removes both headers.
    QuorvelTest::UserInput::click(tool->tiles()[0]->pinButton());
    EXPECT_EQ(m.pins(), (std::vector<std::string>{"Battery Stats"}));
    m.togglePin("Battery Stats");
    EXPECT_FALSE(tool->pinnedHeader());
    EXPECT_FALSE(tool->othersHeader());
}

TEST_F(ShortcutsToolTest, RunSweepOutcomeAndClearing) {
    fill(kTen);
    auto& m = makeModel();
    auto tool = makeTool();
    // Set after makeTool(), so the listing has already filled the grid and just the runs are held
    // back.
    holdWork = true;
    ShortcutTile* tile = tool->tile(QStringLiteral("Dark Mode Toggle"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->statusText(), QStringLiteral("Click to run"));
    EXPECT_EQ(tile->symbolName(), "circle.lefthalf.filled");

    QuorvelTest::UserInput::click(tile);
    EXPECT_TRUE(tile->isRunning());
    EXPECT_EQ(tile->statusText(), QStringLiteral("Running…"));
    EXPECT_EQ(tile->accessory(), QStringLiteral("spinner"));
    EXPECT_TRUE(tile->sweep()->isVisible());
    const double before = tile->sweep()->phase();
    frames_->run(0.4);
    EXPECT_NE(tile->sweep()->phase(), before);
    // The phase is a fraction of the tile's width: the light starts beyond the left edge at -0.6
    // and leaves past the right edge at 1.05. On a tile 100 wide that is from -60 to 105.
    EXPECT_GE(tile->sweep()->phase(), -0.6);
    EXPECT_LE(tile->sweep()->phase(), 1.05);
    QuorvelTest::UserInput::click(tile); // a running tile ignores clicks
    EXPECT_EQ(held.size(), 1U);
    // The pointer moves off (on the tile its pin would stand in the corner).
    QuorvelTest::UserInput::leaveWindow(tile);

    releaseWork();
    EXPECT_FALSE(tile->isRunning());
    // The sweep counts as stopped as soon as the result arrives, though it is still fading; it is
    // hidden once the frames below have run.
    EXPECT_FALSE(tile->sweep()->isRunning());
    frames_->run(1);
    EXPECT_FALSE(tile->sweep()->isVisible()) << "faded out";
    EXPECT_EQ(tile->statusText(), QStringLiteral("Failed"));
    EXPECT_EQ(tile->statusColor(), Palette::down());
    EXPECT_EQ(tile->borderColor(), Theme::withOpacity(Palette::down(), 0.8));
    EXPECT_EQ(tile->accessory(), QStringLiteral("mark"));
    clock->advance(1.8);
    EXPECT_EQ(tile->statusText(), QStringLiteral("Click to run"));
    EXPECT_EQ(tile->accessory(), QString());
    (void)m;

    // Reduced motion: the light stands still at a fifth of the width.
    driver().setReduceMotion(true);
    ShortcutTile* other = tool->tile(QStringLiteral("Focus Mode"));
    QuorvelTest::UserInput::click(other);
    EXPECT_DOUBLE_EQ(other->sweep()->phase(), 0.2);
    releaseWork();
}

// colorFor() takes just the name, so the look reaches it through the shared theme. The name
// settles the hue, which playful and neon share, and the look settles the saturation; minimal uses
// the plain text colour instead.
TEST_F(ShortcutsToolTest, TileColoursFollowTheLook) {
    {
        LookGuard guard(ThemeStyle::minimal);
        EXPECT_EQ(ShortcutTile::colorFor(QStringLiteral("Backup")), Palette::text());
    }
    LookGuard guard(ThemeStyle::playful);
    const QColor playful = ShortcutTile::colorFor(QStringLiteral("Backup"));
    EXPECT_EQ(playful, ShortcutTile::colorFor(QStringLiteral("Backup")));
    Theme::setCurrent(ThemeStyle::neon);
    const QColor neon = ShortcutTile::colorFor(QStringLiteral("Backup"));
    EXPECT_EQ(neon.hsvHue(), playful.hsvHue());
    EXPECT_NEAR(neon.hsvSaturationF(), 0.72, 0.01);
    EXPECT_NEAR(playful.hsvSaturationF(), 0.6, 0.01);
}

TEST_F(ShortcutsToolTest, TourEveryLook) {
    fill(kTen);
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        // A new model for each look has no list yet, so the first tool can be pictured while it
        // loads.
        auto& m = makeModel();
        holdWork = true;
        auto loading = makeTool(560, 300);
        save(*loading, QStringLiteral("loading-") + lookName(look));
        EXPECT_TRUE(Testing::shownTexts(*loading).contains(QStringLiteral("Loading shortcuts")))
            << Testing::shownTexts(*loading).toStdString();
        releaseWork();
        m.togglePin("Focus Mode");
        m.togglePin("Morning Routine");
        auto tool = makeTool(560, 300);
        releaseWork();
        // Sets up three states for one picture: this run fails, the next succeeds, and the third
        // is not released, so it is still running when the grid is saved. The clock is not
        // advanced, so both outcomes are still showing.
        QuorvelTest::UserInput::click(tool->tile(QStringLiteral("Dark Mode Toggle")));
        releaseWork();
        QuorvelTest::UserInput::click(tool->tile(QStringLiteral("Resize Images")));
        releaseWork();
        QuorvelTest::UserInput::click(tool->tile(QStringLiteral("Battery Stats")));
        frames_->run(0.5);
        save(*tool, QStringLiteral("grid-") + lookName(look));
        EXPECT_TRUE(Testing::shownTexts(*tool).contains(QStringLiteral("Morning Routine\tPinned")))
            << Testing::shownTexts(*tool).toStdString();
        tool->setQuery(QStringLiteral("nothing like it"));
        frames_->run(1.0);
        save(*tool, QStringLiteral("no-match-") + lookName(look));
        EXPECT_TRUE(Testing::shownTexts(*tool).contains(QStringLiteral("No match")))
            << Testing::shownTexts(*tool).toStdString();
        // Finishes the run left open above. held belongs to the fixture, so a job left in it would
        // run during the next look, after its model had been replaced.
        releaseWork();
        // Pins persist in defaults, which the next look's model reads; left in place, the
        // togglePin() calls above would unpin them there. The loop goes over a copy because each
        // togglePin() changes the list.
        for (const auto& pin : std::vector<std::string>(m.pins()))
            m.togglePin(pin);
    }
}

// A run as it moves: the status line cross-fades, the spinner and the
// light fade in, the mark grows from 0.3 with a bounce and takes the
// border with it, and everything fades back out; nothing ticks after.
TEST_F(ShortcutsToolTest, TileMotionsFollowTheRunOnItsSpring) {
    fill(kTen);
    makeModel();
    auto tool = makeTool();
    holdWork = true;
    ShortcutTile* tile = tool->tile(QStringLiteral("Dark Mode Toggle"));
    ASSERT_TRUE(tile);
    // At rest a status change reads 1, a finished cross-fade, while the mark and the spinner read
    // 0, not there.
    EXPECT_DOUBLE_EQ(tile->statusChange(), 1);
    EXPECT_DOUBLE_EQ(tile->markPresence(), 0);
    EXPECT_DOUBLE_EQ(tile->spinnerPresence(), 0);
    EXPECT_FALSE(driver().isTicking());

    QuorvelTest::UserInput::click(tile);
    QuorvelTest::UserInput::leaveWindow(tile); // off the tile, its pin does not show
    EXPECT_DOUBLE_EQ(tile->statusChange(), 0) << "Click to run → Running… starts its cross-fade";
    EXPECT_TRUE(tile->spinner()->isVisible());
    frames_->run(0.08);
    // No frame had run before these 0.08 s, so values strictly between the ends show that all four
    // are on their way and none has jumped.
    for (double v :
         {tile->statusChange(), tile->spinnerPresence(), tile->sweep()->presence(), tile->tintAmount()}) {
        EXPECT_GT(v, 0.05);
        EXPECT_LT(v, 0.95);
    }
    frames_->run(1);
    EXPECT_DOUBLE_EQ(tile->spinnerPresence(), 1);
    EXPECT_DOUBLE_EQ(tile->sweep()->presence(), 1);

    releaseWork(); // the script fails
    EXPECT_DOUBLE_EQ(tile->markPresence(), 0);
    EXPECT_NEAR(tile->markScale(), 0.3, 1e-9);
    double biggest = 0;
    // Stepped frame by frame, about 0.67 s in all, because the overshoot lies between the ends: a
    // single long run would show just the final scale of 1.
    for (int frame = 0; frame < 40; ++frame) {
        frames_->run(1.0 / 60);
        biggest = std::max(biggest, tile->markScale());
    }
    EXPECT_GT(biggest, 1.05) << "the mark bounces past its size";
    // The light may still be fading here, but it must not be hidden before its presence has
    // reached 0.
    EXPECT_TRUE(tile->sweep()->isVisible() || tile->sweep()->presence() == 0);
    frames_->run(1);
    EXPECT_DOUBLE_EQ(tile->markPresence(), 1);
    EXPECT_DOUBLE_EQ(tile->markScale(), 1);
    EXPECT_DOUBLE_EQ(tile->spinnerPresence(), 0);
    EXPECT_FALSE(tile->spinner()->isVisible());
    EXPECT_FALSE(tile->sweep()->isVisible());
    EXPECT_FALSE(driver().isTicking()) << "the light and the spinner stopped with their fades";

    // The drawn border carries the failure red while the mark shows.
    QImage shown(tile->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and rendering with DrawChildren alone leaves out the
    // window background, so black is what shows through translucent parts.
    shown.fill(Qt::black);
    tile->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    // The middle of the bottom row lies on the border, away from the corners. The check below asks
    // for a clear lead of red and not an exact colour, since the border is blended with what lies
    // under it.
    const QColor edge = shown.pixelColor(tile->width() / 2, tile->height() - 1);
    EXPECT_GT(edge.red(), edge.green() + 60);

    // The outcome clears after 1.8 s: the mark shrinks and fades away.
    clock->advance(1.8);
    // The accessory empties at once, while the mark it named still needs frames to fade.
    EXPECT_EQ(tile->accessory(), QString());
    frames_->run(0.05);
    EXPECT_GT(tile->markPresence(), 0);
    EXPECT_LT(tile->markPresence(), 1);
    EXPECT_LT(tile->markScale(), 1);
    frames_->run(1);
    EXPECT_DOUBLE_EQ(tile->markPresence(), 0);
    EXPECT_FALSE(driver().isTicking());

    // Reduce Motion: every state is simply there.
    driver().setReduceMotion(true);
    ShortcutTile* other = tool->tile(QStringLiteral("Focus Mode"));
    QuorvelTest::UserInput::click(other);
    // No frame runs between the click and these checks, nor after releaseWork() below, so the
    // values are those set at the moment of the change.
    EXPECT_DOUBLE_EQ(other->statusChange(), 1);
    EXPECT_DOUBLE_EQ(other->spinnerPresence(), 1);
    EXPECT_DOUBLE_EQ(other->sweep()->presence(), 1);
    releaseWork();
    EXPECT_DOUBLE_EQ(other->markPresence(), 1);
    EXPECT_DOUBLE_EQ(other->markScale(), 1);
    EXPECT_FALSE(other->sweep()->isVisible());
}

// Mid-motion frames, written to build/tour/motion2/: a run starting (the
// status cross-fading, spinner and light fading in) and the marks of a
// failed and a finished run bouncing in.
TEST_F(ShortcutsToolTest, MotionFramesInEveryLook) {
    fill(kTen);
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        makeModel();
        auto tool = makeTool(560, 200);
        holdWork = true;
        ShortcutTile* failing = tool->tile(QStringLiteral("Dark Mode Toggle"));
        ShortcutTile* passing = tool->tile(QStringLiteral("Resize Images"));
        ASSERT_TRUE(failing && passing);
        QuorvelTest::UserInput::click(failing);
        QuorvelTest::UserInput::click(passing);
        frames_->run(0.08);
        QApplication::processEvents();
        bool saved = false;
        Testing::saveWidgetPicture(*tool, QStringLiteral("motion2"),
                                   QStringLiteral("shortcuts-run-starting-") + lookName(look), &saved);
        EXPECT_TRUE(saved);
        // Lets the fade-ins end, so that the second picture shows the marks arriving and not the
        // start of the run.
        frames_->run(1);
        releaseWork();
        frames_->run(0.12);
        QApplication::processEvents();
        Testing::saveWidgetPicture(*tool, QStringLiteral("motion2"),
                                   QStringLiteral("shortcuts-marks-bouncing-") + lookName(look), &saved);
        EXPECT_TRUE(saved);
        frames_->run(1);
        // Clears both outcomes, and the frames after it take the marks away, so this look ends at
        // rest.
        clock->advance(1.8);
        frames_->run(1);
        // The next look's makeTool() needs its listing delivered at once; held back, there would
        // be no tiles to find.
        holdWork = false;
    }
}
