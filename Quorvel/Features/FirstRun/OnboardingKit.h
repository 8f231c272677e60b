#pragma once
// The first run's own look: a near-black canvas, white text at three
// strengths, faint surfaces and hairlines, one success green, two springs,
// the tool colours of a look passed in (not the saved one), and the small
// controls every onboarding view draws with: the entrance, the press feel,
// the design system's two buttons in this look, key caps, a selectable card
// and a check mark that draws itself.
#include "QuorvelKit/Base/Motion.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/PlainButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace Quorvel {

class GrabbedTransition;

namespace OB {
QColor background();    // #050506
QColor primaryText();   // white
QColor secondaryText(); // white at 62 %
QColor tertiaryText();  // white at 38 %
QColor surface();       // white at 5.5 %
QColor surfaceHover();  // white at 9 %
QColor hairline();      // white at 9 %
QColor green();         // #39FF88
QColor white(double opacity);
QColor rgb(std::uint32_t hex, double opacity = 1);
inline constexpr QuorvelKit::Spring kSpring{0.42, 0.84, 0};
inline constexpr QuorvelKit::Spring kPressSpring{0.26, 0.86, 0};
} // namespace OB

// The tool colours of one look.
struct LookPalette {
    QuorvelKit::ThemeStyle style = QuorvelKit::ThemeStyle::neon;
    // Minimal: white for every tool; playful and neon: their own column.
    QColor accent(QuorvelKit::ToolID tool) const;
    // Neon: the neon column; minimal and playful: the playful column.
    QColor tint(QuorvelKit::ToolID tool) const;
};

// The entrance: the widget fades in while it rises 10 points into place,
// after 0.045 s × min(index, 12) + delay, with OB.spring. Under Reduce
// Motion it only fades (the fade still animates). Starts when the widget is
// first shown; plays once in the widget's life.
class OBAppear : public QObject {
public:
    static OBAppear* attach(QWidget* widget, int index, double delay = 0);
    static OBAppear* of(const QWidget* widget);
    double wait() const { return wait_; }
    bool shown() const { return shown_; }
    double opacity() const;
    double offsetY() const;
    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OBAppear(QWidget* widget, double wait);
    void moved();
    QWidget* widget_;
    QPointer<GrabbedTransition> transition_;
    double wait_;
    bool shown_ = false;
    SpringValue progress_{0};
};

// The press feel every onboarding button shares: its face shrinks to 0.96
// about its centre while pressed, with OB.pressSpring; hover follows the
// pointer with the same spring. Tab reaches it (a click leaves the
// keyboard where it was); while it has the keyboard and the keyboard is in
// use it wears the panel's focus ring over what it paints; Space and
// Return press it, once the ring shows where the keyboard is.
class OBButtonBase : public QAbstractButton {
public:
    explicit OBButtonBase(QWidget* parent = nullptr);
    double pressScale() const { return scale_.value(); }
    double hoverAmount() const { return hover_.value(); }
    bool hovered() const { return hovered_; }
    // Whether the ring shows now.
    bool ringShows() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Scales the painter about the centre by the press.
    void applyPress(QPainter& painter) const;
    // Where the ring goes: by default just inside the edge, a circle or
    // capsule for a small button and softly rounded corners for a card.
    virtual QRectF focusRingRect() const;
    virtual double focusRingRadius() const;

private:
    SpringValue scale_{1};
    SpringValue hover_{0};
    bool hovered_ = false;
};

// The first run's buttons are the design system's in the onboarding look:
// the white capsule is an AccentButton with a soft white halo that grows
// under the pointer (title, then its symbol), the quiet one a PlainButton
// with optional symbols around its title and a faint capsule under the
// pointer. Both shrink to 0.96 while pressed and take the keyboard focus
// by Tab.
namespace OB {
AccentButtonStyle primaryButtonStyle(bool large);
AccentButton* primaryButton(const QString& title, std::optional<Symbol> symbol, bool large,
                            std::function<void()> action, QWidget* parent = nullptr);
PlainButtonStyle textButtonStyle(std::optional<Symbol> symbol, std::optional<Symbol> trailing, QColor color);
PlainButton* textButton(const QString& title, std::optional<Symbol> symbol, std::optional<Symbol> trailing,
                        QColor color, QWidget* parent = nullptr);
// Plain text in a font and colour over whatever is behind it, read out by
// its text.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
// The same with its colour in a style sheet, which wins over the palette a
// parent window sets.
QLabel* styledLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);
} // namespace OB

// A keyboard shortcut drawn as a row of key caps.
class KeyCapsView : public QWidget {
public:
    explicit KeyCapsView(std::vector<QString> keys, QWidget* parent = nullptr);
    static std::vector<QString> split(const QString& shortcut);
    QSize sizeHint() const override;
    // Each cap's rectangle, in order.
    std::vector<QRectF> capRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QString> keys_;
};

// A card face around content: the fill and border of a selectable card.
struct OBCard {
    static void paint(QPainter& painter, const QRectF& rect, bool selected, const QColor& tint, double hover);
};

// A check mark that draws itself inside a ring when first shown.
class DrawnCheck : public QWidget {
public:
    DrawnCheck(double size, QColor color, QWidget* parent = nullptr);
    double ring() const { return ring_.value(); }
    double tick() const { return tick_.value(); }
    double pop() const { return pop_.value(); }
    void start();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double size_;
    QColor color_;
    bool started_ = false;
    TimedValue ring_{0};
    TimedValue tick_{0};
    SpringValue pop_{0};
};

// Draws a symbol at a point size (the registry's face of the system's
// symbols), centred in `rect`.
void drawSymbol(QPainter& painter, Symbol symbol, const QRectF& rect, double pointSize, const QColor& color);

// A short label on a hairline capsule, 26 points high and 20 wider than its
// text: a state or a sample, not a control. `fill` paints under the hairline.
class OBCapsuleLabel : public QLabel {
public:
    OBCapsuleLabel(const QString& text, QColor textColor, std::optional<QColor> fill, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> fill_;
};

} // namespace Quorvel
