#include "Quorvel/Design/Motion/RowTransition.h"

#include "Quorvel/Design/Motion/GrabbedTransition.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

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
    // Nothing to watch while the column is off screen (a page being
    // built): the row takes its place at once.
    const QWidget* column = row_->parentWidget();
    if (!column || !column->isVisible()) {
        progress_.setValue(shown ? 1 : 0);
    } else {
        // The full height is measured while the row still has its own
        // layout; a row already moving keeps the height it had.
        if (!sizing_) natural_ = shown ? naturalHeight() : row_->height();
        progress_.setTarget(shown ? 1 : 0, spring);
    }
    if (shown) row_->show();
    moved();
}

int RowTransition::naturalHeight() const {
    // A hidden row may never have been laid out: its width is the one its
    // column will give it, the column's inside.
    int width = row_->width();
    if (const QWidget* column = row_->parentWidget()) {
        width = column->contentsRect().width();
        if (const QLayout* columnLayout = column->layout()) {
            const QMargins margins = columnLayout->contentsMargins();
            width -= margins.left() + margins.right();
        }
    }
    if (QLayout* layout = row_->layout()) {
        if (layout->hasHeightForWidth() && width > 0) return layout->totalHeightForWidth(width);
        return layout->totalSizeHint().height();
    }
    if (row_->hasHeightForWidth() && width > 0) return row_->heightForWidth(width);
    return row_->sizeHint().height();
}

void RowTransition::beginSizing() {
    if (sizing_) return;
    sizing_ = true;
    savedMinimum_ = row_->minimumSize();
    savedMaximum_ = row_->maximumSize();
    // The content is placed by hand while the row's height moves: its own
    // layout would squeeze it into the row's passing height.
    if (QLayout* layout = row_->layout()) layout->setEnabled(false);
    row_->installEventFilter(this);
}

void RowTransition::endSizing() {
    if (!sizing_) return;
    sizing_ = false;
    row_->removeEventFilter(this);
    row_->setMinimumSize(savedMinimum_);
    row_->setMaximumSize(savedMaximum_);
    if (QLayout* layout = row_->layout()) {
        layout->setEnabled(true);
        layout->setGeometry(QRect(QPoint(0, 0), QSize(row_->width(), std::max(row_->height(), natural_))));
        layout->invalidate();
    }
}

void RowTransition::placeContent() {
    QLayout* layout = row_->layout();
    if (!layout) return;
    // The content keeps its full height and its bottom edge sits on the
    // row's: it slides down from behind the row's top edge as the row
    // grows. Each piece is stacked as the row's column stacks it at rest.
    const QMargins margins = layout->contentsMargins();
    const int width = row_->width() - margins.left() - margins.right();
    const int spacing = std::max(0, layout->spacing());
    int y = height_ - natural_ + margins.top();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item || item->isEmpty()) continue;
        const int h = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        if (QWidget* piece = item->widget()) piece->setGeometry(margins.left(), y, width, h);
        y += h + spacing;
    }
}

bool RowTransition::eventFilter(QObject* watched, QEvent* event) {
    if (watched == row_ && event->type() == QEvent::Resize && sizing_) placeContent();
    return QObject::eventFilter(watched, event);
}

void RowTransition::moved() {
    const bool moving = progress_.isAnimating();
    if (!moving) {
        endSizing();
        if (!shown_) row_->hide();
        if (transition_) {
            transition_->setFrame(this, {});
            transition_->setClip(std::nullopt);
        }
        return;
    }
    beginSizing();
    const double v = std::clamp(progress_.value(), 0.0, 1.0);
    height_ = int(std::lround(natural_ * v));
    row_->setFixedHeight(height_);
    placeContent();
    if (!transition_) transition_ = GrabbedTransition::of(row_);
    if (!transition_) return;
    transition_->setClip(QRectF(0, 0, row_->width(), height_));
    transition_->setFrame(this, {v, {}, 1});
}

} // namespace Quorvel
