#pragma once
// Moving a widget together with everything inside it. A transform on a
// widget's own painter moves only what that widget paints itself; its
// children stay where they are and pop in at once. GrabbedTransition draws
// the widget's whole subtree as one picture while it fades, moves or
// scales, and steps aside (live painting, no buffer) once it is at rest.
// LeavingPicture keeps the last picture of a view that is gone and fades
// it out where the view stood.
//
// Qt leaves out what lies under a widget's opaque children (an
// autoFillBackground widget) even when an ancestor fades them: views that
// fade paint their backgrounds with QPainter, as the design's widgets do.
//
// Both are driven from outside: the animated values live with their owner
// and tick on the animation driver; these only paint. Nothing runs once the
// values have settled.
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QGraphicsEffect>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace Quorvel {

class GrabbedTransition : public QGraphicsEffect {
public:
    // How the picture of the subtree is drawn: faded, moved, and scaled
    // about the widget's centre.
    struct Frame {
        double opacity = 1;
        QPointF offset;
        double scale = 1;
        bool atRest() const { return opacity >= 1 && offset.isNull() && scale == 1; }
    };

    // The widget's transition, installed on first use. nullptr when the
    // widget carries another kind of graphics effect: it then keeps that
    // effect and shows its motion-free look.
    static GrabbedTransition* of(QWidget* widget);
    // The widget's transition if it has one; installs nothing.
    static GrabbedTransition* find(const QWidget* widget);

    // Sets the part of the motion `mover` (an entrance, the hover, a fade)
    // adds: the movers' opacities and scales multiply, their offsets add.
    // A rest frame takes the mover's part away.
    void setFrame(const void* mover, Frame frame);
    // Every mover together.
    Frame frame() const { return frame_; }
    // Draws the subtree only inside `clip` (widget coordinates) while one
    // is set, at rest too: a body that grows around its content. Unlike a
    // widget mask, a new clip costs no new picture.
    void setClip(std::optional<QRectF> clip);
    std::optional<QRectF> clip() const { return clip_; }
    // Whether the subtree is drawn as a picture now.
    bool isMoving() const { return !frame_.atRest() || clip_.has_value(); }
    // How often the subtree was drawn into the picture (tests).
    int grabs() const { return grabs_; }
    // How often only changed parts were drawn into it (tests).
    int partRedraws() const { return partRedraws_; }

    // Asks for `rect` of `child` (its own coordinates) to be repainted, as
    // QWidget::update(rect) does, with the same promise: nothing outside
    // it has changed. While an ancestor's transition shows the subtree as a
    // picture, only that part of the picture is drawn afresh, not the whole
    // subtree (a chart drawing in while its card rises); a picture moving
    // inside another's is such a part of it. Any other change inside still
    // draws the whole picture again.
    static void updatePart(QWidget* child, const QRect& rect);

    // Something drawn under the picture from the picture itself, at rest
    // as well (a glow). `margin` says how far it reaches outside the widget
    // now; 0 draws nothing and costs nothing.
    using Backdrop = std::function<void(QPainter& painter, const QPixmap& picture, const QPointF& at)>;
    void setBackdrop(Backdrop paint, std::function<double()> margin);
    // The backdrop's margin may have changed (it came or went): the effect
    // switches on or off and repaints.
    void backdropChanged() { apply(); }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    explicit GrabbedTransition(QWidget* widget);
    double backdropMargin() const { return backdropMargin_ ? std::max(0.0, backdropMargin_()) : 0; }
    // Where the widget's rectangle lands under `frame`.
    static QRectF placed(const QRectF& rect, const Frame& frame);
    void apply();
    // Whether the picture still shows the subtree as Qt last drew it,
    // save for the parts noted since.
    bool pictureCurrent(double ratio) const;
    // Notes `rect` of `from` (its coordinates) as changed in the nearest
    // picture shown above it, and has that repainted. False when there is
    // none, or it is to be drawn whole anyway.
    static bool takePart(QWidget* from, const QRect& rect);
    // Has the picture's place repainted.
    void repaintPicture();

    QWidget* widget_;
    std::vector<std::pair<const void*, Frame>> movers_;
    Frame frame_;
    std::optional<QRectF> clip_;
    // The area the moving picture has covered since it left its rest: it
    // only grows while the motion lasts, so each frame repaints it without
    // asking the parent to lay out anything.
    QRectF reach_;
    // The picture as Qt drew it, sharing Qt's own copy: once it stands
    // alone, something inside asked to be repainted.
    QPixmap picture_;
    // A copy of it with the noted parts drawn afresh; null while none were.
    QPixmap withParts_;
    QPoint pictureAt_;
    QRegion pictureMask_;
    // Parts changed since the picture was drawn (widget coordinates).
    QRegion changedParts_;
    // Enabled since the picture was last drawn: Qt holds no copy of it, so
    // the next frame draws the subtree afresh in any case.
    bool qtCopyGone_ = false;
    int grabs_ = 0;
    int partRedraws_ = 0;
    Backdrop backdrop_;
    std::function<double()> backdropMargin_;
};

// The last picture of a view that went away. The owner takes it just
// before dropping the view, paints it under whatever comes next, and it
// fades out and lets go of the picture when done.
class LeavingPicture {
public:
    // `repaint` is asked to repaint an area of the owner's widget.
    explicit LeavingPicture(std::function<void(const QRect&)> repaint);

    // Takes the picture of `view` as it shows now, at its place in its
    // parent, and starts fading it out over `duration` seconds. Under
    // Reduce Motion, or for an empty view, nothing is kept.
    void take(QWidget* view, double duration,
              QuorvelKit::TimingCurve curve = QuorvelKit::TimingCurve::easeOut());
    // The same, fading out with `spring` (a view that leaves inside the
    // same spring that brings the next one in).
    void take(QWidget* view, QuorvelKit::Spring spring);
    // Drops the picture now.
    void clear();

    bool isShowing() const { return !picture_.isNull(); }
    bool isAnimating() const { return opacity_.isAnimating() || springOpacity_.isAnimating(); }
    // Where it is drawn, in the coordinates of the view's parent.
    QRect rect() const { return rect_; }
    double opacity() const {
        return std::clamp(onSpring_ ? springOpacity_.value() : opacity_.value(), 0.0, 1.0);
    }
    void paint(QPainter& painter) const;

private:
    std::function<void(const QRect&)> repaint_;
    QPixmap picture_;
    // Grabs the view; false when there is nothing to keep.
    bool grab(QWidget* view);

    QRect rect_;
    TimedValue opacity_{0};
    SpringValue springOpacity_{0, 0.002};
    bool onSpring_ = false;
};

} // namespace Quorvel
