/*
 * Turns the store's Claude snapshot into a figure, a caption and an optional weekly bar. Each
 * snapshotsChanged signal runs showSnapshot, which has texts() work out the strings, keeps them in
 * shown_ and copies them into the child widgets. The caption is the exception: shown_ holds it in
 * full and the label gets a cut copy, so a resize can cut it afresh without asking the store
 * again.
 */
#include "Quorvel/Tools/AIUsage/AIUsageCard.h"

#include "Quorvel/Tools/AIUsage/AIUsageStore.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Widgets/Gauges.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "QuorvelKit/Agents/AILimitText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

// Clamps before rounding, so 42.5 gives "43%" and 130 gives "100%".
QString percentText(double used) {
    const double rounded = std::round(std::clamp(used, 0.0, 100.0)); // halves away from zero
    return QString::number(static_cast<int>(rounded)) + QStringLiteral("%");
}

// The result points into the snapshot's own list, so it is valid only while that snapshot lives
// and is unchanged. If a kind occurs twice the first one wins; if it is absent the result is null.
const AILimitWindow* firstOf(const AILimitSnapshot& s, AILimitWindow::Kind kind) {
    for (const auto& w : s.windows)
        if (w.kind == kind) return &w;
    return nullptr;
}

void styleLabel(QLabel* label, const QFont& font, const QColor& color) {
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace

AIUsageCard::Texts AIUsageCard::texts(const AILimitSnapshot& snapshot, Date now) {
    Texts t;
    const AILimitWindow* five = firstOf(snapshot, AILimitWindow::Kind::fiveHour);
    // Leaves before the weekly part, so without a five-hour window the week row stays hidden even
    // if the snapshot has a weekly one.
    if (!five) {
        t.figure = QStringLiteral("\u2014");
        t.caption = QStringLiteral("No Claude Code limits yet");
        return t;
    }
    t.figure = percentText(five->used(now));
    const auto reset = AILimitText::reset(*five, now);
    t.caption = reset ? QStringLiteral("Session \u00B7 ") + QString::fromStdString(*reset).toLower()
                      : QStringLiteral("Session");
    if (const AILimitWindow* week = firstOf(snapshot, AILimitWindow::Kind::week)) {
        // used() counts in percent while the bar takes a fraction: 37 becomes 0.37 here and "37%"
        // below.
        t.weekFraction = week->used(now) / 100;
        t.weekText = percentText(week->used(now));
    }
    return t;
}

AIUsageCard::AIUsageCard(AIUsageStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    figure_ = new BigNumber(QString(), ToolID::aiUsage, 26, std::nullopt, this);
    caption_ = new QLabel(this);
    styleLabel(caption_, Fonts::system(11), Palette::secondary());
    caption_->setTextFormat(Qt::PlainText);
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // cut to the card, never widen it
    column->addWidget(figure_);
    column->addWidget(caption_);
    // The stretch takes the spare height and so pushes the week row to the bottom edge.
    column->addStretch(1);

    weekRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(weekRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* weekLabel = new QLabel(QStringLiteral("Week"), weekRow_);
    styleLabel(weekLabel, Fonts::system(10, Fonts::Weight::semibold), Palette::tertiary());
    weekBar_ = new ProgressBar(0, Theme::accent(ToolID::aiUsage), 4, weekRow_);
    weekValue_ = new QLabel(weekRow_);
    styleLabel(weekValue_, Fonts::system(10, Fonts::Weight::semibold), Palette::secondary());
    row->addWidget(weekLabel, 0, Qt::AlignVCenter);
    row->addWidget(weekBar_, 1, Qt::AlignVCenter);
    row->addWidget(weekValue_, 0, Qt::AlignVCenter);
    column->addWidget(weekRow_);

    // With this as the context object, Qt drops the connection when the card is destroyed. The
    // store is held by reference and must outlive the card. The direct call below fills the card
    // at once, before any signal has come.
    connect(&store_, &AIUsageStore::snapshotsChanged, this, [this] { showSnapshot(); });
    showSnapshot();
}

void AIUsageCard::showSnapshot() {
    // The time is read only here, so the reset text stands still until the next snapshotsChanged.
    shown_ = texts(store_.snapshot(AIProvider::claude), Clock::shared().now());
    figure_->setText(shown_.figure);
    elideCaption();
    weekRow_->setVisible(shown_.weekFraction.has_value());
    if (shown_.weekFraction) weekBar_->setValue(*shown_.weekFraction);
    weekValue_->setText(shown_.weekText);
}

// One line, cut at the end to the card's width.
void AIUsageCard::elideCaption() {
    // Cuts the full text in shown_, not the label's own text, so words come back when the card
    // grows. The column has no margins, so the card's width is also the caption's; it counts as at
    // least 40.
    caption_->setText(
        caption_->fontMetrics().elidedText(shown_.caption, Qt::ElideRight, std::max(width(), 40)));
}

void AIUsageCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elideCaption();
}

} // namespace Quorvel
