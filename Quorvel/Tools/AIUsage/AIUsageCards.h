#pragma once
// The cards of the AI usage board: the card frame with its header line,
// the streak and tokens cards, the small ring of the limit rows, and the
// small figures. Each takes plain values and is updated in place
// at a refresh, so entrances play only when a card is made.
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "QuorvelKit/AIUsage/AIUsageBoard.h"
#include "QuorvelKit/Base/Calendar.h"

#include <QColor>
#include <optional>
#include <vector>

namespace Quorvel {

class BigNumber;

// A card with a header line (symbol, upper-case title, trailing text) over
// its content.
class AIBoardCard : public Component {
public:
    AIBoardCard(QString title, Symbol symbol, QColor symbolColor, QColor tint, QWidget* parent = nullptr);

    void setTrailing(std::optional<QString> trailing);
    std::optional<QString> trailing() const { return trailing_; }
    void setColors(QColor symbolColor, QColor tint);
    QString title() const { return title_; }
    // The content's area under the header, widget coordinates.
    QRectF contentRect() const;

    static constexpr double kPadX = 11;
    static constexpr double kPadY = 9;
    static constexpr double kSpacing = 6;

protected:
    void paint(QPainter& painter) override;
    virtual void paintContent(QPainter&, const QRectF&) {}
    double headerHeight() const;
    QColor tint() const { return tint_; }
    // The big figure at the top left of the content, as wide as it asks.
    void placeFigure(BigNumber* number) const;
    // The caption line under the figure: shrinks down to `minScale`, then is cut.
    void paintCaption(QPainter& painter, const QRectF& content, const BigNumber* number,
                      const QString& caption, double minScale) const;

private:
    QString title_;
    Symbol symbol_;
    QColor symbolColor_;
    QColor tint_;
    std::optional<QString> trailing_;
};

// Current streak, the last seven days as dots and the active days.
class AIUsageStreakCard : public AIBoardCard {
public:
    AIUsageStreakCard(const QuorvelKit::AIUsageSummary& usage, bool loaded, QColor accent,
                      QWidget* parent = nullptr);
    void setValues(const QuorvelKit::AIUsageSummary& usage, bool loaded, QColor accent);
    BigNumber* number() const { return number_; }
    QString unit() const { return unit_; }
    QString caption() const { return caption_; }
    // The seven dots: filled with the accent on days with tokens.
    const std::vector<bool>& activeDots() const { return dots_; }

protected:
    void paintContent(QPainter& painter, const QRectF& content) override;
    void resizeEvent(QResizeEvent*) override;

private:
    BigNumber* number_;
    QString unit_;
    QString caption_;
    std::vector<bool> dots_;
};

// Today's tokens, the hour chart and the all-time caption.
class AIUsageTokensCard : public AIBoardCard {
public:
    AIUsageTokensCard(const QuorvelKit::AIUsageSummary& usage, bool loaded, QColor accent, int currentHour,
                      QWidget* parent = nullptr);
    void setValues(const QuorvelKit::AIUsageSummary& usage, bool loaded, QColor accent, int currentHour);
    BigNumber* number() const { return number_; }
    QString caption() const { return caption_; }
    const std::vector<QuorvelKit::AIUsageBoard::Bar>& bars() const { return bars_; }
    QRectF chartRect() const;

    static constexpr double kChartWidth = 74;
    static constexpr double kChartHeight = 24;

protected:
    void paintContent(QPainter& painter, const QRectF& content) override;
    void resizeEvent(QResizeEvent*) override;

private:
    BigNumber* number_;
    QString caption_;
    std::vector<QuorvelKit::AIUsageBoard::Bar> bars_;
};

// A small ring with a figure in the middle; its fill follows the value.
class AIUsageMiniRing : public Component {
public:
    AIUsageMiniRing(double value, QColor color, QString text, QWidget* parent = nullptr);
    void setValues(double value, QColor color, QString text);
    double value() const { return value_; }
    double shown() const { return shown_.value(); }
    QString text() const { return text_; }
    QColor color() const { return color_; }

    static constexpr double kLine = 4;

    QSize sizeHint() const override { return QSize(38, 38); }

protected:
    void paint(QPainter& painter) override;
    void showEvent(QShowEvent*) override;

private:
    double value_;
    QColor color_;
    QString text_;
    bool appeared_ = false;
    TimedValue shown_;
    NeonGlow glow_;
};

// A small figure: an upper-case title over a value and an optional note.
class AIUsageStat : public Component {
public:
    AIUsageStat(const QuorvelKit::AIUsageBoard::Stat& stat, QColor tint, QWidget* parent = nullptr);
    void setValues(const QuorvelKit::AIUsageBoard::Stat& stat, QColor tint);
    const QuorvelKit::AIUsageBoard::Stat& stat() const { return stat_; }
    // 0 … 1 while a changed value rolls in from below, 1 at rest.
    double roll() const { return roll_.value(); }

    static constexpr double kPadX = 10;
    static constexpr double kRollDuration = 0.35;

protected:
    void paint(QPainter& painter) override;

private:
    QuorvelKit::AIUsageBoard::Stat stat_;
    QString previous_; // the value rolling out
    QColor tint_;
    TimedValue roll_;
};

} // namespace Quorvel
