#pragma once
// What a tool shows when it has nothing to list or nothing is set up: a
// round badge with a symbol in the tool's colour, a title, an optional
// explanation and an optional button for the one action that fixes it.
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"

#include <optional>

namespace Quorvel {

class AccentButton;

class EmptyState : public Component {
public:
    EmptyState(Symbol symbol, QString title, std::optional<QString> message, QColor accent,
               std::optional<QString> actionTitle, std::function<void()> action, QWidget* parent = nullptr);

    AccentButton* button() const { return button_; }
    const std::optional<QString>& message() const { return message_; }
    // The badge's circle now (it rises 6 points into place on appearance).
    QRectF badgeRect() const;
    QRectF titleRect() const;
    std::optional<QRectF> messageRect() const;
    double badgeOffset() const { return 6 * (1 - float_.value()); }
    // What a frame of the badge's settling from `fromFloat` to `toFloat`
    // (its spring's values) repaints: the disc's path and its glow.
    QRect badgeSweep(double fromFloat, double toFloat) const;

    static constexpr double kMessageWidth = 360;
    static constexpr QuorvelKit::Spring kSettleSpring{0.6, 0.55, 0};

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    struct Layout {
        QRectF badge, title;
        std::optional<QRectF> message;
        QRectF button;
        double height = 0;
    };
    static constexpr double kGlowRadius = 8;
    Layout layout(double width, double height) const;
    void badgeMoved();
    // The spring's value when the badge was last painted.
    std::optional<double> paintedFloat_;
    Symbol symbol_;
    QString title_;
    std::optional<QString> message_;
    QColor accent_;
    AccentButton* button_ = nullptr;
    bool floated_ = false;
    SpringValue float_;
    NeonGlow glow_;
    // The last layout, wrapped message included, and the size it is for:
    // the badge settles over many frames while the text stays put.
    mutable std::optional<std::pair<QSizeF, Layout>> laidOut_;
};

} // namespace Quorvel
