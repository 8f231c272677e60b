/*
 * Animates a figure from its old string to its new one with one spring value that runs from 0 to
 * 1. The setters store the two strings, the direction and the spring; paint() only reads them and
 * works out places and opacities from the current value. Widths and offsets come from the tabular
 * helpers in Fonts, so digits share one cell width.
 */
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Design/Tokens/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace Quorvel {

RollingText::RollingText(QString text) : text_(std::move(text)) {}

void RollingText::setText(const QString& text, QuorvelKit::Spring spring, bool countingDown) {
    if (text == text_) return;
    // A change that lands mid-roll starts from what is shown now: the
    // figure that was rolling in becomes the one that leaves.
    previous_ = text_;
    text_ = text;
    countingDown_ = countingDown;
    roll_.setValue(0);
    roll_.setTarget(1, spring);
}

void RollingText::jumpTo(const QString& text) {
    text_ = text;
    // Equal strings make isRolling() false even if the spring still runs, so paint() draws the
    // figure standing still.
    previous_ = text;
    roll_.setValue(1);
}

void RollingText::continueFrom(const RollingText& other, QuorvelKit::Spring spring) {
    text_ = other.text_;
    previous_ = other.previous_;
    countingDown_ = other.countingDown_;
    roll_.setValue(other.roll_.value());
    if (other.isRolling()) roll_.setTarget(1, spring);
}

void RollingText::paint(QPainter& p, const QRectF& rect, Qt::Alignment align, const QFont& font,
                        double travel) const {
    const QFontMetricsF fm(font);
    const double baseline = rect.center().y() + fm.capHeight() / 2;
    const auto leftFor = [&](const QString& s) {
        const double w = Fonts::tabularWidth(font, s);
        if (align & Qt::AlignRight) return rect.right() - w;
        if (align & Qt::AlignHCenter) return rect.center().x() - w / 2;
        return rect.left();
    };
    p.save();
    p.setFont(font);
    if (!isRolling()) {
        Fonts::drawTabular(p, QPointF(leftFor(text_), baseline), text_);
        p.restore();
        return;
    }
    const double t = roll_.value();
    const double in = std::clamp(t, 0.0, 1.0);
    // Counting up, the new figure rises from below and the old one leaves
    // upwards; counting down, the other way round.
    const double rise = (travel > 0 ? travel : fm.height() * 0.45) * (countingDown_ ? -1 : 1);
    p.setClipRect(rect.adjusted(-rect.width(), -std::abs(rise) / 2, rect.width(), std::abs(rise) / 2),
                  Qt::IntersectClip);
    const double base = p.opacity();
    const auto draw = [&](double x, double dy, double opacity, const QString& s) {
        p.setOpacity(base * std::clamp(opacity, 0.0, 1.0));
        Fonts::drawTabular(p, QPointF(x, baseline + dy), s);
    };
    // The loop further down reads both strings at the same index, so it needs equal lengths; "99"
    // to "100" rolls whole here instead.
    if (previous_.size() != text_.size()) {
        // With a rise of 8 and t at 0.25, the old figure sits 2 above the baseline at opacity 0.75
        // and the new one 6 below it at 0.25.
        draw(leftFor(previous_), -rise * t, 1 - in, previous_);
        draw(leftFor(text_), rise * (1 - t), in, text_);
        p.restore();
        return;
    }
    const double left = leftFor(text_);
    const double oldLeft = leftFor(previous_);
    const auto offsets = Fonts::tabularOffsets(font, text_);
    const auto oldOffsets = Fonts::tabularOffsets(font, previous_);
    for (qsizetype i = 0; i < text_.size(); ++i) {
        const auto k = std::size_t(i);
        // Going from "120" to "130" rolls only the middle digit.
        if (text_[i] == previous_[i]) {
            draw(left + offsets[k], 0, 1, QString(text_[i]));
            continue;
        }
        draw(oldLeft + oldOffsets[k], -rise * t, 1 - in, QString(previous_[i]));
        draw(left + offsets[k], rise * (1 - t), in, QString(text_[i]));
    }
    p.restore();
}

} // namespace Quorvel
