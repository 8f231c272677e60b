#include "Quorvel/Design/Motion/RowTransition.h"

#include "Quorvel/Design/Motion/GrabbedTransition.h"

#include <QWidget>

#include <algorithm>

namespace Quorvel {

RowTransition* RowTransition::of(QWidget* row) {
    if (auto* t = row->findChild<RowTransition*>(QString(), Qt::FindDirectChildrenOnly)) return t;
    return new RowTransition(row);
}

RowTransition::RowTransition(QWidget* row) : QObject(row), row_(row), shown_(!row->isHidden()) {
    progress_.setValue(shown_ ? 1 : 0);
    progress_.setOnChange([this] { moved(); });
    progress_.setOnSettled([this] { moved(); });
}

void RowTransition::setShown(bool shown, QuorvelKit::Spring spring) {
    if (shown == shown_) return;
    shown_ = shown;
    // In its place at once, so the column makes room before it slides in.
    if (shown) row_->show();
    // Nothing to watch while the column is off screen (a page being
    // built): the row takes its place at once.
    const QWidget* column = row_->parentWidget();
    if (!column || !column->isVisible())
        progress_.setValue(shown ? 1 : 0);
    else
        progress_.setTarget(shown ? 1 : 0, spring);
    moved();
}

void RowTransition::moved() {
    const bool moving = progress_.isAnimating();
    if (!shown_ && !moving) {
        row_->hide();
        if (transition_) {
            transition_->setFrame(this, {});
            transition_->setClip(std::nullopt);
        }
        return;
    }
    if (shown_ && !moving) {
        if (transition_) {
            transition_->setFrame(this, {});
            transition_->setClip(std::nullopt);
        }
        return;
    }
    if (!transition_) transition_ = GrabbedTransition::of(row_);
    if (!transition_) return;
    const double v = std::clamp(progress_.value(), 0.0, 1.0);
    transition_->setClip(QRectF(row_->rect()));
    transition_->setFrame(this, {v, QPointF(0, -row_->height() * (1 - v)), 1});
}

} // namespace Quorvel
