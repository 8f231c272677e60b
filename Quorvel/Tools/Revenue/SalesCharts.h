#pragma once
// The Revenue tool's figures: the goal ring (the share of the monthly goal
// reached, sweeping open when it appears), the month chart (this month's
// running total against last month's, the pace to the month's end and the
// goal line) and the bar chart of the last days with its average line and
// the read-out of the day under the pointer. Each draws only the values it
// is given; the geometry is public so that it can be checked on its own.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/Gauges.h"
#include "Quorvel/Tools/Revenue/ShapedText.h"
#include "QuorvelKit/Revenue/SalesDaily.h"
#include "QuorvelKit/Revenue/SalesMonth.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Quorvel {

// The goal ring is the design system's ring gauge in the goal's style: the
// share of the goal in its middle ("46%", "×12") over a small caption, no
// dot while nothing is reached, opening 0.15 s after it appears.
struct SalesGoalRing {
    static constexpr double kSide = 62;
    static constexpr double kLineWidth = 6;
    static constexpr double kEntranceSeconds = 1.0;
    static constexpr double kEntranceDelay = 0.15;
    static constexpr double kChangeSeconds = RingGauge::kChangeDuration;

    static RingGauge::Style style(QString caption);
    // A 62-point ring for `progress` (month to date ÷ goal, any sign).
    static RingGauge* make(double progress, QColor color, QString caption, QWidget* parent = nullptr);
    // A new share on a ring that is on screen sweeps to it over 0.6 s;
    // the figure changes at once.
    static void setProgress(RingGauge& ring, double progress);
    static QString valueText(double progress);
    static QString accessibleValue(double progress);
    static QString caption(const RingGauge& ring) { return ring.style().innerCaption.value_or(QString()); }
};

class SalesMonthChart : public QWidget {
public:
    SalesMonthChart(QuorvelKit::SalesMonthSummary summary, std::int64_t goal, QColor color,
                    QWidget* parent = nullptr);
    // New figures on the same chart: drawn at once, the line is not drawn in again.
    void setData(QuorvelKit::SalesMonthSummary summary, std::int64_t goal);
    double drawn() const { return drawn_.value(); }

    // The chart's scales for a size.
    struct Scale {
        double width = 0;
        double height = 0;
        double top = 1; // the amount at the plot's upper edge
        int span = 2;   // days across
        int daysInMonth = 30;
        double x(int day) const;
        double y(double amount) const;
    };
    static Scale scale(const QuorvelKit::SalesMonthSummary& summary, std::int64_t goal, QSizeF size);
    // The running totals as points; days past the month's end share its last x.
    static std::vector<QPointF> series(const std::vector<std::int64_t>& totals, const Scale& scale);
    // The abbreviated English name of last month.
    static QString lastMonthName(QuorvelKit::Date now, const QuorvelKit::Calendar& calendar);

    static constexpr double kEntranceSeconds = 0.9;
    static constexpr double kEntranceDelay = 0.1;
    static constexpr double kGlowRadius = 5;
    static constexpr double kLineWidth = 2.2;

    QSize sizeHint() const override { return QSize(300, 90); }
    // How many times the line's neon glow was blurred (for tests).
    int glowRenders() const { return glow_.renders(); }
    // How many times the still parts were drawn into their layers and the
    // words measured and placed (for tests).
    int stillRenders() const { return stillRenders_; }
    // The width of the part of the glow that went through a layer to fade
    // its end on the last frame of the draw-in (for tests).
    int glowFadeWidth() const { return glowFadeWidth_; }
    // Where the pace's figure and last month's name stand once the chart
    // has been drawn (for tests); empty without their lines.
    QRectF paceWordRect() const { return words_.pace.text.rect(); }
    QRectF lastMonthWordRect() const { return words_.lastMonth.text.rect(); }
    // Two words at the chart's right edge, each centred where its line
    // ends: when they would overlap, the higher line's word moves up and
    // the other down until a point lies between them, both kept inside
    // the chart's `height`.
    static std::pair<QRectF, QRectF> apart(QRectF higher, QRectF lower, double height);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void paintLineGlow(QPainter& p, const std::vector<QPointF>& points, double tipX,
                       const std::function<std::function<void(QPainter&)>(const QPainterPath&)>& stroke);
    const QString& lastMonthLabel();
    void repaintAroundTip();
    void paintGoalLine(QPainter& p, const Scale& sc) const;
    void paintStillLines(QPainter& p, const Scale& sc) const;
    void placeWords(const Scale& sc);
    struct Word {
        ShapedText text;
        QColor color;
        // Draws it unless it lies wholly outside `area`.
        void paint(QPainter& p, const QRectF& area) const;
    };
    struct Words {
        Word goal, lastMonth, pace;
        Word days[3];
    };
    Words words_;
    QuorvelKit::SalesMonthSummary summary_;
    std::int64_t goal_;
    QString lastMonthLabel_;
    // The still parts, drawn once for the figures, size, pixel ratio, look
    // and month name.
    QImage layerUnder_;
    QImage layerOver_;
    bool layersValid_ = false;
    QSize layersSize_;
    double layersRatio_ = 0;
    QuorvelKit::ThemeStyle layersLook_{};
    QString layersMonth_;
    int stillRenders_ = 0;
    int glowFadeWidth_ = 0;
    QuorvelKit::Date lastMonthDay_{};
    QuorvelKit::Date lastMonthDayEnd_{};
    QColor color_;
    bool appeared_ = false;
    TimedValue drawn_;
    // Where the line's tip was last drawn (widget x); none before the first paint.
    std::optional<double> paintedTip_;
    NeonGlow glow_;
};

class SalesBarChart : public QWidget {
public:
    SalesBarChart(std::vector<QuorvelKit::SalesDay> days, std::string currency, QColor color, bool sample,
                  QWidget* parent = nullptr);
    void setDays(std::vector<QuorvelKit::SalesDay> days);
    std::optional<int> hover() const { return hover_; }
    bool grown() const { return grown_; }
    // The bars' height share now (0 … 1, per day).
    double grownShare(int index) const;
    // The highlight of bar `index` now (1: today or the hovered day).
    double highlightShare(int index) const;
    double readoutOpacity() const { return readoutOpacity_.value(); }

    // The plot's numbers for a list of days and a plot size.
    struct Plot {
        std::vector<double> values; // major units, negatives drawn as 0
        double top = 0.0001;
        double average = 0;
        double spacing = 7;
        double cell = 2;    // cell width
        double bar = 2;     // bar width
        double height = 10; // plot height for bars
        double width = 0;
        double fullHeight = 0;
        double y(double value) const;
        QRectF barRect(int index, double share) const;
        double cellCentre(int index) const;
        int hoverIndex(double x) const;
        QPointF readoutCentre(int index) const;
    };
    static Plot plot(const std::vector<QuorvelKit::SalesDay>& days, const std::string& currency, QSizeF size);
    // The growth delay of bar `index` among `count`.
    static double growthDelay(int index, int count);
    // The texts under the bars: one per day up to seven, else first, middle
    // (16 days or more) and "Today".
    static std::vector<QString> labels(const std::vector<QuorvelKit::SalesDay>& days,
                                       const QuorvelKit::Calendar& calendar);
    // The read-out's pieces: date, amount, "· 3 paid".
    static std::vector<QString> readout(const QuorvelKit::SalesDay& day, const std::string& currency,
                                        const QuorvelKit::Calendar& calendar);
    QString accessibleValue() const;

    static constexpr double kHeadroom = 26;
    static constexpr double kLabelHeight = 12;
    static constexpr double kGap = 5;
    static constexpr QuorvelKit::Spring kGrowSpring{0.6, 0.78, 0};
    static constexpr double kGlowRadius = 6;
    // How many times the lit bar's neon glow was blurred (for tests).
    int glowRenders() const { return glow_.renders(); }

    QRectF plotRect() const;
    QSize sizeHint() const override { return QSize(300, 100); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void makeBars();
    void paintBarGlow(QPainter& p, const Plot& plot, int index, const QRectF& bar);
    void setHover(std::optional<int> index);
    std::vector<QuorvelKit::SalesDay> days_;
    std::string currency_;
    QColor color_;
    bool sample_;
    bool grown_ = false;
    std::optional<int> hover_;
    std::vector<std::unique_ptr<SpringValue>> heights_;
    // How highlighted each bar is (0 … 1) and how faint the others are,
    // moving with the press spring; the read-out fades in and out.
    std::vector<std::unique_ptr<SpringValue>> highlights_;
    SpringValue faint_;
    SpringValue readoutOpacity_;
    std::optional<int> shownReadout_;
    NeonGlow glow_;
};

} // namespace Quorvel
