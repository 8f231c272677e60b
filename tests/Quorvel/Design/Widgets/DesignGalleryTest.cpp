// Renders every design-system component under every look offscreen and
// writes one picture per look to build/tour/design/ for people to look at.
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/DeltaText.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Design/Widgets/Gauges.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Design/Widgets/StateHero.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "tests/support/MotionFixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

// Black backdrop that the gallery's widgets are laid on. It fills its whole rectangle, so an area
// no widget draws on has a gray value of 0, which the brightness count in the test relies on.
class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
    }
};

// Hands w to parent, which then owns and deletes it, and returns w so that a caller can go on with
// it. Width and height fall back to the size hint separately, and 0 counts as not given: a bar
// placed with width 240 and no height is 240 wide and as high as its hint. Place widgets before
// the parent is shown, since a child added to a visible parent stays hidden until its own show().
template <class W> W* place(QWidget* parent, W* w, int x, int y, int width = -1, int height = -1) {
    w->setParent(parent);
    const QSize s = w->sizeHint();
    w->setGeometry(x, y, width > 0 ? width : s.width(), height > 0 ? height : s.height());
    return w;
}

// Builds a new panel with fixed coordinates and no layout, so a widget that grows can run into its
// neighbour. The caller owns the panel and, through it, each widget placed on it. Colours are
// looked up from Theme during the build, so the look must be set before this is called.
std::unique_ptr<QWidget> buildGallery() {
    auto panel = std::make_unique<Panel>();
    panel->resize(960, 1020);
    QWidget* root = panel.get();
    const QColor sales = Theme::accent(ToolID::sales);
    const QColor timers = Theme::tint(ToolID::timers);

    // Row 1: cards and figures.
    auto* big = new BigNumber("$12,480", ToolID::sales, 30);
    auto* card = new WidgetCard(
        ToolID::sales, std::nullopt, QString("Today"), [] {}, big);
    place(root, card, 16, 16, 220, 110);
    place(root,
          new WidgetCard(ToolID::timers, QString("Focus"), std::nullopt, {},
                         new BigNumber("24:59", ToolID::timers, 26)),
          252, 16, 200, 110);
    // Three changes cover the signs: a rise with a caption, a fall, and exactly zero.
    place(root, new DeltaText(12.6, "%", QString("vs yesterday")), 470, 24);
    place(root, new DeltaText(-0.4, "%"), 470, 46);
    place(root, new DeltaText(0, "%"), 470, 68);
    auto* bg = new CardBackground(Theme::accent(ToolID::ask), false);
    place(root, bg, 620, 16, 150, 50);
    auto* bgHover = new CardBackground(std::nullopt, true);
    place(root, bgHover, 790, 16, 150, 50);
    // Thirteen digits in a box of 150 by 40, to show how a figure too long for its place comes
    // out.
    place(root, new BigNumber("1234567890123", std::nullopt, 28), 620, 76, 150, 40);

    // Row 2: gauges and charts.
    place(root, new RingGauge(0.72, QString("cpu"), std::nullopt, Theme::accent(ToolID::system), 6), 16, 150,
          80, 96);
    // The gauges take a share of 1, so this row tries the ends: empty at 0 here, and 1.4, beyond
    // full, in the next one.
    place(root, new RingGauge(0, std::nullopt, std::nullopt, Theme::accent(ToolID::aiUsage), 6), 110, 150, 80,
          80);
    place(root, new RingGauge(1.4, std::nullopt, QString("5h"), Theme::accent(ToolID::weather), 8), 204, 150,
          80, 80);
    place(root, new Sparkline({3, 5, 4, 8, 6, 9, 12, 10, 14}, sales, true, 2), 300, 150, 180, 60);
    // Equal values give a series with no range between its lowest and highest point.
    place(root, new Sparkline({5, 5, 5, 5}, timers, true, 2), 300, 220, 180, 30);
    place(root, new BarStrip({2, 4, 3, 6, 5, 7, 9}, Theme::accent(ToolID::stocks), true), 500, 150, 180, 60);
    // With only zeros the highest value is 0, so there is no peak to scale the bars by.
    place(root, new BarStrip({0, 0, 0}, Theme::accent(ToolID::stocks), false), 500, 220, 180, 30);
    place(root, new ProgressBar(0.64, Theme::accent(ToolID::shelf), 6), 700, 160, 240);
    place(root, new ProgressBar(0, Theme::accent(ToolID::shelf), 6), 700, 180, 240);
    // A share of 1.5 shows the bar when its value is past the end.
    place(root, new ProgressBar(1.5, Theme::accent(ToolID::reminders), 10), 700, 200, 240);

    // Row 3: buttons, chips and fields.
    place(root, new AccentButton("Connect", Symbol("link"), sales, [] {}), 16, 270);
    place(root, new AccentButton("Open Settings", std::nullopt, timers, [] {}), 130, 270);
    place(root, new IconButton("arrow.clockwise", 10, Qt::white, QString("Refresh"), [] {}), 260, 270);
    place(root, new IconButton("xmark", 12, Qt::white, std::nullopt, [] {}), 290, 268);
    place(root, new ChipButton("Clear all?", Symbol("trash"), true, Palette::down(), [] {}), 330, 270);
    place(root, new ChipButton("Today", std::nullopt, false, sales, [] {}), 440, 270);
    auto* disabled = new ChipButton("Disabled", Symbol("pin.fill"), false, sales, [] {});
    place(root, disabled, 510, 270);
    disabled->setEnabled(false);
    place(root,
          new ChipPicker({{"day", "Day"}, {"week", "Week"}, {"month", "Month"}}, "week", sales,
                         [](const QString&) {}),
          620, 270);
    place(root, new GlassField("Add a symbol", "AAPL", {}, {}), 16, 310, 220);
    place(root, new SearchField("Search clipboard", "", sales, "magnifyingglass", {}), 252, 310, 220);
    place(root, new SearchField("Search emoji", "smile", Theme::accent(ToolID::emoji), "magnifyingglass", {}),
          488, 310, 220);
    place(root, new SectionLabel("Pinned", 3, sales), 724, 312);
    place(root, new SectionLabel("Recent", std::nullopt, sales), 724, 330);
    place(root, new IconTile("doc.on.clipboard.fill", Theme::tint(ToolID::clipboard), 32, false), 820, 306);
    place(root, new IconTile("link", Theme::tint(ToolID::clipboard), 32, true), 860, 306);

    // Row 4: brand marks and steppers.
    int x = 16;
    // Each brand takes a column 104 wide, with its tile at x and its glyph at x + 50: the first
    // pair stands at 16 and 66, the second at 120 and 170. The widgets after the loop are placed
    // from the final x, so a new brand moves them 104 to the right, and what passes the panel's
    // width of 960 is cut off in the picture.
    for (Brand b : kAllBrands) {
        place(root, new BrandLogo(b, 40, BrandLogo::Style::tile), x, 360);
        place(root, new BrandLogo(b, 40, BrandLogo::Style::glyph, true), x + 50, 360);
        x += 104;
    }
    place(root, new GoogleGLogo(40), x, 360);
    place(root,
          new StepChip(
              Symbol("timer"), "25m", timers, true, true, "Duration", [] {}, [] {}),
          x + 60, 366);
    place(root,
          new StepChip(
              std::nullopt, "1.0×", timers, false, true, "Speed", [] {}, [] {}),
          x + 200, 366);

    // Row 5: empty state and state heroes.
    place(root,
          new EmptyState("doc.on.clipboard", "Nothing copied yet",
                         QString("Copy text, links or images and they show up here. Pinned entries stay "
                                 "at the top until you unpin them."),
                         Theme::accent(ToolID::clipboard), QString("Open Settings"), [] {}),
          16, 420, 420, 250);
    StateHeroContent hero;
    hero.eyebrow = "Calendar";
    hero.title = "Calendar access is off";
    hero.message = "Quorvel reads your calendars to show today's events here. Nothing leaves this computer.";
    hero.accent = Theme::accent(ToolID::calendar);
    hero.actionTitle = "Allow access";
    hero.actionSymbol = Symbol("lock.fill");
    hero.action = [] {};
    hero.secondaryTitle = "Open system settings";
    hero.secondarySymbol = Symbol("gearshape.fill");
    hero.secondary = [] {};
    hero.footnote = "You can change this later in system settings.";
    hero.footnoteSymbol = "info.circle";
    place(root, new StateHero(hero, new HeroGlyph("calendar", Symbol("lock.fill"), hero.accent, false)), 440,
          420, 510, 250);
    // Only title, message and accent are set, the counterpart to the full hero above with its two
    // actions and footnote.
    StateHeroContent busy;
    busy.title = "Looking for a camera";
    busy.message = "Connect a camera to use the mirror.";
    busy.accent = Theme::accent(ToolID::mirror);
    place(root, new StateHero(busy, new HeroGlyph("camera.fill", std::nullopt, busy.accent, true)), 16, 690,
          520, 200);
    place(root,
          new EmptyState("star.square.fill", "No to-dos", std::nullopt, Theme::accent(ToolID::todos),
                         std::nullopt, {}),
          540, 690, 400, 200);
    return panel;
}

} // namespace

class DesignGallery : public MotionFixture {};

TEST_F(DesignGallery, EveryComponentInEveryLook) {
    // The look is shared state that the loop changes, so the one in force is kept to be put back
    // at the end.
    const ThemeStyle saved = Theme::current();
    const QString dir = QStringLiteral(QUORVEL_TOUR_DIR) + QStringLiteral("/design");
    ASSERT_TRUE(QDir().mkpath(dir));
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        Theme::setCurrent(look);
        // Built after the look is set and destroyed at the end of each turn, so no widget carries
        // over from one look to the next.
        auto gallery = buildGallery();
        gallery->show();
        // Runs the fixture's frames on before the grab, so that the picture is not taken at the
        // very start of any motion.
        frames_->run(2.0);
        const QImage shot = gallery->grab().toImage();
        // The raw name is passed with its length, so it need not end in a null character.
        const QString file =
            dir + QStringLiteral("/gallery-") +
            QString::fromUtf8(QuorvelKit::raw(look).data(), qsizetype(QuorvelKit::raw(look).size())) +
            QStringLiteral(".png");
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
        // Something was drawn: the picture is not all black.
        int lit = 0;
        // Looks at each fourth pixel both ways. At one pixel per unit that is 240 × 255 = 61,200
        // samples, of which more than 1,000, about 1.6%, must be brighter than 40.
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4)
                lit += qGray(shot.pixel(x, y)) > 40;
        EXPECT_GT(lit, 1000);
    }
    Theme::setCurrent(saved);
}
