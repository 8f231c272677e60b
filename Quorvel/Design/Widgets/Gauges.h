#pragma once
// Self-animating figures: a ring gauge, a sparkline, a bar strip and a
// progress bar. Each takes plain numbers and a colour, fills the space it
// is given and animates its own entrance; the coloured part glows under
// the neon look.
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

namespace Quorvel {

class RingGauge : public Component {
public:
    static constexpr double kEntranceDuration = 0.9;
    static constexpr double kChangeDuration = 0.6;

    // How a ring is drawn beyond its value, label and colour. The defaults
    // are the shared gauge; a ring that carries a caption inside, under its
    // figure (a goal: "46%" over "OF $5k"), sets its own.
    struct Style {
        double figureSize = 13;
        // The figure may shrink down to this share of its size to fit
        // inside the ring (padded 8 points from the square's edge).
        double figureMinScale = 1;
        // A small caption inside the ring, under the figure.
        std::optional<QString> innerCaption;
        double glowRadius = 6;
        double entranceSeconds = 0.9;
        double entranceDelay = 0;
        // Up to this share the arc is left out, so an empty or nearly empty
        // ring shows no dot; negative: the arc is always drawn.
        double hiddenUpTo = -1;
    };

    RingGauge(double value, std::optional<QString> label, std::optional<QString> center, QColor color,
              double lineWidth, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    void setStyle(Style style);
    const Style& style() const { return style_; }
    // The figure in the middle; none shows the rounded percentage.
    void setCenter(std::optional<QString> center);
    // The fraction the arc shows now.
    double shown() const { return shown_.value(); }

    // The figure in the middle: `center`, else the rounded percentage.
    static QString centerText(double value, const std::optional<QString>& center);
    // How much of the circle the arc covers for a shown fraction.
    static double arcFraction(double shown);
    // Whether the arc is drawn at all for a shown fraction.
    static bool arcShows(double shown, const Style& style);
    // The ring's square inside a widget of `size`.
    static QRectF ringRect(QSizeF size, bool hasLabel);

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    void showEvent(QShowEvent*) override;

private:
    double value_;
    std::optional<QString> label_;
    std::optional<QString> center_;
    QColor color_;
    double lineWidth_;
    Style style_;
    bool appeared_ = false;
    TimedValue shown_;
    NeonGlow glow_;
};

class Sparkline : public Component {
public:
    Sparkline(std::vector<double> values, QColor color, bool fill, double lineWidth,
              QWidget* parent = nullptr);
    void setValues(std::vector<double> values);
    double drawn() const { return drawn_.value(); }

    // The points of the series in a w × h box; none for fewer than two values.
    static std::vector<QPointF> points(const std::vector<double>& values, double w, double h);
    // The line through `points` cut to `drawn` (0 … 1) of its length: how
    // every chart draws itself in from the left.
    static QPainterPath trimmedLine(const std::vector<QPointF>& points, double drawn);

    QSize sizeHint() const override { return QSize(120, 36); }

protected:
    void paint(QPainter& painter) override;
    void showEvent(QShowEvent*) override;

private:
    std::vector<double> values_;
    QColor color_;
    bool fill_;
    double lineWidth_;
    bool appeared_ = false;
    TimedValue drawn_;
    NeonGlow glow_;
};

class BarStrip : public Component {
public:
    BarStrip(std::vector<double> values, QColor color, bool highlightLast, QWidget* parent = nullptr);
    void setValues(std::vector<double> values);
    double grown() const { return grown_.value(); }

    struct Bar {
        QRectF rect;
        bool highlighted = false;
    };
    static std::vector<Bar> bars(const std::vector<double>& values, double w, double h, double grown,
                                 bool highlightLast);
    static constexpr QuorvelKit::Spring kGrowSpring{0.6, 0.8, 0};

    QSize sizeHint() const override { return QSize(120, 36); }

protected:
    void paint(QPainter& painter) override;
    void showEvent(QShowEvent*) override;

private:
    std::vector<double> values_;
    QColor color_;
    bool highlightLast_;
    bool appeared_ = false;
    SpringValue grown_;
    NeonGlow glow_;
};

class ProgressBar : public Component {
public:
    ProgressBar(double value, QColor color, double height, QWidget* parent = nullptr);
    void setValue(double value);
    double shown() const { return shown_.value(); }

    // The filled capsule for a width, height and shown fraction.
    static QRectF barRect(double width, double height, double shown);

    static constexpr double kEntranceDuration = 0.8;
    static constexpr double kChangeDuration = 0.5;

    QSize sizeHint() const override { return QSize(120, int(std::ceil(barHeight_))); }

protected:
    void paint(QPainter& painter) override;
    void showEvent(QShowEvent*) override;

private:
    double value_;
    QColor color_;
    double barHeight_;
    bool appeared_ = false;
    TimedValue shown_;
    NeonGlow glow_;
};

} // namespace Quorvel
