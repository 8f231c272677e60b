#pragma once
// The System tool: CPU, memory and disk gauges on top; the CPU history,
// the network rates and the power card below. It has no timer of its own:
// it shows the monitor while on screen and the monitor samples.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Quorvel {

class KeepAwake;
class SystemMonitor;

class SystemTool : public QWidget {
    Q_OBJECT
public:
    SystemTool(SystemMonitor& monitor, KeepAwake& keep, QColor accent, int cores, QWidget* parent = nullptr);
    ~SystemTool() override;

    // The chart's points for `values` in a w × h box (newest at the right,
    // 40 values span the width).
    static std::vector<QPointF> chartPoints(const std::vector<double>& values, double ceiling, double w,
                                            double h);

    // Each appearance draws both charts in from the left over 0.8 s and
    // pops the live dot over 0.6 s; while the tool stays on screen they
    // stay drawn and new readings move the lines at once.
    static constexpr double kDrawInDuration = 0.8;
    static constexpr double kDotPopDuration = 0.6;
    double chartDrawn() const { return drawn_.value(); }
    double liveDotOn() const { return dot_.value(); }
    // The live dot's opacity and scale for `on` (0 … 1).
    static double dotOpacity(double on) { return 0.3 + 0.7 * on; }
    static double dotScale(double on) { return 0.7 + 0.3 * on; }
    // The figures as drawn: the CPU, Memory and Disk percentages (they roll
    // whenever the whole percent changes), the CPU history figure and the
    // battery figure.
    const RollingText& gaugeFigure(int index) const { return gaugeFigures_[std::size_t(index)]; }
    // The gauge rings' fill as drawn now: it fills in as the tool first
    // appears and then follows each reading.
    double gaugeRing(int index) const { return gaugeRings_[std::size_t(index)].value(); }
    const RollingText& cpuFigure() const { return cpuFigure_; }
    const RollingText& batteryFigure() const { return batteryFigure_; }
    // How many times the charts' neon glow was blurred or coloured (for
    // tests): a draw-in shows the glow kept for the whole chart.
    int chartGlowRenders() const { return cpuChartGlow_.renders() + networkChartGlow_.renders(); }
    // How many times the gauge rings' tracks were stroked (for tests): once
    // for each ring's size, colour and pixel ratio.
    int ringTrackDrawings() const { return ringTrackDrawings_; }

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // Takes the monitor's reading into the figures: a change rolls once
    // the tool has shown a reading.
    void readingChanged();
    // What the power card's lines say, besides its rolling figure: a new
    // reading repaints the card only when this changed.
    QString powerLines() const;

    void paintRingTrack(QPainter& p, const QRectF& ringRect, std::size_t index);
    // Asks for what a frame of the charts' draw-in changes.
    void drawInMoved();

    SystemMonitor& monitor_;
    bool shown_ = false;
    bool hasFigures_ = false;
    QWidget* topRow_ = nullptr;
    TimedValue drawn_{0};
    // The draw-in as the network chart was last painted.
    std::optional<double> networkDrawnPainted_;
    TimedValue dot_{0};
    std::array<RollingText, 3> gaugeFigures_;
    std::array<long long, 3> gaugeWhole_{};
    std::array<QWidget*, 3> gaugeCards_{};
    std::array<std::function<std::pair<QString, QString>()>, 3> gaugeLines_;
    std::array<double, 3> gaugeFractions_{};
    std::array<TimedValue, 3> gaugeRings_;
    // The arc each ring last asked to be drawn with (1/16 degrees).
    std::array<int, 3> ringSpans_{-1, -1, -1};
    // Each ring's track as last stroked, and what for.
    struct KeptTrack {
        QImage picture;
        QSizeF size;
        QRgb color = 0;
        double ratio = 0;
    };
    std::array<KeptTrack, 3> ringTracks_;
    int ringTrackDrawings_ = 0;
    QWidget* historyCard_ = nullptr;
    QWidget* networkCard_ = nullptr;
    QWidget* powerCard_ = nullptr;
    QString powerShown_;
    bool ringsAppeared_ = false;
    RollingText cpuFigure_;
    RollingText batteryFigure_;
    NeonGlow cpuChartGlow_;
    NeonGlow networkChartGlow_;
    NeonGlow dotGlow_;
};

// Home's system card: CPU, RAM and disk rings.
class SystemCard : public QWidget {
    Q_OBJECT
public:
    // Says its three figures to a screen reader, and so does the Home card
    // it sits in.
    SystemCard(SystemMonitor& monitor, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    SystemMonitor& monitor_;
};

} // namespace Quorvel
