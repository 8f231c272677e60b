#pragma once
// A view on its way out of a plain container: the view goes at once, and a
// stand-in in its place shows its last picture fading out under whatever
// comes next, then goes too. Under Reduce Motion nothing stays behind.
#include "Quorvel/Design/Motion/GrabbedTransition.h"

#include <QWidget>

namespace Quorvel {

class FadeAway : public QWidget {
public:
    // Puts the fading picture of `view` in its place and deletes `view`
    // (later, so a caller inside its signal is safe). Returns the stand-in,
    // or nullptr when there is nothing to fade.
    static FadeAway* replace(QWidget* view, double duration);

    double opacity() const { return picture_.opacity(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    explicit FadeAway(QWidget* parent);
    LeavingPicture picture_;
};

} // namespace Quorvel
