#pragma once
// The base of the design system's widgets: painted with QPainter from
// plain values, with the feedback they share: hover tracked with the press
// spring, a pressed label that shrinks (PressableStyle, 0.95) or squashes
// and darkens (SpringyPressStyle), a click that runs the action, and an
// optional entrance. Observes no store.
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QWidget>
#include <functional>

namespace Quorvel {

class Entrance;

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

    // Makes the component a button running `action` on click.
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(action_); }
    void setPressStyle(PressStyle style) { pressStyle_ = style; }

    // Gives the component the shared entrance (index) or a list item's.
    void setAppearIndex(int index);
    void setStaggerIndex(int index);
    Entrance* entrance() const { return entrance_; }

    // Simulates a click (tests, keyboard activation).
    void click();

protected:
    // Draws the component; the painter is already antialiased and carries
    // the entrance and the press transform.
    virtual void paint(QPainter& painter) = 0;

    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

    void setHovered(bool hover);

private:
    bool hover_ = false;
    bool pressed_ = false;
    SpringValue hoverAmount_;
    SpringValue pressScale_;
    PressStyle pressStyle_;
    std::function<void()> action_;
    Entrance* entrance_ = nullptr;
};

} // namespace Quorvel
