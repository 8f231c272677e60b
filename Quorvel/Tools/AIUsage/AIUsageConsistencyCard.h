#pragma once
// A year of work with one coding agent: a header with the agent's mark,
// this week's tokens and a legend (or the figures of the day under the
// pointer), over a heat grid of one column per week and one row per
// weekday. The grid is painted in one pass, hit-tested by arithmetic and
// sweeps in from the left when the card first shows.
//
// From the keyboard the card is one stop: Tab onto it picks today, Left
// and Right go a week back or on, Up and Down a day, Home and End to the
// first and last day drawn; the header shows the picked day's figures as
// the pointer's day does, and a screen reader is told them.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "QuorvelKit/AIUsage/AIUsageSummary.h"
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/AIUsage/HeatGrid.h"

#include <QColor>
#include <optional>

namespace Quorvel {

// The grid canvas: draws the drawn days of `usage.heat` into `area`.
struct AIUsageHeatGrid {
    static void paint(QPainter& painter, const QRectF& area, const QuorvelKit::AIUsageSummary& usage,
                      const QuorvelKit::HeatLayout& layout, const QColor& tint, std::optional<int> hover,
                      double reveal);
    // The fill of a level's cells and swatches.
    static QColor shade(int level, const QColor& tint);
};

class AIUsageConsistencyCard : public Component {
public:
    // `brand` is the mark of the agent (claude or codex).
    AIUsageConsistencyCard(QuorvelKit::AIUsageSummary usage, bool loaded, QColor tint, Brand brand,
                           QWidget* parent = nullptr);

    // New figures at a refresh; the sweep does not play again.
    void setValues(QuorvelKit::AIUsageSummary usage, bool loaded, QColor tint);

    const QuorvelKit::AIUsageSummary& usage() const { return usage_; }
    std::optional<int> hover() const { return hover_; }
    double reveal() const { return reveal_.value(); }
    // The grid area in widget coordinates and its layout now.
    QRectF gridArea() const;
    QuorvelKit::HeatLayout layout() const;
    // The texts of the header as drawn now.
    QString weekText() const;
    // The hovered day's figures joined by spaces, or empty while the legend shows.
    QString hoverText() const;

    static constexpr double kSweepDelay = 0.2;
    static constexpr double kSweepDuration = 0.9;

    QSize sizeHint() const override { return QSize(600, 120); }
    QSize minimumSizeHint() const override { return QSize(120, 60); }

protected:
    void paint(QPainter& painter) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void setHover(std::optional<int> hover);
    void updateAccessibility();
    double headerHeight() const;

    QuorvelKit::AIUsageSummary usage_;
    bool loaded_;
    QColor tint_;
    std::optional<int> hover_;
    bool pickedByKeys_ = false; // the day shown was picked from the keyboard
    TimedValue reveal_;
    bool swept_ = false;
    BrandLogo* logo_ = nullptr;
};

} // namespace Quorvel
