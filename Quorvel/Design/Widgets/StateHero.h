#pragma once
// The large panels a tool shows when it has nothing to show yet or needs
// something from the user (StateHero, with its usual art HeroGlyph), and
// the compact minus / value / plus stepper the tools share (StepChip).
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"

#include <array>
#include <optional>
#include <tuple>
#include <vector>

namespace Quorvel {

class AccentButton;
class ChipButton;

class HeroGlyph : public Component {
public:
    HeroGlyph(Symbol symbol, std::optional<Symbol> badge, QColor accent, bool busy,
              QWidget* parent = nullptr);
    void setBusy(bool busy);

    // The outer ring's scale and opacity now (0.93 and 1 before it
    // breathes out to 1.03 and 0.5).
    double outerScale() const;
    double outerOpacity() const;
    bool showsBadge() const { return busy_ || badge_.has_value(); }
    bool showsSpinner() const { return busy_; }

    static constexpr double kSide = 148;
    QSize sizeHint() const override { return QSize(int(kSide), int(kSide)); }
    // How often the still parts (inner ring, disc, symbol and its glow, the
    // badge) were drawn afresh (tests).
    int stillDraws() const { return stillDraws_; }
    // Draws every part directly on each paint (tests compare the two).
    void setKeepsStill(bool keep) {
        keepsStill_ = keep;
        update();
    }

protected:
    void paint(QPainter& painter) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void spin();
    // Everything but the breathing outer ring and the spinner's arc.
    void paintStill(QPainter& p);
    // The still parts as last drawn, and what they were drawn for.
    QImage still_;
    std::tuple<QSize, double, QRgb, int, bool, bool> stillKey_;
    int stillDraws_ = 0;
    bool keepsStill_ = true;
    Symbol symbol_;
    std::optional<Symbol> badge_;
    QColor accent_;
    bool busy_;
    bool breathed_ = false;
    TimedValue breathe_;
    TimedValue spinner_;
    NeonGlow glow_;
};

struct StateHeroContent {
    std::optional<QString> eyebrow;
    QString title;
    std::optional<QString> message;
    QColor accent;
    std::optional<QString> actionTitle;
    std::optional<Symbol> actionSymbol;
    std::function<void()> action;
    std::optional<QString> secondaryTitle;
    std::optional<Symbol> secondarySymbol;
    std::function<void()> secondary;
    std::optional<QString> footnote;
    Symbol footnoteSymbol = "info.circle";
};

// The hero a tool shows while it cannot read what it needs from a desktop
// service: ask for access, access turned off, or no service answering.
// The buttons are the same for every such tool; the words are its own.
enum class AccessFace { ask, denied, unavailable };
struct AccessHeroTexts {
    QString eyebrow;
    QString footnote;
    QString askTitle, askMessage;
    QString deniedTitle, deniedMessage;
    QString unavailableTitle, unavailableMessage;
};
StateHeroContent accessHeroContent(const AccessHeroTexts& texts, AccessFace face, QColor accent,
                                   std::function<void()> action);

class StateHero : public Component {
public:
    // `art` (usually a HeroGlyph) is drawn on the left in a 150-point square.
    StateHero(StateHeroContent content, QWidget* art, QWidget* parent = nullptr);

    AccentButton* actionButton() const { return actionButton_; }
    ChipButton* secondaryButton() const { return secondaryButton_; }
    QWidget* art() const { return art_; }
    // The eyebrow as shown (upper-cased).
    std::optional<QString> eyebrowText() const;
    // Whether the row of buttons is laid out (it is whenever a title for
    // either button is given, even when no button can be shown).
    bool hasButtonRow() const;

    struct Layout {
        QRectF art, column;
        std::optional<QRectF> eyebrow;
        QRectF title;
        std::optional<QRectF> message;
        std::optional<QRectF> buttons;
        std::optional<QRectF> footnote;
    };
    Layout layout() const;
    // What a frame of stage `i`'s rise from `fromOffset` to `toOffset`
    // repaints: the band its rows move through.
    QRect stageBand(int i, double fromOffset, double toOffset) const;

    QSize sizeHint() const override;

protected:
    void paint(QPainter& painter) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    static constexpr double kBandMargin = 4;
    // The stages whose rows rise with the hero's own springs; the art (0)
    // and the buttons (3) carry their own entrances.
    static constexpr std::array<int, 3> kRisingStages{1, 2, 4};
    // The rows that rise and fade with stage `i`.
    static std::vector<QRectF> stageRows(const Layout& l, int i);
    void stageMoved(int i);
    Layout layoutFor(double width, double height) const;
    double stageOpacity(int index) const;
    double stageOffset(int index) const;
    StateHeroContent c_;
    QWidget* art_;
    AccentButton* actionButton_ = nullptr;
    ChipButton* secondaryButton_ = nullptr;
    bool entered_ = false;
    // Entrances of the column's rows: eyebrow and title (1), message (2),
    // footnote (4); the art and the buttons carry their own.
    std::array<SpringValue, 5> stages_;
    // Where each stage's rows were last painted (its offset then).
    std::array<std::optional<double>, 5> paintedOffset_;
};

class StepChip : public QWidget {
public:
    StepChip(std::optional<Symbol> symbol, QString value, QColor accent, bool canDecrease, bool canIncrease,
             QString label, std::function<void()> decrease, std::function<void()> increase,
             QWidget* parent = nullptr);
    void setValue(const QString& value);
    void setLimits(bool canDecrease, bool canIncrease);

    Component* minusButton() const { return minus_; }
    Component* plusButton() const { return plus_; }
    QWidget* valueView() const { return value_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    Component* minus_;
    Component* plus_;
    QWidget* value_;
};

} // namespace Quorvel
