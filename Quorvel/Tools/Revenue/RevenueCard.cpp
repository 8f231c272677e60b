/*
 * Turns the state of the sales model into one plain value and copies that value into the card's
 * widgets. The static texts() derives the whole content without touching a widget, and showModel()
 * writes it only when it differs from what is on screen. The constructor builds the layout,
 * subscribes to the model's change signal and then calls showModel() itself, because the signal
 * reports later changes only.
 */
#include "Quorvel/Tools/Revenue/RevenueCard.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/Gauges.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "QuorvelKit/Revenue/SalesDaily.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <QVBoxLayout>

namespace Quorvel {

using namespace QuorvelKit;

RevenueCard::Texts RevenueCard::texts(const SalesModel& sales) {
    Texts t;
    if (sales.connected().empty()) {
        t.figure = QStringLiteral("$\u2014");
        t.caption = QStringLiteral("Connect Stripe or Dodo");
        return t;
    }
    t.connected = true;
    const CurrencyTotals totals = sales.todayTotals();
    const auto order = SalesTotals::sortedCurrencies(totals);
    // With no total for today the currency comes from the entries the model holds. The lookup
    // below then misses, and a zero amount is formatted in that currency.
    const std::string currency = order.empty() ? SalesDaily::mainCurrency(sales.entries()) : order.front();
    const auto it = totals.find(currency);
    // The program's one money wording, as the ear, the sale cards and the
    // tool say it: never the process locale's.
    t.figure = QString::fromStdString(SalesTotals::format(it == totals.end() ? 0 : it->second, currency));
    // The waiting text appears only before the first completed refresh; later refreshes keep the
    // count on screen while they load.
    t.caption = sales.loading() && !sales.lastRefreshed()
                    ? QStringLiteral("Updating\u2026")
                    : QString::number(sales.paidCount(1)) + QStringLiteral(" paid today");
    t.bars = sales.dailyTotals(7);
    return t;
}

RevenueCard::RevenueCard(SalesModel& sales, QWidget* parent) : QWidget(parent), sales_(sales) {
    setObjectName(QStringLiteral("RevenueCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    figure_ = new BigNumber(QString(), ToolID::sales, 26, std::nullopt, this);
    caption_ = new QLabel(this);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setFont(Fonts::system(11));
    QPalette p = caption_->palette();
    p.setColor(QPalette::WindowText, Palette::secondary());
    caption_->setPalette(p);
    // An ignored width keeps a long caption from forcing the card wider than its place.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bars_ = new BarStrip({}, Theme::accent(ToolID::sales), true, this);
    bars_->setMaximumHeight(34);
    column->addWidget(figure_);
    column->addWidget(caption_);
    column->addStretch(1);
    column->addSpacing(4);
    column->addWidget(bars_);
    connect(&sales_, &SalesModel::changed, this, [this] { showModel(); });
    showModel();
}

void RevenueCard::showModel() {
    const Texts t = texts(sales_);
    // The second test lets the write through while the figure is still blank, whatever shown_
    // holds.
    if (t == shown_ && !figure_->text().isEmpty()) return;
    shown_ = t;
    figure_->setText(t.figure);
    caption_->setText(t.caption);
    bars_->setVisible(t.connected);
    if (t.connected) bars_->setValues(t.bars);
}

} // namespace Quorvel
