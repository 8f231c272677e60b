#pragma once
// The base of the design system's widgets: painted with QPainter from
// plain values, with the feedback they share: hover tracked with the press
// spring, a pressed label that shrinks (PressableStyle, 0.95) or squashes
// and darkens (SpringyPressStyle), a click that runs the action, and an
// optional entrance. The entrance, the press and a subclass's hover growth
// move the component with all its children (see GrabbedTransition).
// Observes no store.
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Quorvel {

class Entrance;
class NeonPictureGlow;

// How a pressed component answers.
struct PressStyle {
    double scale = 1;          // label scale while pressed
    QuorvelKit::Spring spring; // how it springs
    double darken = 0;         // brightness taken off while pressed
    // The shared button style: 0.95 with the press spring.
    static PressStyle pressable();
    // The springy style of the state panels: a given scale, a bouncy
    // spring and slightly darker while held.
    static PressStyle springy(double scale);
    static PressStyle none() { return {1, {}, 0}; }
};

class Component : public QWidget {
public:
    explicit Component(QWidget* parent = nullptr);
    ~Component() override;

    bool isHovered() const { return hover_; }
    bool isPressed() const { return pressed_; }
    // 0 … 1, following the hover flag with the press spring.
    double hoverAmount() const { return hoverAmount_.value(); }
    // The current press scale (1 at rest).
    double pressScale() const { return pressScale_.value(); }
    // How much darker the springy style draws the label now (0 at rest).
    double pressDarkness() const;

    // Makes the component a button running `action` on click. A button
    // takes the keyboard as well (see setKeyboardReachable), with the ring's
    // default shape, unless its focus was set otherwise before.
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(action_); }
    void setPressStyle(PressStyle style) { pressStyle_ = style; }

    // Gives the component the shared entrance (index) or a list item's.
    void setAppearIndex(int index);
    void setStaggerIndex(int index);
    Entrance* entrance() const { return entrance_; }

    // Simulates a click (tests, keyboard activation).
    void click();

    // Tab reaches the component and Space or Return presses it; while it
    // has the keyboard and the keyboard is in use (FocusVisible) it wears
    // the panel's focus ring, a rounded rectangle of `radius` (0: half the
    // height, a circle or capsule) just inside its edge.
    void setKeyboardReachable(double ringRadius);
    // The ring's colour and width, shared with controls that draw their own.
    static QColor focusRingColor();
    static constexpr double kFocusRingWidth = 1.5;
    static void paintFocusRing(QPainter& painter, const QRectF& around, double radius);
    // Whether the ring shows now.
    bool ringShows() const;

protected:
    // Draws the component; the painter is already antialiased. Entrance,
    // press and hover scales are applied to the picture of the whole
    // component, children included, not here.
    virtual void paint(QPainter& painter) = 0;
    // The scale the component grows to while fully hovered (1: none).
    virtual double hoverScale() const { return 1; }
    // Where the ring goes: by default just inside the edge, with the radius
    // given to setKeyboardReachable, else a circle or capsule for a small
    // control and softly rounded corners for a large one.
    virtual QRectF focusRingRect() const;
    virtual double focusRingRadius() const;
    // The neon look's glow around everything the component draws, outside
    // its rectangle, in the colour `color` gives at the time.
    void setGlow(double radius, std::function<QColor()> color);

    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    // A button that takes the keyboard focus (by Tab) is pressed with Space
    // or Return, which it keeps from the window's shortcuts.
    void keyPressEvent(QKeyEvent*) override;
    bool event(QEvent*) override;

    void setHovered(bool hover);
    // Draws the ring while the keyboard is on the component or on its focus
    // proxy (a field's editor), without taking Tab itself.
    void wearFocusRing(double radius);

private:
    // Hands the press and hover scales to the component's transition.
    void scaled();

    bool hover_ = false;
    bool pressed_ = false;
    SpringValue hoverAmount_;
    SpringValue pressScale_;
    PressStyle pressStyle_;
    std::function<void()> action_;
    Entrance* entrance_ = nullptr;
    std::unique_ptr<NeonPictureGlow> glow_;
    bool ring_ = false;     // draws the focus ring
    double ringRadius_ = -1; // < 0: the default shape
};

} // namespace Quorvel
