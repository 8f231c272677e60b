#pragma once
// The design system's buttons: AccentButton (the filled capsule of a
// panel's one main action), IconButton (a round symbol button with a hover
// highlight and a tooltip), ChipButton (a capsule chip, filled when active)
// and ChipPicker (a row of chips that picks one value, its highlight
// sliding between chips).
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"

#include <optional>
#include <vector>

namespace Quorvel {

// The numbers of an AccentButton. The defaults are the panel's capsule; a
// screen with a look of its own (the first run's white capsule with its
// soft halo) passes its own.
struct AccentButtonStyle {
    double titleSize = 12; // semibold
    double symbolSize = 11;
    double symbolSpacing = 5;
    bool symbolAfterTitle = false;
    double padding = 12; // left and right of the label
    double height = 0;   // of the capsule; 0: the label's and 6 above and below
    QColor label = QColor::fromRgbF(0, 0, 0, 0.88f);
    // The colour's opacity in the capsule, at rest and under the pointer
    // (enabled only).
    double fill = 1;
    double hoverFill = 1;
    // A soft light of the colour around the capsule under every look, in
    // place of the neon look's glow: its opacity and reach at rest and
    // under the pointer (the opacity grows only while enabled). The widget
    // keeps room for the larger reach around the capsule.
    struct Halo {
        double opacity = 0;
        double hoverOpacity = 0;
        double radius = 0;
        double hoverRadius = 0;
    };
    std::optional<Halo> halo;
    // The whole button's opacity while disabled.
    double disabledOpacity = 1;
    PressStyle press = PressStyle::pressable();
};

class AccentButton : public Component {
public:
    AccentButton(QString title, std::optional<Symbol> symbol, QColor accent, std::function<void()> action,
                 QWidget* parent = nullptr, AccentButtonStyle style = {});
    QString title() const { return title_; }
    bool hasSymbol() const { return symbol_.has_value(); }
    const AccentButtonStyle& style() const { return style_; }
    // Where the capsule, the symbol and the title are drawn (widget coordinates).
    QRectF capsuleRect() const;
    QRectF symbolRect() const;
    QRectF titleRect() const;
    // The halo's opacity and reach now (0 without a halo).
    double haloOpacity() const;
    double haloRadius() const;

    static constexpr double kSymbolSpacing = 5;
    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    // The ring follows the capsule just inside its edge, as round as the
    // capsule at any height; the halo's room around it stays clear.
    QRectF focusRingRect() const override;
    double focusRingRadius() const override;

private:
    double margin() const { return style_.halo ? style_.halo->hoverRadius : 0; }
    QFont titleFont() const;
    QString title_;
    std::optional<Symbol> symbol_;
    QColor accent_;
    AccentButtonStyle style_;
};

class IconButton : public Component {
public:
    IconButton(Symbol symbol, double size, QColor tint, std::optional<QString> help,
               std::function<void()> action, QWidget* parent = nullptr);
    Symbol symbol() const { return symbol_; }
    // A button whose meaning flips (copied, a font choice) shows another
    // symbol or tint in place; the size stays.
    void setSymbol(Symbol symbol);
    void setTint(QColor tint);
    QColor tint() const { return tint_; }
    // The circle's opacity now: 0.06 at rest, 0.15 hovered, sprung between.
    double circleOpacity() const;
    static constexpr double kSideFactor = 2.2;

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    Symbol symbol_;
    double size_;
    QColor tint_;
};

class ChipButton : public Component {
public:
    ChipButton(QString title, std::optional<Symbol> symbol, bool active, QColor accent,
               std::function<void()> action, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return active_; }
    // The capsule's fill now: the accent when active, else white at
    // 0.08 (0.14 while hovered).
    QColor fillColor() const;
    QColor foregroundColor() const;
    // 1 enabled, 0.4 disabled.
    double drawnOpacity() const { return isEnabled() ? 1.0 : 0.4; }

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    QString title_;
    std::optional<Symbol> symbol_;
    bool active_;
    QColor accent_;
};

class ChipPicker : public Component {
public:
    struct Option {
        QString value;
        QString text;
    };
    // `selection` is the chosen value; `onSelect` receives the value of a
    // clicked chip (also when it is already selected).
    ChipPicker(std::vector<Option> options, QString selection, QColor accent,
               std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);

    void setSelection(const QString& value);
    QString selection() const { return selection_; }
    // Index of the selected chip, none when no option holds the value.
    std::optional<int> selectedIndex() const;
    QRectF chipRect(int index) const;
    // The highlight capsule as drawn now (it slides between chips).
    std::optional<QRectF> highlightRect() const;
    QColor textColor(int index) const;
    void clickChip(int index);
    // Tab reaches the picker as one stop, its ring around the chosen chip;
    // Left and Right (Home, End) choose the neighbouring chip as a click
    // would. Each chip has a name (its text, "selected" on the chosen one)
    // and its text as tooltip either way.
    void setKeyboardReachable();

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool event(QEvent*) override;

private:
    void moveHighlight(bool animated);
    void describeChips();
    std::vector<QWidget*> chipNames_;
    std::vector<Option> options_;
    QString selection_;
    QColor accent_;
    std::function<void(const QString&)> onSelect_;
    SpringValue hlX_, hlW_, hlOpacity_;
};

} // namespace Quorvel
