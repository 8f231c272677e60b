#pragma once
// Whether the keyboard is in use, so that focus rings show: a key that moves
// the keyboard (Tab, Shift+Tab, the arrows, Home, End, Page Up and Down)
// turns the rings on; a pointer press anywhere in the application turns
// them off, so no ring is left on a control the user stopped looking at.
// A window opened from the keyboard (the hot key) turns them on as well.
//
// One state for the whole application, as there is one keyboard. It
// watches the application's input from its first use; at rest it costs a
// type check per event and runs no timer.
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace Quorvel {

class FocusVisible : public QObject {
    Q_OBJECT
public:
    static FocusVisible& shared();

    static bool isOn();
    static void setOn(bool on);

    // Whether `widget` wears the ring now: it has the keyboard (its window
    // is active and it is the focus widget) and the keyboard is in use.
    static bool ringShows(const QWidget* widget);

    // For a ringed control about to act on Space or Return. While the rings
    // are hidden the key acts on nothing the user can see: it only brings
    // the ring back (true: do not act). A control that took the keyboard
    // from the pointer press the user just made acts as the press meant.
    static bool revealInstead(const QWidget* widget);

    // Whether `key` moves the keyboard rather than acting.
    static bool isMovingKey(int key);
    // Whether `event` is a key that presses a control: Space, Return or
    // Enter without a modifier (the keypad's Enter carries the keypad's
    // flag, which counts as none).
    static bool isPressKey(const QKeyEvent* event);

Q_SIGNALS:
    void changed(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusVisible();
    void set(bool on);

    bool on_ = false;
    QPointer<QWidget> pointerFocused_;
};

} // namespace Quorvel
