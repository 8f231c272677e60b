#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Tools/Shortcuts/ShortcutTile.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsTool.h"
#include "tests/Quorvel/Tools/Shortcuts/ShortcutsFixture.h"
#include "tests/support/Tour.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QApplication>

#include <gtest/gtest.h>

using namespace Quorvel;
using Quorvel::Testing::LookGuard;
using Quorvel::Testing::lookName;

namespace {

const std::vector<std::string> kTen{"Morning Routine",   "Focus Mode",         "Resize Images",
                                    "Clipboard to Note", "Dark Mode Toggle",   "Start Meeting",
                                    "Battery Stats",     "Translate Selection", "Screenshot to Desktop",
                                    "Play Focus Playlist"};

void save(QWidget& tool, const QString& name) {
    QApplication::processEvents(); // pending layouts
    bool saved = false;
    Testing::saveWidgetPicture(tool, QStringLiteral("shortcuts"), name, &saved);
    EXPECT_TRUE(saved) << name.toStdString();
}

} // namespace

class ShortcutsToolTest : public ShortcutsFixture {
protected:
    void fill(const std::vector<std::string>& names) {
        for (const auto& n : names) script(n, n == "Dark Mode Toggle" ? "exit 1" : "exit 0");
    }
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
        for (auto* t : tool.tiles()) out.push_back(t->name());
        return out;
    }
};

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
    const QRect a = tool->tiles()[0]->geometry(), b = tool->tiles()[1]->geometry(), d = tool->tiles()[3]->geometry();
    EXPECT_EQ(a.height(), 58);
    EXPECT_NEAR(b.left() - a.right() - 1, 8, 1);
    EXPECT_EQ(d.top() - a.top(), 58 + 8);
    tool->resize(300, 320);
    settle();
    EXPECT_EQ(tool->columns(), 2);
    tool->resize(900, 320);
    EXPECT_EQ(tool->columns(), 4);

    tool->setQuery(QStringLiteral("   "));
    EXPECT_EQ(tool->tiles().size(), 10U);
    tool->setQuery(QStringLiteral("photo"));
    EXPECT_EQ(tool->body(), ShortcutsTool::Body::noMatch);
    tool->setQuery(QStringLiteral("focus"));
    EXPECT_EQ(tileNames(*tool), (std::vector<QString>{"Focus Mode", "Play Focus Playlist"}));
    EXPECT_EQ(tool->countText(), QStringLiteral("10 shortcuts")); // counts every name
    tool->setQuery(QStringLiteral("zebra "));
    EXPECT_EQ(tool->body(), ShortcutsTool::Body::noMatch);
    ASSERT_TRUE(tool->emptyState());
    tool->setQuery(QString());

    ShortcutTile* meeting = tool->tile(QStringLiteral("Start Meeting"));
    const QPoint from = meeting->pos();
    m.togglePin("Start Meeting");
    // The tile glides to the top with the appear spring.
    frames_->run(0.05);
    EXPECT_NE(meeting->pos(), from);
    EXPECT_GT(meeting->y(), 20);
    frames_->run(1.5);
    EXPECT_EQ(meeting->pos().y(), tool->pinnedHeader()->geometry().bottom() + 1 + 8);
    m.togglePin("Battery Stats");
    frames_->run(1.5);
    ASSERT_TRUE(tool->pinnedHeader());
    EXPECT_EQ(tool->pinnedHeader()->countText(), QStringLiteral("2"));
    EXPECT_EQ(tool->othersHeader()->countText(), QStringLiteral("8"));
    EXPECT_EQ(tool->tiles()[0]->name(), QStringLiteral("Start Meeting"));
    EXPECT_EQ(tool->tiles()[1]->name(), QStringLiteral("Battery Stats"));
    EXPECT_TRUE(tool->tiles()[0]->isPinned());
    EXPECT_EQ(tool->tiles()[0]->statusText(), QStringLiteral("Pinned"));
    EXPECT_EQ(tool->tiles()[0]->accessory(), QStringLiteral("pin"));
    EXPECT_GT(tool->othersHeader()->y(), tool->tiles()[1]->geometry().bottom());

    // The pin button of a tile unpins it; the last unpin removes both headers.
    tool->tiles()[0]->pinButton()->click();
    EXPECT_EQ(m.pins(), (std::vector<std::string>{"Battery Stats"}));
    m.togglePin("Battery Stats");
    EXPECT_FALSE(tool->pinnedHeader());
    EXPECT_FALSE(tool->othersHeader());
}

TEST_F(ShortcutsToolTest, RunSweepOutcomeAndClearing) {
    fill(kTen);
    auto& m = makeModel();
    auto tool = makeTool();
    holdWork = true;
    ShortcutTile* tile = tool->tile(QStringLiteral("Dark Mode Toggle"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->statusText(), QStringLiteral("Click to run"));
    EXPECT_EQ(tile->symbolName(), "circle.lefthalf.filled");

    tile->click();
    EXPECT_TRUE(tile->isRunning());
    EXPECT_EQ(tile->statusText(), QStringLiteral("Running…"));
    EXPECT_EQ(tile->accessory(), QStringLiteral("spinner"));
    EXPECT_TRUE(tile->sweep()->isVisible());
    const double before = tile->sweep()->phase();
    frames_->run(0.4);
    EXPECT_NE(tile->sweep()->phase(), before);
    EXPECT_GE(tile->sweep()->phase(), -0.6);
    EXPECT_LE(tile->sweep()->phase(), 1.05);
    tile->click(); // a running tile ignores clicks
    EXPECT_EQ(held.size(), 1U);

    releaseWork();
    EXPECT_FALSE(tile->isRunning());
    EXPECT_FALSE(tile->sweep()->isVisible());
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
    other->click();
    EXPECT_DOUBLE_EQ(other->sweep()->phase(), 0.2);
    releaseWork();
}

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
        auto& m = makeModel();
        holdWork = true;
        auto loading = makeTool(560, 300);
        save(*loading, QStringLiteral("loading-") + lookName(look));
        releaseWork();
        m.togglePin("Focus Mode");
        m.togglePin("Morning Routine");
        auto tool = makeTool(560, 300);
        releaseWork();
        tool->tile(QStringLiteral("Dark Mode Toggle"))->click();
        releaseWork();
        tool->tile(QStringLiteral("Resize Images"))->click();
        releaseWork();
        tool->tile(QStringLiteral("Battery Stats"))->click();
        frames_->run(0.5);
        save(*tool, QStringLiteral("grid-") + lookName(look));
        tool->setQuery(QStringLiteral("nothing like it"));
        frames_->run(1.0);
        save(*tool, QStringLiteral("no-match-") + lookName(look));
        releaseWork();
        for (const auto& pin : std::vector<std::string>(m.pins())) m.togglePin(pin);
    }
}
