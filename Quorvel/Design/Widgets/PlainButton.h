#pragma once
// A plain text button with no background. By default the title at 12
// points in the secondary shade, a little fainter while held ("Cancel" next
// to an accent button). A style adds symbols before and after the title, a
// faint capsule and a brighter label under the pointer, and a press that
// shrinks the button (the first run's quiet buttons).
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/Icons.h"

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <optional>

namespace Quorvel {

struct PlainButtonStyle {
    QFont font;          // default: the system font at 12 points
    QColor color;        // default: the secondary shade
    QColor pressedColor; // default: the tertiary shade
    std::optional<QColor> hoverColor;
    // White capsule behind the label under the pointer (its opacity).
    double hoverFill = 0;
    std::optional<Symbol> symbol;   // before the title
    std::optional<Symbol> trailing; // after the title
    double symbolSize = 11;
    double trailingSize = 10;
    double spacing = 4;
    double padding = 2; // left and right of the label
    int height = 0;     // 0: the font's height and 2 above and below
    // The label's scale while pressed, with the press spring (1: none).
    double pressScale = 1;
};

class PlainButton : public QPushButton {
public:
    explicit PlainButton(const QString& title, QWidget* parent = nullptr);
    PlainButton(const QString& title, PlainButtonStyle style, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const PlainButtonStyle& style() const { return style_; }
    bool hovered() const { return hovered_; }
    double hoverAmount() const { return hover_.value(); }
    double pressScale() const { return scale_.value(); }
    // The label's colour now.
    QColor labelColor() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    // Tab reaches the button; Space or Return presses it, once the ring
    // shows where the keyboard is.
    bool event(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    // The label's width: symbols, title and the spaces between them.
    double labelWidth() const;
    PlainButtonStyle style_;
    bool hovered_ = false;
    SpringValue hover_{0};
    SpringValue scale_{1, 0.0005};
};

} // namespace Quorvel
