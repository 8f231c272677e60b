#pragma once
// A row of a column that comes and goes (a settings row shown only for one
// choice): it slides in from its top edge while it fades in, and leaves the
// same way before it hides. It is drawn inside its own place only, so it
// never covers the row above it. Under Reduce Motion it shows and hides at
// once. Nothing ticks once it has arrived or gone.
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QObject>
#include <QPointer>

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

private:
    explicit RowTransition(QWidget* row);
    void moved();
    QWidget* row_;
    QPointer<GrabbedTransition> transition_;
    SpringValue progress_{0, 0.002};
    bool shown_;
};

} // namespace Quorvel
