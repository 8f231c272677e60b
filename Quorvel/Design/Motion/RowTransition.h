#pragma once
// A row of a column that comes and goes (a settings row shown only for one
// choice): it slides in from its top edge while it fades in, and leaves the
// same way before it hides. Its height grows and shrinks with it, so the
// rows below slide to make room and to close the gap instead of jumping.
// It is drawn inside its own place only, so it never covers the row above
// it. Under Reduce Motion it shows and hides at once. Nothing ticks once it
// has arrived or gone.
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

namespace Quorvel {

class GrabbedTransition;

class RowTransition : public QObject {
    Q_OBJECT
public:
    // The row's transition, made on first use; it starts in the row's
    // present state (shown unless the row is hidden).
    static RowTransition* of(QWidget* row);

    // Brings the row in or takes it out with `spring`.
    void setShown(bool shown, QuorvelKit::Spring spring);
    bool shown() const { return shown_; }
    // 0 gone … 1 in place (a spring may overshoot slightly).
    double progress() const { return progress_.value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit RowTransition(QWidget* row);
    void moved();
    // While moving, the row's height follows the motion and its content
    // keeps its full height, laid out from the row's bottom edge up.
    void beginSizing();
    void endSizing();
    void placeContent();
    int naturalHeight() const;
    QWidget* row_;
    QPointer<GrabbedTransition> transition_;
    SpringValue progress_{0, 0.002};
    bool shown_;
    bool sizing_ = false;
    int natural_ = 0;
    int height_ = 0;
    QSize savedMinimum_;
    QSize savedMaximum_;
};

} // namespace Quorvel
