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

class AccentButton : public Component {
public:
    AccentButton(QString title, std::optional<Symbol> symbol, QColor accent, std::function<void()> action,
                 QWidget* parent = nullptr);
    QString title() const { return title_; }
    bool hasSymbol() const { return symbol_.has_value(); }
    // Where the symbol and the title are drawn (widget coordinates).
    QRectF symbolRect() const;
    QRectF titleRect() const;

    static constexpr double kSymbolSpacing = 5;
    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;

private:
    QString title_;
    std::optional<Symbol> symbol_;
    QColor accent_;
};

class IconButton : public Component {
public:
    IconButton(Symbol symbol, double size, QColor tint, std::optional<QString> help,
               std::function<void()> action, QWidget* parent = nullptr);
    Symbol symbol() const { return symbol_; }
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

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void moveHighlight(bool animated);
    std::vector<Option> options_;
    QString selection_;
    QColor accent_;
    std::function<void(const QString&)> onSelect_;
    SpringValue hlX_, hlW_, hlOpacity_;
};

} // namespace Quorvel
