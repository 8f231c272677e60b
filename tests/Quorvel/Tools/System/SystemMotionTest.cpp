// The System tool's motion on virtual time: the charts draw themselves in
// and the live dot pops on every appearance (never while the tool stays),
// and the gauge figures roll only when the whole percent changes.
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/IdleInhibitor.h"
#include "Quorvel/Tools/System/KeepAwake.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/System/SystemTool.h"
#include "tests/support/HeldInhibitor.h"
#include "tests/support/MotionFixture.h"
#include "tests/support/PaintWatch.h"
#include "tests/support/RepaintReplay.h"
#include "tests/support/ShapingCount.h"
#include "tests/support/UserInput.h"
#include "tests/support/StatusTour.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

using namespace Quorvel;
using namespace QuorvelTest;
using QuorvelTest::HeldInhibitor;

namespace {

// A machine whose load over each interval is whatever `load` says (in
// thousandths) and whose available memory is `available` kB, on mains power.
QuorvelKit::SystemSampler::Probes machine(std::shared_ptr<std::atomic<int>> load,
                                          std::shared_ptr<std::atomic<long long>> available) {
    auto busy = std::make_shared<std::uint64_t>(0), idle = std::make_shared<std::uint64_t>(0);
    auto ticks = std::make_shared<std::atomic<int>>(0);
    QuorvelKit::SystemSampler::Probes p;
    p.stat = [load, busy, idle] {
        *busy += std::uint64_t(load->load());
        *idle += std::uint64_t(1000 - load->load());
        return std::optional<std::string>("cpu " + std::to_string(*busy) + " 0 0 " + std::to_string(*idle) +
                                          "\n");
    };
    p.meminfo = [available] {
        return std::optional<std::string>(
            "MemTotal: 16303772 kB\nMemAvailable: " + std::to_string(available->load()) + " kB\n");
    };
    p.netDev = [ticks] {
        const auto i = std::uint64_t(++*ticks);
        return std::optional<std::string>("eth0: " + std::to_string(i * 300'000) + " 0 0 0 0 0 0 0 " +
                                          std::to_string(i * 50'000) + " 0\n");
    };
    p.uptime = [] { return std::optional<std::string>("7200 0"); };
    p.powerSupplies = [] {
        return std::vector<std::string>{"POWER_SUPPLY_TYPE=Mains\nPOWER_SUPPLY_ONLINE=1\n"};
    };
    p.disk = [] {
        return std::optional<QuorvelKit::SystemSampler::Disk>({200'000'000'000, 500'000'000'000});
    };
    p.now = [ticks] { return double(ticks->load()) * 2; };
    p.sleep = [](double) {};
    return p;
}

class SystemMotion : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        Clock::install(clock);
        monitor = std::make_unique<SystemMonitor>(machine(load, available));
        keep = std::make_unique<KeepAwake>(inhibitor, [](const QString&) {});
    }
    void TearDown() override {
        tool.reset();
        keep.reset();
        monitor.reset();
        Clock::install(nullptr);
        MotionFixture::TearDown();
    }
    SystemTool& showTool() {
        tool = std::make_unique<SystemTool>(*monitor, *keep, Theme::accent(ToolID::system), 8);
        tool->resize(640, 230);
        tool->show();
        sample();
        return *tool;
    }
    // One sample with the load given, published on the main thread.
    void sample(int thousandths = -1) {
        if (thousandths >= 0) *load = thousandths;
        clock->advance(SystemMonitor::kInterval);
        monitor->waitForSamples();
        QApplication::processEvents();
    }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<std::atomic<int>> load = std::make_shared<std::atomic<int>>(420);
    std::shared_ptr<std::atomic<long long>> available = std::make_shared<std::atomic<long long>>(6420348);
    HeldInhibitor inhibitor;
    std::unique_ptr<SystemMonitor> monitor;
    std::unique_ptr<KeepAwake> keep;
    std::unique_ptr<SystemTool> tool;
};

} // namespace

TEST_F(SystemMotion, ChartsDrawInAndTheDotPopsOnEveryAppearanceOnly) {
    auto& t = showTool();
    EXPECT_DOUBLE_EQ(t.chartDrawn(), 0);
    EXPECT_DOUBLE_EQ(t.liveDotOn(), 0);
    EXPECT_DOUBLE_EQ(SystemTool::dotOpacity(0), 0.3);
    EXPECT_DOUBLE_EQ(SystemTool::dotScale(0), 0.7);

    // Half-way through each ease-out.
    frames_->run(0.3, 0.01);
    EXPECT_NEAR(t.liveDotOn(), QuorvelKit::TimingCurve::easeOut().progress(0.5), 0.02);
    frames_->run(0.1, 0.01);
    EXPECT_NEAR(t.chartDrawn(), QuorvelKit::TimingCurve::easeOut().progress(0.5), 0.02);
    EXPECT_LT(t.chartDrawn(), 1);
    frames_->run(0.5, 0.01);
    EXPECT_DOUBLE_EQ(t.chartDrawn(), 1);
    EXPECT_DOUBLE_EQ(t.liveDotOn(), 1);
    EXPECT_DOUBLE_EQ(SystemTool::dotOpacity(1), 1);
    EXPECT_DOUBLE_EQ(SystemTool::dotScale(1), 1);
    frames_->run(2.0);
    EXPECT_FALSE(driver().isTicking()) << "nothing ticks once the tool has settled";

    // New readings while on screen: the lines move at once, no new draw-in.
    sample(610);
    EXPECT_DOUBLE_EQ(t.chartDrawn(), 1);
    EXPECT_DOUBLE_EQ(t.liveDotOn(), 1);

    // Leaving and coming back replays both.
    t.hide();
    t.show();
    EXPECT_DOUBLE_EQ(t.chartDrawn(), 0);
    EXPECT_DOUBLE_EQ(t.liveDotOn(), 0);
    frames_->run(1.0);
    EXPECT_DOUBLE_EQ(t.chartDrawn(), 1);
}

TEST_F(SystemMotion, GaugeFiguresRollOnlyWhenTheWholePercentChanges) {
    auto& t = showTool();
    // The first sample after the start replaces the empty reading's 0 %.
    EXPECT_EQ(t.gaugeFigure(0).text(), "42%");
    EXPECT_TRUE(t.gaugeFigure(0).isRolling());
    EXPECT_EQ(t.gaugeFigure(0).previous(), "0%");
    EXPECT_EQ(t.cpuFigure().text(), "42%");
    // Each gauge card says its name and figures to a screen reader.
    const auto described = [&](const QString& name) {
        for (QWidget* w : t.findChildren<QWidget*>())
            if (w->accessibleName() == name) return w->accessibleDescription();
        return QStringLiteral("(no such card)");
    };
    EXPECT_TRUE(described("CPU").startsWith("42%, ")) << described("CPU").toStdString();
    EXPECT_TRUE(described("CPU").contains(" cores, ")) << described("CPU").toStdString();
    EXPECT_TRUE(described("Memory").contains(" used, of ")) << described("Memory").toStdString();
    EXPECT_TRUE(described("Disk").startsWith("60%, ")) << described("Disk").toStdString();
    // The keep-awake pill, painted by its own widget, takes a click at its centre.
    QWidget* keep = nullptr;
    for (QWidget* w : t.findChildren<QWidget*>())
        if (w->accessibleName() == "Keep awake") keep = w;
    ASSERT_NE(keep, nullptr);
    QString why;
    EXPECT_TRUE(QuorvelTest::UserInput::reachable(keep, &why)) << why.toStdString();
    frames_->run(2.0);

    const struct {
        int load;      // thousandths
        QString shown; // rounded
        bool rolls;    // the truncated percent changed
    } steps[] = {
        {424, "42%", false}, // same figure
        {426, "43%", false}, // the rounded figure moves, the whole percent does not
        {436, "44%", true},  {439, "44%", false}, {120, "12%", true},
    };
    for (const auto& s : steps) {
        sample(s.load);
        EXPECT_EQ(t.gaugeFigure(0).text(), s.shown) << s.load;
        EXPECT_EQ(t.gaugeFigure(0).isRolling(), s.rolls) << s.load;
        frames_->run(2.0);
        EXPECT_FALSE(t.gaugeFigure(0).isRolling());
    }
    EXPECT_TRUE(described("CPU").startsWith("12%, ")) << "the description follows the reading";
    // The ring follows the reading over 0.6 s.
    EXPECT_NEAR(t.gaugeRing(0), 0.12, 1e-9);
    sample(820);
    frames_->run(0.3, 0.01);
    EXPECT_GT(t.gaugeRing(0), 0.12);
    EXPECT_LT(t.gaugeRing(0), 0.82);
    frames_->run(1.0);
    EXPECT_NEAR(t.gaugeRing(0), 0.82, 1e-9);
    // Memory and disk do not move with the load.
    EXPECT_FALSE(t.gaugeFigure(1).isRolling());
    EXPECT_EQ(t.gaugeFigure(2).text(), "60%");
}

TEST_F(SystemMotion, UnderReduceMotionEverythingStandsAtOnce) {
    driver().setReduceMotion(true);
    auto& t = showTool();
    EXPECT_DOUBLE_EQ(t.chartDrawn(), 1);
    EXPECT_DOUBLE_EQ(t.liveDotOn(), 1);
    EXPECT_EQ(t.gaugeFigure(0).text(), "42%");
    EXPECT_FALSE(t.gaugeFigure(0).isRolling());
    sample(700);
    EXPECT_FALSE(t.gaugeFigure(0).isRolling());
    EXPECT_FALSE(driver().isTicking());
}

// Pictures of the motion half-way, for people to look at.
TEST_F(SystemMotion, MidMotionTour) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        // A history worth drawing first, then a fresh appearance.
        auto& t = showTool();
        for (int i = 0; i < 30; ++i)
            sample(200 + (i * 137) % 600);
        frames_->run(2.0);
        t.hide();
        t.show();
        sample(650);
        frames_->run(0.2, 0.01);
        const QImage shot = tourShot(t, "motion", "system-draw-in");
        EXPECT_TRUE(drewSomething(shot));
        frames_->run(2.0);
        tool.reset();
    }
}

// At rest the tool only moves what a new reading changed: the frames of a
// gauge's ring and figure repaint that gauge's ring and figure, not the
// other cards, the charts or the keep-awake control, and a ring whose arc
// would not move by a drawn step asks for no frame at all.
TEST_F(SystemMotion, AReadingsMotionRepaintsOnlyWhatMoves) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        auto& t = showTool();
        for (int i = 0; i < 5; ++i)
            sample(300 + 40 * i);
        frames_->run(2.0);
        const auto named = [&](const QString& name) -> QWidget* {
            for (QWidget* w : t.findChildren<QWidget*>())
                if (w->accessibleName() == name) return w;
            return nullptr;
        };
        QWidget* cpu = named("CPU");
        QWidget* memory = named("Memory");
        QWidget* disk = named("Disk");
        QWidget* history = named("CPU history");
        QWidget* network = named("Network");
        QWidget* keepAwake = named("Keep awake");
        ASSERT_TRUE(cpu && memory && disk && history && network && keepAwake);
        QWidget* power = keepAwake->parentWidget();
        std::vector<std::pair<QWidget*, std::unique_ptr<PaintWatch>>> watches;
        for (QWidget* w : {cpu, memory, disk, history, network, power, keepAwake})
            watches.emplace_back(w, std::make_unique<PaintWatch>(w));
        const auto watch = [&](QWidget* w) -> PaintWatch& {
            for (auto& [widget, pw] : watches)
                if (widget == w) return *pw;
            throw std::logic_error("not watched");
        };

        // The load rises to a new whole percent; the memory moves by one
        // kilobyte, far less than a drawn step of its ring.
        *available = *available - 1;
        sample(720);
        for (auto& [w, pw] : watches)
            pw->reset(); // the reading itself repaints the cards once
        int frames = 0;
        for (; frames < 60 && driver().isTicking(); ++frames) {
            frames_->advance(1.0 / 60);
            QCoreApplication::processEvents();
        }
        EXPECT_GT(frames, 20) << "the ring and the figures move";
        EXPECT_GT(watch(cpu).paints(), 10) << "the CPU ring and figure are drawn as they move";
        const QRegion cpuPainted = watch(cpu).painted();
        EXPECT_LT(cpuPainted.boundingRect().height(), cpu->height())
            << "a CPU frame redraws its ring and figure, not the lines under them";
        for (QWidget* still : {memory, disk, network, power, keepAwake})
            EXPECT_EQ(watch(still).paints(), 0)
                << lookName(look).toStdString() << ": " << still->accessibleName().toStdString()
                << " did not change but was painted " << watch(still).paints() << " times";
        // The history card's figure rolls; its chart stays as drawn.
        EXPECT_GT(watch(history).paints(), 0);
        const QRect chartLow(0, history->height() * 2 / 3, history->width(), history->height() / 3 - 14);
        EXPECT_FALSE(watch(history).painted().intersects(chartLow))
            << lookName(look).toStdString() << ": the CPU chart was redrawn for the figure's roll";
        EXPECT_NEAR(t.gaugeRing(0), 0.72, 1e-9);
        watches.clear(); // before the widgets they watch go
        tool.reset();
    }
}

// Under the neon look the charts glow. A draw-in shows the glow of the
// whole chart up to the lines' tip, so its frames blur nothing: a chart
// whose readings did not change since it was last drawn keeps its blur, and
// one new reading blurs each chart once, not once a frame.
TEST_F(SystemMotion, AChartDrawInDoesNotBlurItsGlowOnEveryFrame) {
    LookGuard guard(ThemeStyle::neon);
    auto& t = showTool();
    for (int i = 0; i < 10; ++i)
        sample(200 + (i * 137) % 600);
    frames_->run(2.0);
    (void)t.grab(); // drawn at rest once
    for (bool newReading : {false, true}) {
        t.hide();
        t.show();
        if (newReading) sample(650);
        const int before = t.chartGlowRenders();
        int frames = 0;
        // Each frame drawn whole, as a transition's picture of the tool is.
        for (; frames < 120 && t.chartDrawn() < 1; ++frames) {
            frames_->advance(1.0 / 60);
            (void)t.grab();
        }
        (void)t.grab();
        EXPECT_GT(frames, 30) << "the draw-in takes its 0.8 s";
        EXPECT_LE(t.chartGlowRenders() - before, newReading ? 2 : 0)
            << (newReading ? "a new reading blurs each chart once" : "the same readings keep their blur");
    }
    tool.reset();
}

// The gauge rings fill in as the tool first appears, while its cards'
// entrances draw each card again on every frame: the rings' tracks stand
// still, so each is stroked once for its size, colour and pixel ratio.
TEST_F(SystemMotion, TheRingsFillInOverTracksStrokedOnce) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        auto& t = showTool();
        int frames = 0;
        // Each frame drawn whole, as a transition's picture of the tool is.
        for (; frames < 120 && driver().isTicking(); ++frames) {
            frames_->advance(1.0 / 60);
            (void)t.grab();
        }
        EXPECT_GT(frames, 30) << "the rings fill in";
        EXPECT_EQ(t.ringTrackDrawings(), 3) << lookName(look).toStdString();
        t.resize(600, 260);
        (void)t.grab();
        EXPECT_EQ(t.ringTrackDrawings(), 6) << "new sizes stroke them again";
        tool.reset();
    }
}

// A transition draws the cards again on every frame with the same texts:
// drawing them again shapes nothing, and only a changed line is shaped anew.
TEST_F(SystemMotion, DrawingTheSameTextsAgainShapesNone) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        auto& t = showTool();
        frames_->run(2.0);
        (void)t.grab();
        std::uint64_t before = QuorvelTest::shapingCalls();
        for (int i = 0; i < 5; ++i)
            (void)t.grab();
        EXPECT_EQ(QuorvelTest::shapingCalls() - before, 0u) << lookName(look).toStdString();
        // A new reading changes some of the lines, which are shaped once.
        before = QuorvelTest::shapingCalls();
        available->store(*available - 3'000'000);
        sample(610);
        frames_->run(2.0);
        (void)t.grab();
        EXPECT_GT(QuorvelTest::shapingCalls() - before, 0u);
        before = QuorvelTest::shapingCalls();
        (void)t.grab();
        EXPECT_EQ(QuorvelTest::shapingCalls() - before, 0u) << lookName(look).toStdString();
        tool.reset();
    }
}

// Each appearance draws the charts in for 0.8 s. A frame repaints the CPU
// chart (its area fades in) and a narrow strip around the network lines'
// tips, not the cards' rows above the charts nor the gauges, and the window,
// so repainted, shows every frame as a whole new picture would, in every
// look.
TEST_F(SystemMotion, ADrawInRepaintsTheChartsNotTheirCards) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        SCOPED_TRACE(lookName(look).toStdString());
        auto& t = showTool();
        QuorvelTest::RepaintReplay::blackBackground(&t);
        for (int i = 0; i < 30; ++i)
            sample(200 + (i * 137) % 600);
        frames_->run(2.0);
        QWidget* history = nullptr;
        QWidget* network = nullptr;
        QWidget* topRow = nullptr;
        for (QWidget* w : t.findChildren<QWidget*>()) {
            if (w->accessibleName() == "CPU history") history = w;
            if (w->accessibleName() == "Network") network = w;
            if (w->accessibleName() == "CPU") topRow = w->parentWidget();
        }
        ASSERT_TRUE(history && network && topRow);
        t.hide();
        t.show();
        auto screen = std::make_optional<QuorvelTest::RepaintReplay>(&t);
        // The figure and summary line of the history card, under its caption.
        const QRect figureRow(history->x(), history->y() + 12 + 22, history->width(), 20);
        int drawingIn = 0;
        for (int frame = 0; frame < 90 && driver().isTicking(); ++frame) {
            frames_->advance(1.0 / 60);
            const QRegion painted = screen->step();
            ASSERT_EQ(screen->staleness(), 0) << "frame " << frame;
            // The first frame draws the tool as it comes on screen.
            if (frame == 0 || t.chartDrawn() <= 0 || t.chartDrawn() >= 1) continue;
            ++drawingIn;
            EXPECT_FALSE(painted.intersects(topRow->geometry())) << "frame " << frame;
            EXPECT_FALSE(painted.intersects(figureRow)) << "frame " << frame;
            EXPECT_LT((painted & network->geometry()).boundingRect().width(), network->width() / 3)
                << "frame " << frame;
        }
        EXPECT_GT(drawingIn, 40);
        screen.reset(); // it watches the tool
        tool.reset();
    }
}

// A switch to the tool fades its area in as one picture for 0.2 s while the
// cards rise one after another, the charts draw in and a reading lands.
// None of that is a change to the whole area: its picture is drawn once,
// and again only where a card's reach grows (its rise's overshoot).
TEST_F(SystemMotion, TheToolFadingInAfterASwitchKeepsItsPicture) {
    for (ThemeStyle look : QuorvelKit::kThemeStyles) {
        LookGuard guard(look);
        SCOPED_TRACE(lookName(look).toStdString());
        QWidget window;
        QuorvelTest::RepaintReplay::blackBackground(&window);
        window.resize(660, 250);
        auto* area = new QWidget(&window);
        area->setGeometry(10, 10, 640, 230);
        window.show();
        for (int i = 0; i < 30; ++i)
            sample(200 + (i * 137) % 600);
        tool = std::make_unique<SystemTool>(*monitor, *keep, Theme::accent(ToolID::system), 8);
        tool->setParent(area);
        tool->setGeometry(area->rect());
        TimedValue switchIn(0);
        auto* fade = GrabbedTransition::of(area);
        switchIn.setOnChange([&] {
            const double shown = std::clamp(switchIn.value(), 0.0, 1.0);
            fade->setFrame(&switchIn, {shown, QPointF(0, 6 * (1 - shown)), 1});
        });
        tool->show();
        switchIn.animateTo(1, 0.2, QuorvelKit::TimingCurve::easeOut());
        fade->setFrame(&switchIn, {0, QPointF(0, 6), 1});
        QuorvelTest::RepaintReplay screen(&window);
        int frames = 0;
        for (; frames < 30 && fade->isMoving(); ++frames) {
            frames_->advance(1.0 / 60);
            if (frames == 4) sample(510);
            screen.step();
            ASSERT_EQ(screen.staleness(), 0) << "frame " << frames;
        }
        EXPECT_GE(frames, 11);
        EXPECT_LE(fade->grabs(), 3);
        frames_->run(2.0);
        tool.reset();
    }
}
