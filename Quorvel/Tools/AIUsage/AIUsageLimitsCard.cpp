/*
 * Shows a provider's plan limits as a row of rings, a prompt with a Connect button, or a message.
 * Both the constructor and setValues() lead to rebuild(), which picks one of the three from the
 * snapshot and reuses the child widgets it already has; layoutChildren() then places them, and
 * runs again on each resize. The card paints message_ itself, while the rows and the button are
 * child widgets that draw on their own. textRect() is shared by layout and painting so that both
 * wrap the text at the same width.
 */
#include "Quorvel/Tools/AIUsage/AIUsageLimitsCard.h"
#include "Quorvel/Design/Widgets/Retire.h"

#include "Quorvel/Tools/AIUsage/AIUsageColors.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/TextFit.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace Quorvel {

using QuorvelKit::AIUsageLimits;

// MARK: Limit row

namespace {
constexpr double kRing = 38;
constexpr double kRingGap = 7;
} // namespace

AIUsageLimitRow::AIUsageLimitRow(const AIUsageLimits::Row& row, QColor color, QWidget* parent)
    : Component(parent), row_(row) {
    setPressStyle(PressStyle::none());
    // used is a percentage and the ring is given a fraction: 42 is passed as 0.42.
    ring_ = new AIUsageMiniRing(row.used / 100, color, QString::fromUtf8(row.percentText), this);
    setRow(row, color);
}

void AIUsageLimitRow::setRow(const AIUsageLimits::Row& row, QColor color) {
    row_ = row;
    ring_->setValues(row.used / 100, color, QString::fromUtf8(row.percentText));
    setAccessibleName(QString::fromUtf8(row.accessibilityLabel));
    setAccessibleDescription(QString::fromUtf8(row.accessibilityValue));
    update();
}

void AIUsageLimitRow::resizeEvent(QResizeEvent*) {
    ring_->setGeometry(0, int((height() - kRing) / 2), int(kRing), int(kRing));
}

void AIUsageLimitRow::paint(QPainter& p) {
    const double x = kRing + kRingGap;
    const double w = std::max(0.0, width() - x);
    const auto name = TextFit::line(Fonts::system(11, Fonts::Weight::semibold), QString::fromUtf8(row_.name),
                                    w, 0.8, false);
    const auto reset = TextFit::line(Fonts::system(10), QString::fromUtf8(row_.resetText), w, 0.8, true);
    // Heights come from the fonts TextFit returned, since those are the ones drawn, and the two
    // lines are centred as one block with 1 between them.
    const double h1 = QFontMetricsF(name.font).height();
    const double h2 = QFontMetricsF(reset.font).height();
    const double top = (height() - (h1 + 1 + h2)) / 2;
    p.setFont(name.font);
    p.setPen(Palette::text());
    p.drawText(QRectF(x, top, w, h1), Qt::AlignLeft | Qt::AlignVCenter, name.text);
    p.setFont(reset.font);
    p.setPen(Palette::tertiary());
    Fonts::drawTabular(p, QRectF(x, top + h1 + 1, w, h2), Qt::AlignLeft, reset.text);
}

// MARK: Limits card

namespace {
QFont messageFont() {
    return Fonts::system(10.5);
}
} // namespace

AIUsageLimitsCard::AIUsageLimitsCard(const QuorvelKit::AILimitSnapshot& snapshot, QuorvelKit::Date now,
                                     QColor tint, std::function<void()> connect, QWidget* parent)
    : AIBoardCard(QStringLiteral("Plan limits"), "gauge.with.dots.needle.50percent", tint, tint, parent),
      connect_(std::move(connect)) {
    setValues(snapshot, now, tint);
}

void AIUsageLimitsCard::setValues(const QuorvelKit::AILimitSnapshot& snapshot, QuorvelKit::Date now,
                                  QColor tint) {
    // Colours go first because rebuild() reads tint() for the button and the rings.
    setColors(tint, tint);
    setTrailing(snapshot.plan ? std::optional<QString>(QString::fromUtf8(*snapshot.plan)) : std::nullopt);
    rebuild(snapshot, now);
    // Laid out here as well, because rebuild() can add or drop children without a resize
    // following.
    layoutChildren();
    update();
}

void AIUsageLimitsCard::rebuild(const QuorvelKit::AILimitSnapshot& snapshot, QuorvelKit::Date now) {
    const auto content = AIUsageLimits::content(snapshot);
    if (content != AIUsageLimits::Content::connect && button_) {
        retire(button_); // its own click connects
        button_ = nullptr;
    }
    // An existing button is kept across refreshes, so one under the pointer or with focus is not
    // replaced.
    if (content == AIUsageLimits::Content::connect && !button_) {
        button_ = new AccentButton(QStringLiteral("Connect"), Symbol("link"), tint(), [this] {
            if (connect_) connect_();
        });
        button_->setParent(this);
        button_->show();
    }

    std::vector<AIUsageLimits::Row> rows;
    if (content == AIUsageLimits::Content::windows) {
        if (auto w = AIUsageLimits::primary(snapshot)) rows.push_back(AIUsageLimits::row(*w, now));
        if (auto w = AIUsageLimits::secondary(snapshot)) rows.push_back(AIUsageLimits::row(*w, now));
    }
    // Rows are reused by position: surplus ones leave from the end, the rest take new values, and
    // new widgets are made just for the shortfall. Going from two windows to one retires the
    // second row and updates the first.
    while (rows_.size() > rows.size()) {
        retire(rows_.back());
        rows_.pop_back();
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const QColor color = levelTint(rows[i].level, tint());
        if (i < rows_.size()) {
            rows_[i]->setRow(rows[i], color);
        } else {
            auto* row = new AIUsageLimitRow(rows[i], color, this);
            row->show();
            rows_.push_back(row);
        }
    }

    content_ = content;
    switch (content) {
    case AIUsageLimits::Content::connect:
        message_ = QString::fromUtf8(AIUsageLimits::kConnectPrompt);
        break;
    case AIUsageLimits::Content::windows:
        message_.clear();
        break;
    case AIUsageLimits::Content::message:
        message_ = QString::fromUtf8(AIUsageLimits::message(snapshot));
        break;
    }
    setAccessibleDescription(message_);
}

QRectF AIUsageLimitsCard::textRect() const {
    const QRectF c = contentRect();
    if (!button_) return c;
    const QSize hint = button_->sizeHint();
    return QRectF(c.left(), c.top(), std::max(0.0, c.width() - hint.width() - 8), c.height());
}

void AIUsageLimitsCard::layoutChildren() {
    const QRectF c = contentRect();
    if (button_) {
        const QSize hint = button_->sizeHint();
        const double textHeight = TextFit::wrappedHeight(messageFont(), textRect().width(), message_);
        // The taller of the two sets the line height and the button is centred in it. With a
        // button 24 high, text of 40 moves the button down by 8; text of 12 leaves it at the top
        // and paintContent() moves the text down by 6.
        const double rowHeight = std::max<double>(hint.height(), textHeight);
        button_->setGeometry(int(c.right() - hint.width()), int(c.top() + (rowHeight - hint.height()) / 2),
                             hint.width(), hint.height());
    }
    if (!rows_.empty()) {
        const double gap = 10;
        // Rows share the width left after the gaps: two rows in 210 get (210 - 10) / 2 = 100 each
        // and the second starts at 110. The check for an empty list also keeps the divisor from
        // being zero.
        const double w = (c.width() - gap * double(rows_.size() - 1)) / double(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i)
            rows_[i]->setGeometry(int(c.left() + double(i) * (w + gap)), int(c.top()), int(w), int(kRing));
    }
}

void AIUsageLimitsCard::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void AIUsageLimitsCard::paintContent(QPainter& p, const QRectF&) {
    if (message_.isEmpty()) return;
    const QRectF r = textRect();
    double top = r.top();
    if (button_) {
        const double textHeight = TextFit::wrappedHeight(messageFont(), r.width(), message_);
        top += std::max(0.0, (button_->height() - textHeight) / 2);
    }
    TextFit::drawWrapped(p, QRectF(r.left(), top, r.width(), r.height()), messageFont(), Palette::secondary(),
                         message_);
}

} // namespace Quorvel
