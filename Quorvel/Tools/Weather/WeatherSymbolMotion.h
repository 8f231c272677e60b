#pragma once
// A weather symbol's motion, played once each time the symbol comes on
// screen: it bounces, and a wet symbol (rain, snow, sleet, thunder,
// showers) also sweeps a bright band down through it twice at 60 % of the
// normal pace, dimming the rest, unless Reduce Motion is on. Nothing
// repeats while it stays on screen.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <string>

namespace Quorvel {

class WeatherSymbolMotion {
public:
    static constexpr double kBounceDuration = 0.5;
    // One sweep at the normal pace, and how it is played.
    static constexpr double kSweepDuration = 0.9;
    static constexpr double kSweepSpeed = 0.6;
    static constexpr int kSweeps = 2;
    // The opacity of the parts of the symbol the band is not on.
    static constexpr double kDimmed = 0.35;

    explicit WeatherSymbolMotion(std::string code = {});
    void setCode(std::string code) { code_ = std::move(code); }
    const std::string& code() const { return code_; }

    // The symbol came on screen: bounce, and sweep when it is wet.
    void play();
    bool isPlaying() const { return bounce_.isAnimating() || sweep_.isAnimating(); }
    // Whether the last play sweeps the layers.
    bool sweeps() const { return sweeps_; }
    double bounceProgress() const { return bounce_.value(); }
    // 0 … kSweeps: how many sweeps have passed.
    double sweepProgress() const { return sweep_.value(); }
    void setOnChange(const std::function<void()>& callback);

    // The symbol's scale at bounce progress t: 1 at rest, a quick rise and
    // a small settle back.
    static double bounceScale(double t);
    // The bright band's centre, 0 (top) … 1 (bottom), at sweep progress s;
    // negative when no band is drawn.
    static double bandCentre(double s);

    // Draws `symbol` in `rect` at `pointSize` in `color` as the motion
    // stands now.
    void paint(QPainter& painter, Symbol symbol, const QRectF& rect, double pointSize,
               const QColor& color) const;

private:
    std::string code_;
    bool sweeps_ = false;
    TimedValue bounce_{1};
    TimedValue sweep_{0};
};

// A lone weather symbol (the city prompt's) with its motion and, under the
// neon look, the accent's glow.
class WeatherSymbolView : public QWidget {
public:
    WeatherSymbolView(Symbol symbol, std::string code, double pointSize, QColor color, QColor accent,
                      QWidget* parent = nullptr);
    const WeatherSymbolMotion& motion() const { return motion_; }
    // Whether coming on screen plays the motion (a view built again for a
    // screen that stayed does not).
    void setPlaysOnShow(bool plays) { playsOnShow_ = plays; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    Symbol symbol_;
    double pointSize_;
    QColor color_;
    QColor accent_;
    WeatherSymbolMotion motion_;
    NeonGlow glow_;
    bool playsOnShow_ = true;
};

} // namespace Quorvel
