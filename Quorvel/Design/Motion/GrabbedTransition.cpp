#include "Quorvel/Design/Motion/GrabbedTransition.h"

#include <QPaintDevice>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Quorvel {

GrabbedTransition* GrabbedTransition::find(const QWidget* widget) {
    return widget ? dynamic_cast<GrabbedTransition*>(widget->graphicsEffect()) : nullptr;
}

GrabbedTransition* GrabbedTransition::of(QWidget* widget) {
    if (!widget) return nullptr;
    if (auto* existing = find(widget)) return existing;
    if (widget->graphicsEffect()) return nullptr;
    auto* transition = new GrabbedTransition(widget);
    widget->setGraphicsEffect(transition);
    return transition;
}

GrabbedTransition::GrabbedTransition(QWidget* widget) : QGraphicsEffect(widget), widget_(widget) {
    // At rest the widget paints itself directly, with no buffer in between.
    setEnabled(false);
}

void GrabbedTransition::setBackdrop(Backdrop paint, std::function<double()> margin) {
    backdrop_ = std::move(paint);
    backdropMargin_ = std::move(margin);
    apply();
}

void GrabbedTransition::setFrame(const void* mover, Frame frame) {
    auto it =
        std::find_if(movers_.begin(), movers_.end(), [mover](const auto& m) { return m.first == mover; });
    if (frame.atRest()) {
        if (it == movers_.end()) return;
        movers_.erase(it);
    } else if (it == movers_.end()) {
        movers_.emplace_back(mover, frame);
    } else {
        it->second = frame;
    }
    Frame all;
    for (const auto& [who, f] : movers_) {
        all.opacity *= std::clamp(f.opacity, 0.0, 1.0);
        all.offset += f.offset;
        all.scale *= f.scale;
    }
    frame_ = all;
    apply();
}

void GrabbedTransition::setClip(std::optional<QRectF> clip) {
    if (clip == clip_) return;
    clip_ = clip;
    apply();
}

QRectF GrabbedTransition::placed(const QRectF& rect, const Frame& frame) {
    const QPointF c = rect.center();
    const QSizeF size = rect.size() * std::max(0.0, frame.scale);
    return QRectF(c - QPointF(size.width() / 2, size.height() / 2), size).translated(frame.offset);
}

void GrabbedTransition::apply() {
    // A backdrop that draws nothing in this look (the glow outside neon)
    // needs no effect either: at rest the widget then paints itself, as Qt
    // draws an enabled effect's at-rest source into nothing in some paths
    // (rendering a window into an image).
    const bool wanted = isMoving() || backdropMargin() > 0;
    const QRectF rest(widget_->rect());
    if (!isMoving()) {
        picture_ = QPixmap();
        withParts_ = QPixmap();
        changedParts_ = QRegion();
        if (!reach_.isNull()) {
            reach_ = QRectF();
            updateBoundingRect();
        }
    } else {
        // A new reach costs Qt a repaint of the whole parent, and the loss of
        // every enclosing picture: it starts with the antialiasing pixel
        // round the rest and grows by whole pixels, so a rise settling into
        // place (or its slight overshoot) does not widen it on every frame.
        const QRectF now = placed(rest, frame_).adjusted(-1, -1, 1, 1);
        const QRectF covered = reach_.isNull() ? rest.adjusted(-1, -1, 1, 1) : reach_;
        if (!covered.contains(now)) {
            reach_ = QRectF(covered.united(now).toAlignedRect());
            updateBoundingRect();
        }
    }
    if (isEnabled() != wanted) {
        // Qt lets go of its copy of the picture when the effect is enabled.
        if (wanted) qtCopyGone_ = true;
        setEnabled(wanted);
    }
    // Repaints the reach only; the picture stays, as nothing inside changed.
    if (wanted) repaintPicture();
}

QRectF GrabbedTransition::boundingRectFor(const QRectF& rect) const {
    QRectF r = reach_.isNull() ? rect : rect.united(reach_);
    if (const double m = std::ceil(backdropMargin()); m > 0) r.adjust(-m, -m, m, m);
    return r;
}

void GrabbedTransition::sourceChanged(ChangeFlags flags) {
    if (flags & (SourceDetached | SourceBoundingRectChanged)) {
        picture_ = QPixmap();
        withParts_ = QPixmap();
    }
}

bool GrabbedTransition::pictureCurrent(double ratio) const {
    // Qt keeps its own shared copy of the picture it draws for an effect,
    // and lets go of that copy as soon as anything in the subtree asks to
    // be repainted. So while ours is still shared, nothing inside has
    // changed but the parts noted. A new mask (a body that grows around its
    // content) shows more of it.
    return !picture_.isNull() && !picture_.isDetached() &&
           picture_.size() == (QSizeF(widget_->size()) * ratio).toSize() &&
           picture_.devicePixelRatio() == ratio && pictureMask_ == widget_->mask();
}

bool GrabbedTransition::takePart(QWidget* from, const QRect& rect) {
    for (QWidget* w = from; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        GrabbedTransition* t = find(w);
        if (!t || !t->isEnabled()) continue;
        if (t->picture_.isNull() || t->picture_.isDetached()) {
            // A picture to be drawn whole anyway needs no part noted, but
            // it is a changed part of any picture around it, which a plain
            // repaint here would have drawn whole as well. Without a
            // picture of ours, Qt may still hold its copy (dropped by a
            // bounding-rect change or at rest under a backdrop), and only a
            // plain repaint renews that.
            if (t->picture_.isNull() && !t->qtCopyGone_) return false;
            t->repaintPicture();
            return true;
        }
        const QRect part(from->mapTo(w, rect.topLeft()), rect.size());
        t->changedParts_ += part & w->rect();
        t->repaintPicture();
        return true;
    }
    return false;
}

void GrabbedTransition::repaintPicture() {
    // Inside another moving picture, only this one's place in it is drawn
    // again; Qt's own repaint here would have that one drawn whole.
    if (QWidget* parent = widget_->isWindow() ? nullptr : widget_->parentWidget()) {
        const QRect place =
            boundingRectFor(QRectF(widget_->rect())).toAlignedRect().translated(widget_->pos());
        if (takePart(parent, place)) return;
    }
    // Repaints where the picture shows; Qt's copy of it stays.
    update();
}

void GrabbedTransition::updatePart(QWidget* child, const QRect& rect) {
    if (child && !takePart(child, rect)) child->update(rect);
}

void GrabbedTransition::draw(QPainter* painter) {
    // A widget of no width or height (a row that has shrunk to nothing but
    // not yet faded out) shows nothing, and Qt's picture of it would be a
    // null pixmap that it then tries to paint into.
    if (widget_->width() <= 0 || widget_->height() <= 0) return;
    const double margin = backdrop_ ? backdropMargin() : 0;
    if (!isMoving() && margin <= 0) {
        drawSource(painter);
        return;
    }
    const double opacity = std::clamp(frame_.opacity, 0.0, 1.0);
    if (opacity <= 0) return; // nothing to see, so nothing to draw into a picture

    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Something inside changed beyond the parts noted: the subtree is drawn
    // afresh (a gauge filling while its card rises keeps filling).
    if (!pictureCurrent(ratio)) {
        picture_ = sourcePixmap(Qt::LogicalCoordinates, &pictureAt_, QGraphicsEffect::NoPad);
        withParts_ = QPixmap();
        pictureMask_ = widget_->mask();
        changedParts_ = QRegion();
        qtCopyGone_ = false;
        ++grabs_;
    } else if (!changedParts_.isEmpty()) {
        // Only the noted parts, cleared and drawn as Qt draws the subtree
        // for the picture (here, inside the effect's drawing, the subtree
        // paints itself rather than through this effect).
        if (withParts_.isNull()) withParts_ = picture_.copy();
        {
            QPainter clear(&withParts_);
            clear.setCompositionMode(QPainter::CompositionMode_Source);
            clear.translate(-pictureAt_);
            for (const QRect& r : changedParts_)
                clear.fillRect(r, Qt::transparent);
        }
        // Qt places the region's corner, not the widget's, at the offset.
        widget_->render(&withParts_, changedParts_.boundingRect().topLeft() - pictureAt_, changedParts_,
                        QWidget::DrawChildren);
        changedParts_ = QRegion();
        ++partRedraws_;
    }
    const QPixmap& picture = withParts_.isNull() ? picture_ : withParts_;
    if (picture.isNull()) return;

    painter->save();
    painter->setOpacity(painter->opacity() * opacity);
    if (clip_) painter->setClipRect(*clip_, Qt::IntersectClip);
    if (isMoving()) {
        const QPointF c = QRectF(widget_->rect()).center();
        painter->translate(frame_.offset + c);
        painter->scale(frame_.scale, frame_.scale);
        painter->translate(-c);
        if (frame_.scale != 1) painter->setRenderHint(QPainter::SmoothPixmapTransform);
    }
    if (margin > 0) backdrop_(*painter, picture, QPointF(pictureAt_));
    painter->drawPixmap(pictureAt_, picture);
    painter->restore();
}

// MARK: LeavingPicture

LeavingPicture::LeavingPicture(std::function<void(const QRect&)> repaint) : repaint_(std::move(repaint)) {
    for (Animation* a : std::initializer_list<Animation*>{&opacity_, &springOpacity_}) {
        a->setOnChange([this] {
            if (repaint_ && !rect_.isEmpty()) repaint_(rect_);
        });
        a->setOnSettled([this] { clear(); });
    }
}

bool LeavingPicture::grab(QWidget* view) {
    clear();
    if (!view || !view->isVisible() || view->size().isEmpty()) return false;
    picture_ = view->grab();
    rect_ = view->geometry();
    return true;
}

void LeavingPicture::take(QWidget* view, double duration, QuorvelKit::TimingCurve curve) {
    if (!grab(view)) return;
    onSpring_ = false;
    opacity_.setValue(1);
    opacity_.animateTo(0, duration, curve);
    if (!opacity_.isAnimating()) clear();
}

void LeavingPicture::take(QWidget* view, QuorvelKit::Spring spring) {
    if (!grab(view)) return;
    onSpring_ = true;
    springOpacity_.setValue(1);
    springOpacity_.setTarget(0, spring);
    if (!springOpacity_.isAnimating()) clear();
}

void LeavingPicture::clear() {
    if (picture_.isNull()) return;
    picture_ = QPixmap();
    opacity_.setValue(0);
    springOpacity_.setValue(0);
    if (repaint_ && !rect_.isEmpty()) repaint_(rect_);
}

void LeavingPicture::paint(QPainter& painter) const {
    if (picture_.isNull()) return;
    const double o = opacity();
    if (o <= 0) return;
    painter.save();
    painter.setOpacity(painter.opacity() * o);
    painter.drawPixmap(rect_.topLeft(), picture_);
    painter.restore();
}

} // namespace Quorvel
