#pragma once
// The keyboard's way through a window: one chain per window, kept by its
// owner, made of sections (the panel's dock, the shown tool, the header;
// a settings window's sidebar, page and buttons). Tab goes to the next
// control of the chain and wraps at the end; Shift+Tab goes back.
//
// A view hands the chain its controls in order through Keyboard::setOrder;
// without one, its controls are the descendants that take Tab, in reading
// order (line by line, left to right, each container's controls
// together). Containers and scroll areas are never stops; a row of
// choices moved by arrows is one stop.
//
// Only the user moves the keyboard. When the control that has it goes
// away (removed, hidden, disabled), the keyboard goes to its neighbour in
// the same section, the next one, else the one before, passing over text
// fields unless a field went (a Space meant for a button is never typed);
// when the section has none left, or its whole view was replaced (a tool
// switch), to the chain's home section (the panel's dock).
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace Quorvel {

namespace Keyboard {

using Order = std::function<QList<QWidget*>()>;

// `view` lists its own controls, in the order the keyboard takes them.
void setOrder(QWidget* view, Order order);
// The controls of `view` that the keyboard can take now, in order.
QList<QWidget*> controlsOf(const QWidget* view);

// Whether Tab may stop at `widget` now: shown, enabled, taking Tab focus,
// not a scroll area (a text editor aside) and handing its focus to no
// other widget. A view that answers keys of its own takes the focus from
// clicks only, never from Tab: it is a container, not a stop.
bool takesKeyboard(const QWidget* widget);

// Whether the pointer acts on `widget` (a button, a field, a control with
// an action, a widget showing the pointing hand): what a keyboard user
// must be able to reach as well.
bool isPointerTarget(const QWidget* widget);

// Makes a control that is not a Component a keyboard control like one: Tab
// reaches it, the panel's ring is drawn over it (a rounded rectangle of
// `ringRadius` just inside its edge; 0: a circle or capsule) while it has
// the keyboard in use, and Space or Return run `press` once the ring
// shows (default: a button's click()). For a control that paints itself
// (a row, a chip, a tile) and so cannot wear the Component's ring.
void makeReachable(QWidget* control, double ringRadius = 0, std::function<void()> press = {});
// Only the ring, over a control that takes the keyboard and its keys by
// itself (a text editor): drawn while it has the keyboard in use.
void wearRing(QWidget* control, double ringRadius);

// A list of choices the arrows move through: Down and Up go from one item
// to the next or back (staying at the ends), and Down from `lead` (the
// field the list answers, may be null) goes to the first item, Up from the
// first back to `lead`. Tab still takes each item in turn.
void linkArrows(QWidget* lead, const QList<QWidget*>& items);

// The control of `view` the keyboard starts on when its window is opened
// from the keyboard straight onto it (a note's text); none by default.
void setOpeningFocus(QWidget* view, QWidget* control);
// The opening focus declared inside `root`, when it is shown.
QWidget* openingFocus(const QWidget* root);

} // namespace Keyboard

class KeyboardChain : public QObject {
public:
    // `owner` holds every section; it forwards its focusNextPrevChild()
    // here (focusNextPrev), which Qt calls for Tab, Shift+Tab and for a
    // focus widget that hides or is disabled.
    explicit KeyboardChain(QWidget* owner);

    // A section over `area`: a focus anywhere inside it counts as being in
    // it. `stops` lists its controls (default: Keyboard::controlsOf(area)).
    // Sections are walked in the order they were added.
    int addSection(QWidget* area, Keyboard::Order stops = {});
    // Where the keyboard goes when the control that had it went away with
    // everything around it: the first stop of this section (default 0).
    void setHomeSection(int section) { home_ = section; }

    // Every stop, section by section.
    QList<QWidget*> stops() const;
    // The first stop of a section, if it has one.
    QWidget* firstStop(int section) const;

    // Tab (next) or Shift+Tab; also Qt's request to move a focus that went
    // away. Returns whether the chain took it.
    bool focusNextPrev(bool next);

private:
    struct Section {
        QPointer<QWidget> area;
        Keyboard::Order stops;
    };
    struct Place {
        int section = -1;
        int index = -1;
        // The view inside the section's area that held the control: when it
        // goes, so did everything around the control.
        QPointer<QWidget> view;
        QPointer<QWidget> control;
        bool field = false; // the control takes typing
    };

    QList<QWidget*> sectionStops(int section) const;
    int sectionOf(const QWidget* widget) const;
    QWidget* viewOf(int section, QWidget* widget) const;
    bool usable(const QWidget* widget) const;
    void remember(QWidget* focus);
    void lost();
    void repair();

    QWidget* owner_;
    std::vector<Section> sections_;
    int home_ = 0;
    Place place_;
    bool repairing_ = false;
};

} // namespace Quorvel
