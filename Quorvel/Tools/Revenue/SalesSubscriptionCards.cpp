/*
 * Builds the three subscription cards of the Sales tool: headline figures with a graph, plans with
 * their share of MRR, and recent changes. Static functions turn a SubscriptionSummary into texts,
 * widths and rows, and the constructors only lay those out. The cards are filled once, at
 * construction, with no way here to update them, so a new summary needs new cards. Amounts stay
 * integers until they are formatted in the summary's single currency.
 */
#include "Quorvel/Tools/Revenue/SalesSubscriptionCards.h"
#include "Quorvel/Foundation/QtText.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Design/Widgets/DeltaText.h"
#include "Quorvel/Design/Widgets/Gauges.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Tools/Revenue/SalesToolControls.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/Revenue/SalesToolFigures.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

// Any name other than "dodo" gets the Stripe mark, so a further provider has to be added here.
Brand brandOf(const std::string& provider) {
    return provider == "dodo" ? Brand::dodo : Brand::stripe;
}

// The capsules of the plans' shares, drawn side by side.
class SalesShareBar : public QWidget {
public:
    explicit SalesShareBar(std::vector<SubscriptionSummary::Plan> plans, QWidget* parent = nullptr)
        : QWidget(parent), plans_(std::move(plans)) {
        // The same 5 pixels are used as the capsule height in paintEvent; change both together.
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Worked out on each paint, so the capsules follow a resize. shareWidths returns at most
        // one width per plan, which keeps plans_[i] within range.
        const auto widths = SalesPlansCard::shareWidths(plans_, width());
        double x = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            p.setBrush(brandColor(brandOf(plans_[i].provider)));
            p.drawPath(Shapes::capsule(QRectF(x, 0, widths[i], 5)));
            // The 2 is the gap between neighbouring capsules; shareWidths sets aside 4 pixels,
            // room for two such gaps.
            x += widths[i] + 2;
        }
    }

private:
    std::vector<SubscriptionSummary::Plan> plans_;
};

} // namespace

// MARK: SalesSubscriptionsCard

std::vector<SalesSubscriptionsCard::Stat> SalesSubscriptionsCard::stats(const SubscriptionSummary& s) {
    // Four figures are listed whatever their values; Trials joins them only when somebody is on
    // trial, so the row has four or five blocks.
    std::vector<Stat> out;
    out.push_back({QStringLiteral("Active"), QString::number(s.active), Palette::text()});
    out.push_back(
        {QStringLiteral("New"), QStringLiteral("+") + QString::number(s.newThisMonth), Palette::up()});
    // The warning colour appears from the first cancellation; a plain zero keeps the normal text
    // colour.
    out.push_back({QStringLiteral("Cancelled"),
                   QStringLiteral("\u2212") + QString::number(s.cancelledThisMonth),
                   s.cancelledThisMonth >= 1 ? Palette::down() : Palette::text()});
    // A dash stands for a churn that could not be given, which is different from 0.0%. The value
    // is already a percentage and is not multiplied: 2.5 becomes "2.5%".
    QString churn = QStringLiteral("\u2014");
    // QString::number writes a point in every locale.
    if (s.churn) churn = QString::number(*s.churn, 'f', 1) + QLatin1Char('%');
    out.push_back({QStringLiteral("Churn"), churn, Palette::text()});
    if (s.trialing >= 1)
        out.push_back({QStringLiteral("Trials"), QString::number(s.trialing), Palette::secondary()});
    return out;
}

QString SalesSubscriptionsCard::mrrText(const SubscriptionSummary& s) {
    return qs(SalesTotals::format(s.mrr, s.currency));
}

QString SalesSubscriptionsCard::arrText(const SubscriptionSummary& s) {
    return QStringLiteral("ARR ") +
           qs(RevenueText::compact(s.arr(), s.currency, SalesTotals::minorDigits(s.currency)));
}

// Percentage change since the start of the month: from 10000 to 12000 is 2000 / 10000 * 100 = 20,
// and down to 9000 is -10. A start of zero or less has no meaningful ratio, and zero would divide
// by zero, so there is no value and the card leaves out the delta.
std::optional<double> SalesSubscriptionsCard::growth(const SubscriptionSummary& s) {
    if (s.mrrAtMonthStart <= 0) return std::nullopt;
    return double(s.mrr - s.mrrAtMonthStart) / double(s.mrrAtMonthStart) * 100;
}

SalesSubscriptionsCard::SalesSubscriptionsCard(const SubscriptionSummary& s, QWidget* header, QColor accent,
                                               QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(QStringLiteral("Subscriptions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The header is optional. Adding it to the layout makes it a child of this card, which then
    // deletes it, so the caller must not put it anywhere else.
    if (header) column->addWidget(header);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    auto* mrr = new QVBoxLayout;
    mrr->setSpacing(2);
    mrr->addWidget(salesLabel(QStringLiteral("MRR"),
                              Fonts::system(9, Fonts::Weight::bold, Fonts::Design::standard, 0.6),
                              Palette::tertiary()));
    auto* big = new BigNumber(mrrText(s), ToolID::sales, 28);
    // Fixed to its own size so that the change column stands right beside the number; the stretch
    // at the end of the row takes the spare width.
    big->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mrr->addWidget(big);
    figures->addLayout(mrr);
    auto* change = new QVBoxLayout;
    change->setSpacing(2);
    change->setContentsMargins(0, 0, 0, 4);
    // Pushes the delta and ARR down to the lower edge of the big number. When there is no delta,
    // ARR alone keeps that place.
    change->addStretch(1);
    if (const auto g = growth(s)) {
        auto* delta = new DeltaText(*g, QStringLiteral("%"), QStringLiteral("this month"));
        delta->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        change->addWidget(delta);
    }
    auto* arr = salesLabel(arrText(s), Fonts::system(11, Fonts::Weight::semibold), Palette::secondary());
    arr->setTabular(true);
    change->addWidget(arr);
    figures->addLayout(change);
    figures->addStretch(1);
    column->addLayout(figures);

    auto* counts = new QHBoxLayout;
    counts->setSpacing(16);
    for (const Stat& stat : stats(s)) {
        auto* block = new QWidget;
        auto* v = new QVBoxLayout(block);
        v->setContentsMargins(0, 0, 0, 2);
        v->setSpacing(1);
        v->addWidget(salesLabel(stat.label, Fonts::system(9.5), Palette::tertiary()));
        auto* value = salesLabel(stat.value, Fonts::system(15, Fonts::Weight::bold, Fonts::Design::rounded),
                                 stat.color);
        value->setTabular(true);
        v->addWidget(value);
        // Label and value are separate widgets; the joined name lets a screen reader announce them
        // together, as in "Active 12".
        block->setAccessibleName(stat.label + QStringLiteral(" ") + stat.value);
        counts->addWidget(block);
    }
    counts->addStretch(1);
    column->addLayout(counts);

    std::vector<double> series;
    series.reserve(s.series.size());
    for (std::int64_t v : s.series)
        series.push_back(double(v));
    auto* line = new Sparkline(std::move(series), accent, true, 1.6);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    line->setMinimumHeight(10);
    // The only item in the column with a stretch factor, so the graph takes the height left over
    // by the rest and can shrink to 10 pixels.
    column->addWidget(line, 1);

    // Both ends of the axis are fixed texts, not derived from s.series. The series has to run from
    // oldest to newest over 90 days for them to be true.
    auto* axis = new QHBoxLayout;
    const QFont axisFont = Fonts::system(9, Fonts::Weight::semibold);
    axis->addWidget(salesLabel(QStringLiteral("90 days ago"), axisFont, Palette::tertiary()));
    axis->addStretch(1);
    axis->addWidget(salesLabel(QStringLiteral("Today"), axisFont, Palette::secondary()));
    column->addLayout(axis);
}

// MARK: SalesPlansCard

std::vector<double> SalesPlansCard::shareWidths(const std::vector<SubscriptionSummary::Plan>& plans,
                                                double width) {
    // Sums all plans, including those past kListed. The listed capsules then leave the unlisted
    // plans' share as empty space at the right instead of filling the bar.
    double total = 0;
    for (const auto& plan : plans)
        total += double(plan.mrr);
    // MRR values are whole numbers, so a total below 2 is 1, 0 or negative. Using 1 for all of
    // these avoids dividing by zero.
    if (total < 2) total = 1;
    std::vector<double> out;
    // With a width of 204, a plan holding 7500 of 10000 gets 200 * 0.75 = 150 pixels. One holding
    // 10 would get 0.2 and is raised to 3 so that it stays visible; widths raised this way can
    // make the row slightly longer than the shares alone.
    for (size_t i = 0; i < plans.size() && i < size_t(kListed); ++i)
        out.push_back(std::max(3.0, (width - 4) * double(plans[i].mrr) / total));
    return out;
}

SalesPlansCard::SalesPlansCard(const SubscriptionSummary& s, QWidget* parent) : QWidget(parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    const QString currency = qs(s.currency);
    // Rows follow the order of s.plans and stop at kListed, as shareWidths does, so the first row
    // belongs to the first capsule of the bar.
    for (size_t i = 0; i < s.plans.size() && i < size_t(kListed); ++i) {
        const auto& plan = s.plans[i];
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* mark = new BrandLogo(brandOf(plan.provider), 14, BrandLogo::Style::tile, false);
        mark->setFixedSize(14, 14);
        row->addWidget(mark);
        auto* name = salesLabel(qs(plan.name), Fonts::system(11.5, Fonts::Weight::semibold), Palette::text());
        name->setMinimumScale(0.99); // cut with "…" rather than pushing the amount out
        // The name takes the spare width, which keeps count and amount at the right edge.
        row->addWidget(name, 1);
        auto* count = salesLabel(QString::number(plan.count), Fonts::system(10), Palette::tertiary());
        count->setTabular(true);
        row->addWidget(count);
        row->addSpacing(4);
        auto* amount =
            salesLabel(qs(SalesTotals::format(plan.mrr, s.currency)),
                       Fonts::system(11.5, Fonts::Weight::semibold, Fonts::Design::rounded), Palette::text());
        amount->setTabular(true);
        row->addWidget(amount);
        column->addLayout(row);
    }
    std::vector<SubscriptionSummary::Plan> listed(
        s.plans.begin(), s.plans.begin() + std::min<std::ptrdiff_t>(kListed, std::ptrdiff_t(s.plans.size())));
    // The share bar divides by every plan's MRR, listed or not.
    std::vector<SubscriptionSummary::Plan> all = s.plans;
    // The bar stores its own plans, because s is only borrowed for the constructor while painting
    // happens later.
    auto* bar = new SalesShareBar(all, content);
    column->addWidget(bar);
    column->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new WidgetCard(ToolID::sales, QStringLiteral("Plans"), QStringLiteral("share of MRR"), {}, content));
    (void)listed;
}

// MARK: SalesChangesCard

std::vector<SalesChangesCard::Row> SalesChangesCard::rows(const SubscriptionSummary& s, Date now,
                                                          const Calendar& calendar) {
    // Takes the first kListed changes in the order given, without sorting or filtering by date;
    // the summary has to supply them in display order and already limited to the period in the
    // card's heading.
    std::vector<Row> out;
    for (size_t i = 0; i < s.changes.size() && i < size_t(kListed); ++i) {
        const auto& c = s.changes[i];
        Row row;
        row.isNew = c.kind == SubscriptionSummary::Change::Kind::new_;
        row.kind = row.isNew ? QStringLiteral("New") : QStringLiteral("Cancelled");
        // The sign is written separately, so the formatter gets the absolute value: -500 gives 500
        // behind a minus sign. INT64_MIN has no positive counterpart and negating it would
        // overflow, so it becomes INT64_MAX.
        const std::int64_t magnitude = c.mrr < 0 ? (c.mrr == INT64_MIN ? INT64_MAX : -c.mrr) : c.mrr;
        // The sign follows the amount, not the kind; zero gets a plus.
        row.amount = (c.mrr < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                     qs(SalesTotals::format(magnitude, s.currency));
        row.time = qs(SalesToolMath::relativeTime(c.date, now, calendar));
        row.provider = qs(c.provider);
        out.push_back(std::move(row));
    }
    return out;
}

SalesChangesCard::SalesChangesCard(const SubscriptionSummary& s, Date now, QWidget* parent)
    : QWidget(parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    if (s.changes.empty())
        column->addWidget(salesLabel(QStringLiteral("No new or cancelled subscriptions"), Fonts::system(11),
                                     Palette::tertiary()));
    for (const Row& r : rows(s, now, userCalendar())) {
        // A widget rather than a bare layout, because a layout cannot carry the accessible name
        // set below.
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* mark = new BrandLogo(brandOf(r.provider.toStdString()), 14, BrandLogo::Style::tile, false);
        mark->setFixedSize(14, 14);
        row->addWidget(mark);
        // Chosen by kind, so the word and its amount share one colour even if the amount's sign
        // differs.
        const QColor color = r.isNew ? Palette::up() : Palette::down();
        row->addWidget(salesLabel(r.kind, Fonts::system(11, Fonts::Weight::bold), color));
        row->addStretch(1);
        row->addSpacing(4);
        auto* amount =
            salesLabel(r.amount, Fonts::system(11, Fonts::Weight::semibold, Fonts::Design::rounded), color);
        amount->setTabular(true);
        row->addWidget(amount);
        auto* time = salesLabel(r.time, Fonts::system(10), Palette::tertiary());
        time->setTabular(true);
        time->setAlignment(Qt::AlignRight);
        // A fixed width makes the times a column, so the amounts before them end at the same
        // position in every row whatever the length of the time text.
        time->setFixedWidth(56);
        row->addWidget(time);
        line->setAccessibleName(r.kind + QStringLiteral(" ") + r.amount + QStringLiteral(" ") + r.time);
        column->addWidget(line);
    }
    column->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new WidgetCard(ToolID::sales, QStringLiteral("Changes"), QStringLiteral("30 days"), {}, content));
}

} // namespace Quorvel
