/*
 * Builds the Revenue tool's view: a main card with the range picker and a side column, both
 * redrawn from the two models and the range and goal settings. A change in any of these leads to
 * rebuild(), which makes new content from a SalesToolBuild snapshot but moves the header, and
 * where they still fit the chart and goal ring, into the new body. carryFigure() links new figures
 * to the old ones so that numbers roll on. While the tool is shown, a load loop refreshes stale
 * sales and then visitors; a generation number ends outdated rounds. With no provider connected,
 * made-up entries take the place of the model's and nothing is loaded.
 */
#include "Quorvel/Tools/Revenue/SalesTool.h"
#include "Quorvel/Foundation/QtText.h"

#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/DeltaText.h"
#include "Quorvel/Design/Widgets/Gauges.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Tools/Revenue/SalesCharts.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"
#include "Quorvel/Tools/Revenue/SalesSubscriptionCards.h"
#include "Quorvel/Tools/Revenue/SalesToolControls.h"
#include "Quorvel/Tools/Revenue/VisitorsModel.h"
#include "QuorvelKit/AIUsage/AIUsageAnalyzer.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/Revenue/DemoSales.h"
#include "QuorvelKit/Revenue/SalesDaily.h"
#include "QuorvelKit/Revenue/SalesMonth.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <QBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

QString money(std::int64_t minor, const std::string& currency) {
    return qs(SalesTotals::format(minor, currency));
}

QColor dimmed(double opacity) {
    return Theme::white(opacity);
}

// A symbol on its own, in a colour.
class SalesSymbolView : public QWidget {
public:
    SalesSymbolView(Symbol symbol, double size, QColor color) : symbol_(symbol), size_(size), color_(color) {
        // The square is 30 % larger than the symbol and rounded up, which leaves a margin around
        // it: a size of 11 gives 14.3 and so a widget of 15 by 15.
        setFixedSize(int(std::ceil(size * 1.3)), int(std::ceil(size * 1.3)));
        // A press on the symbol goes to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Icons::draw(p, symbol_, QRectF(rect()), size_, color_);
    }

private:
    Symbol symbol_;
    double size_;
    QColor color_;
};

// A text that is a button ("Set a monthly goal").
class SalesTextButton : public Component {
public:
    SalesTextButton(QString text, QFont font, QColor color, std::function<void()> action)
        : text_(std::move(text)), font_(std::move(font)), color_(color) {
        setAction(std::move(action));
        // textsIn() reads this button's text back through the accessible name, so the two have to
        // stay the same.
        setAccessibleName(text_);
    }
    QSize sizeHint() const override {
        const QFontMetricsF m(font_);
        // The width is rounded up and gets one more pixel, because a glyph may reach slightly past
        // its advance width and would be cut at the widget's edge.
        return QSize(int(std::ceil(m.horizontalAdvance(text_))) + 1, int(std::ceil(m.height())));
    }

protected:
    void paint(QPainter& p) override {
        p.setFont(font_);
        p.setPen(isPressed() ? Theme::withOpacity(color_, 0.6) : color_);
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    QFont font_;
    QColor color_;
};

// Two pieces side by side when they fit, else one over the other.
class SalesFitRow : public QWidget {
public:
    // The pieces become children of this row through its layout and are deleted with it; pieces_
    // only keeps pointers for measuring them.
    explicit SalesFitRow(std::vector<QWidget*> pieces) : pieces_(std::move(pieces)) {
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : pieces_)
            layout_->addWidget(w, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // The stretch at the end takes up spare room, so the pieces keep their own size and stay
        // together at the start.
        layout_->addStretch(1);
        // Begins side by side by assuming a width of about a million pixels. The first resize then
        // decides again with the real width.
        arrange(1 << 20);
    }
    // A minimum width of 0 lets the card make this row narrower than its pieces together. Without
    // it the parent layout would hold the row wide and the stacked form could not be reached.
    QSize minimumSizeHint() const override { return QSize(0, layout_->minimumSize().height()); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        arrange(e->size().width());
        QWidget::resizeEvent(e);
    }

private:
    void arrange(int width) {
        // Adds 8 for the gap between neighbours. Two pieces with hints of 60 and 110 need 178, so
        // they stand side by side at a width of 178 and are stacked at 177.
        int wide = pieces_.empty() ? 0 : 8 * int(pieces_.size() - 1);
        for (QWidget* w : pieces_)
            wide += w->sizeHint().width();
        const bool across = wide <= width;
        layout_->setDirection(across ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        layout_->setSpacing(across ? 8 : 2);
    }
    std::vector<QWidget*> pieces_;
    QBoxLayout* layout_;
};

// The period card's headline: the figure, the comparison and paid lines,
// and the day statistics at the right, bottoms aligned 12 points apart. When
// the card is narrow the figure shrinks (down to 60 %) before the lines are
// cut.
class SalesHeadlineRow : public QWidget {
public:
    SalesHeadlineRow(QWidget* figure, QWidget* lines, QWidget* stats)
        : figure_(figure), lines_(lines), stats_(stats) {
        // No layout manages this row. The three pieces become its children here, and resizeEvent()
        // has to place them by hand.
        for (QWidget* w : {figure_, lines_, stats_})
            w->setParent(this);
        // The width hint is ignored so that a long amount cannot widen the card; the height stays
        // that of the tallest piece.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const int h = std::max(
            {figure_->sizeHint().height(), lines_->sizeHint().height(), stats_->sizeHint().height()});
        // The 24 stands for the two gaps of 12 between the three pieces, the same amount
        // resizeEvent() takes off.
        return QSize(
            figure_->sizeHint().width() + lines_->sizeHint().width() + stats_->sizeHint().width() + 24, h);
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int h = height();
        const int statsW = stats_->sizeHint().width();
        const int linesW = lines_->sizeHint().width();
        const int figureHint = figure_->sizeHint().width();
        // What remains for the figure and the lines once the statistics and both gaps are taken
        // off. The statistics keep their full width in any case, and a very narrow card gives 0
        // instead of a negative room.
        const int room = std::max(0, width() - 24 - statsW);
        // The figure gives way first. At a width of 400 with statistics of 100 the room is 276;
        // lines of 120 and a figure hint of 200 leave the figure 156. With lines of 180 only 96
        // would be left, so the figure stops at 120, its 60 %, and the lines are cut to 156.
        const int figureW = std::clamp(room - linesW, int(figureHint * 0.6), figureHint);
        const int figureH = figure_->sizeHint().height();
        // The figure is set on the bottom edge by its own height. The lines and statistics get the
        // full height instead, and the stretch at the top of their layouts pushes their text down.
        figure_->setGeometry(0, h - figureH, figureW, figureH);
        lines_->setGeometry(figureW + 12, 0, std::max(0, room - figureW), h);
        stats_->setGeometry(width() - statsW, 0, statsW, h);
    }

private:
    QWidget* figure_;
    QWidget* lines_;
    QWidget* stats_;
};

// Takes a widget off the screen and out of its parent at once, but leaves its deletion to the
// event loop. A rebuild may start in a handler of the very widget being replaced, which has to
// live until that handler returns. The delay also lets carryFigure() read old figures after their
// container was disposed of. Null is accepted, so callers need no check.
void dispose(QWidget* w) {
    if (!w) return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

QFont statFont(bool value) {
    return value ? Fonts::system(12, Fonts::Weight::bold, Fonts::Design::rounded)
                 : Fonts::system(10, Fonts::Weight::medium);
}

// One sample list for the whole process, shared by all tools. It is returned by reference so that
// sampleEntries() can fill it on first use and forgetSampleEntries() can empty it.
std::unique_ptr<std::vector<SalesEntry>>& sampleStore() {
    static std::unique_ptr<std::vector<SalesEntry>> store;
    return store;
}

} // namespace

// Everything the main card and the side column show, worked out once per rebuild.
struct SalesToolBuild {
    // The tool, the entries and the calendar are held by reference, so a build is meant as a local
    // of one rebuild. Kept longer, its entries could dangle, for instance after
    // forgetSampleEntries().
    const SalesTool& tool;
    bool sample;
    const std::vector<SalesEntry>& entries;
    std::optional<SubscriptionSummary> summary;
    SalesRange range;
    std::string currency;
    // The clock is read once, so all windows and relative times of one build agree even if
    // midnight passes while it is in use.
    Date now;
    const Calendar& calendar;
    QColor accent;

    explicit SalesToolBuild(const SalesTool& t)
        : tool(t), sample(t.sample()), entries(t.entries()), summary(t.subscriptionSummary()),
          range(t.range()), currency(t.mainCurrency()), now(Clock::shared().now()), calendar(userCalendar()),
          accent(Theme::accent(ToolID::sales)) {}

    QColor figureColor() const { return sample ? dimmed(0.62) : Palette::text(); }
    std::optional<QColor> bigColor() const {
        return sample ? std::optional<QColor>(dimmed(0.62)) : std::nullopt;
    }
    // The start itself is included and there is no upper end. Unpaid entries and other currencies
    // pass too: the currency is handed to the breakdown functions separately.
    std::vector<SalesEntry> since(Date start) const {
        std::vector<SalesEntry> out;
        for (const SalesEntry& e : entries)
            if (e.date >= start) out.push_back(e);
        return out;
    }
    // A figure label that counts up from what `place` showed before.
    SalesLabel* figure(const QString& place, const QString& text, const QFont& font,
                       const QColor& color) const {
        // The place is a fixed key such as "period.avg" that stays the same from one rebuild to
        // the next. Its prefix also decides which call of forgetUnseenFigures() clears it, so a
        // new figure needs one of the prefixes in use.
        auto* l = salesLabel(text, font, color);
        l->setRolling(true);
        tool.carryFigure(place, l);
        return l;
    }
    BigNumber* bigNumber(const QString& place, const QString& text) const {
        auto* big = new BigNumber(text, ToolID::sales, 30, bigColor());
        tool.carryFigure(place, big);
        return big;
    }
    SalesLabel* paidLine(const QString& place, std::int64_t paid, std::optional<std::int64_t> net) const {
        auto* l = figure(place, qs(SalesToolMath::paidLine(paid, net, currency)),
                         Fonts::system(11, Fonts::Weight::semibold), Palette::secondary());
        l->setMinimumScale(0.8);
        l->setToolTip(QStringLiteral("Net: after the provider's fees and the tax it collects"));
        // The tooltip appears only if the label receives mouse events, so passing them through is
        // switched off for this label.
        l->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        return l;
    }
    QWidget* statRow(const QString& place, const QString& name, const QString& value,
                     std::optional<QString> note) const {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(5);
        h->addWidget(salesLabel(name, statFont(false), Palette::tertiary()), 0, Qt::AlignBaseline);
        h->addWidget(figure(place, value, statFont(true), figureColor()));
        if (note) h->addWidget(salesLabel(*note, Fonts::system(10), Palette::tertiary()));
        // The row is announced as one phrase of name, value and, where given, note, instead of
        // three loose labels.
        row->setAccessibleName(name + QStringLiteral(" ") + value +
                               (note ? QStringLiteral(" ") + *note : QString()));
        return row;
    }
};

SalesTool::SalesTool(SalesModel& model, VisitorsModel& visitors, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), model_(&model), visitors_(&visitors), defaults_(defaults) {
    setAccessibleName(QStringLiteral("Revenue"));

    auto* row = new QHBoxLayout(this);
    // The panel gives the tool its size; the tool never asks for more.
    row->setSizeConstraint(QLayout::SetNoConstraint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(kSpacing));
    left_ = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left_);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // The card and its layout stay for the tool's lifetime. rebuildMain() swaps only the body
    // inside, so the card's entrance does not run again with new data.
    card_widget_ = new CardBackground(Theme::accent(ToolID::sales), false, left_);
    card_widget_->setAccessibleName(QStringLiteral("Revenue"));
    auto* cardLayout = new QVBoxLayout(card_widget_);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    leftLayout->addWidget(card_widget_);
    side_ = new QWidget(this);
    side_->setFixedWidth(int(kSideWidth));
    auto* sideLayout = new QVBoxLayout(side_);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left_, 1);
    row->addWidget(side_);
    Entrance::appear(left_, 0);
    Entrance::appear(side_, 1);

    // The header is made once and has no parent yet; rebuildMain() moves it into the current body.
    // The picker is missing from the row because rebuildHeader() creates it and puts it first.
    header_ = new QWidget;
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    badge_ = new SalesSampleBadge;
    status_ = new SalesProviderStatus(model);
    refresh_ = new SalesRefreshButton(false, Theme::accent(ToolID::sales), [this] { refreshNow(); });
    headerRow->addWidget(badge_);
    headerRow->addStretch(1);
    headerRow->addSpacing(4);
    headerRow->addWidget(status_);
    headerRow->addWidget(refresh_);

    seenConnected_ = model.connected();
    connect(&model, &SalesModel::changed, this, [this] {
        // A changed provider list restarts the load loop, or ends it when the last provider is
        // gone, since startLoad() returns early in sample mode. Other changes must not do so: a
        // refresh that reports its result would otherwise outdate the very round that is waiting
        // for it, before the visitors' turn.
        if (model_ && model_->connected() != seenConnected_) {
            // Stored before startLoad(), because the refresh begun there may signal a change
            // before it returns, and this handler would then take the same list for a new one.
            seenConnected_ = model_->connected();
            if (onScreen_) startLoad();
        }
        rebuild();
    });
    connect(&visitors, &VisitorsModel::changed, this, [this] { rebuild(); });
    connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
        // This is also how a picked range reaches the screen: the picker only writes the setting,
        // and the setting's change signal causes the rebuild. Other keys are ignored.
        if (key == QLatin1String(kRangeKey) || key == QLatin1String(kGoalKey)) rebuild();
    });
    listRows_ = computeListRows();
    rebuild();
}

SalesTool::~SalesTool() {
    // Cancels the wait between rounds and outdates a round that is still suspended. Such a round
    // also holds a guarded pointer to the tool, so it notices the deletion when it resumes.
    stopLoad();
}

// MARK: Derived values

bool SalesTool::sample() const {
    // A missing model counts as sample mode. Once sample() is false, model_ can be used without
    // another check, as entries() and subscriptionSummary() do.
    return !model_ || model_->connected().empty();
}

// The list is dated from the clock at the first call and then reused, so rebuilds show the same
// made-up sales. Entries are joined provider by provider and are therefore not in date order as a
// whole; the Recent list sorts its own copy.
const std::vector<SalesEntry>& SalesTool::sampleEntries() {
    auto& store = sampleStore();
    if (!store) {
        store = std::make_unique<std::vector<SalesEntry>>();
        for (auto& [provider, list] : DemoData::sales(Clock::shared().now(), userCalendar()))
            store->insert(store->end(), list.begin(), list.end());
    }
    return *store;
}

void SalesTool::forgetSampleEntries() {
    // Frees the list, which ends all references handed out by sampleEntries(). The next call
    // builds a new one around the current time.
    sampleStore().reset();
}

const std::vector<SalesEntry>& SalesTool::entries() const {
    return sample() ? sampleEntries() : model_->entries();
}

std::optional<SubscriptionSummary> SalesTool::subscriptionSummary() const {
    // Sample mode has no subscription data, so ranges() and range() are then worked out as without
    // a summary.
    if (sample()) return std::nullopt;
    return model_->subscriptionSummary();
}

std::vector<SalesRange> SalesTool::ranges() const {
    return SalesRanges::offered(subscriptionSummary().has_value());
}

std::optional<SalesRange> SalesTool::picked() const {
    const auto stored = defaults_.stringValue(QLatin1String(kRangeKey));
    // Only a missing setting means the month. A stored text is converted and passed on as it is,
    // and range() settles the result together with whether a subscription summary exists.
    if (!stored) return SalesRange::month;
    return SalesRanges::fromRaw(stored->toStdString());
}

SalesRange SalesTool::range() const {
    return SalesRanges::effective(picked(), subscriptionSummary().has_value());
}

double SalesTool::goal() const {
    // Counted in whole units of the currency, with 0 for no goal. rebuildMain() converts it to
    // minor units before comparing it with amounts.
    return defaults_.doubleValue(QLatin1String(kGoalKey)).value_or(0);
}

std::string SalesTool::mainCurrency() const {
    return SalesDaily::mainCurrency(entries());
}

int SalesTool::computeListRows() const {
    const bool ready = visitors_ && visitors_->isReady();
    // The notice or visitors card above the lists takes a different height depending on the mode
    // and on what the visitors model offers. That height is set aside first, and the rest of the
    // column decides how many rows both lists may show.
    const double reserve = SalesToolMath::listReserve(sample(), ready, visitors_ && visitors_->hasProperty(),
                                                      visitors_ && visitors_->hasSite());
    // The side column runs the tool's whole height.
    return SalesToolMath::listRows(height(), reserve);
}

// MARK: Actions

void SalesTool::openRevenueSettings() {
    // The callback may be unset; the buttons and the goal ring then do nothing when clicked.
    if (openSettings_) openSettings_();
}

namespace {

// The pointers are taken by value so that they live in the coroutine across its waits, and they
// turn null if a model is deleted meanwhile. Visitors are asked only after the sales have
// finished, and with true where the load loop passes false.
QCoro::Task<> refreshBoth(QPointer<SalesModel> model, QPointer<VisitorsModel> visitors) {
    if (model) co_await model->refresh();
    if (visitors) co_await visitors->refresh(true);
}

// One round of the on-screen loading: sales when stale, then visitors.
QCoro::Task<> loadRound(QPointer<SalesModel> model, QPointer<VisitorsModel> visitors,
                        std::function<bool()> current, std::function<void()> next) {
    // The check for being current is repeated after each wait, since the tool can be hidden,
    // deleted or restarted while the round is suspended. A round that is out of date ends without
    // calling next, which also ends its loop.
    if (!model || !current()) co_return;
    const auto last = model->lastRefreshed();
    // Sales are skipped when another refresh was recent enough, whoever started it. The visitors
    // refresh is still called in every round that stays current.
    if (!last || Clock::shared().now().secondsSince(*last) > SalesTool::kFreshSeconds)
        co_await model->refresh();
    if (!current()) co_return;
    if (visitors) co_await visitors->refresh(false);
    // This check has to stand directly before next(), which uses the tool's pointer without
    // testing it.
    if (!current()) co_return;
    next();
}

} // namespace

// Runs beside the load loop and leaves the generation as it is, so a round in progress or a
// waiting timer carries on.
void SalesTool::refreshNow() {
    (void)refreshBoth(model_, visitors_);
}

void SalesTool::startLoad() {
    // Comes before the sample check so that removing the last provider also ends the loop that was
    // running for it.
    stopLoad();
    // Sample mode never loads anything.
    if (sample()) return;
    loadStep(loadGeneration_);
}

void SalesTool::stopLoad() {
    // A suspended round cannot be cancelled from here, so it is outdated instead: rounds and
    // timers compare the number they captured with this one and stop when they differ.
    ++loadGeneration_;
    loadActive_ = false;
    if (loadWait_) {
        loadWait_->cancel();
        loadWait_.reset();
    }
}

// One turn of the loop: it starts a round, the round calls next when it is done, and next waits
// kLoadInterval before calling this method again with the same generation. The wait counts from
// the end of a round, so a slow one is not overtaken by its successor.
void SalesTool::loadStep(int generation) {
    loadWait_.reset();
    // Stays true from here until the round calls next or stopLoad() runs.
    loadActive_ = true;
    QPointer<SalesTool> self(this);
    auto current = [self, generation] { return self && self->loadGeneration_ == generation; };
    auto next = [self, generation] {
        self->loadActive_ = false;
        self->loadWait_ = Clock::shared().after(kLoadInterval, [self, generation] {
            if (self && self->loadGeneration_ == generation) self->loadStep(generation);
        });
    };
    (void)loadRound(model_, visitors_, current, next);
}

void SalesTool::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events can repeat while the tool is already on screen, for example when its window is
    // restored. The flag keeps those from restarting the loop and outdating a round in progress.
    if (onScreen_) return;
    onScreen_ = true;
    startLoad();
}

void SalesTool::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!onScreen_) return;
    onScreen_ = false;
    stopLoad();
}

void SalesTool::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int rows = computeListRows();
    // Resizing can fire many times in a row, so the side column is rebuilt only when the number of
    // rows that fit has changed. The main card needs no rebuild, as its layouts follow the size.
    if (rows != listRows_) {
        listRows_ = rows;
        rebuildSide();
    }
}

// MARK: Building

void SalesTool::rebuild() {
    // The visitors card can appear or go without any resize, which changes the room for the lists,
    // so the rows are counted again before the side column is built.
    listRows_ = computeListRows();
    rebuildHeader();
    rebuildMain();
    rebuildSide();
}

void SalesTool::rebuildHeader() {
    const bool isSample = sample();
    const auto offered = ranges();
    const SalesRange current = range();
    // The key holds what needs a new picker: sample or real mode, the offered ranges and the
    // theme. While it is unchanged only the selection moves, which keeps the picker alive during
    // the click that caused this rebuild.
    QString key = isSample ? QStringLiteral("s") : QStringLiteral("r");
    for (SalesRange r : offered)
        key += qs(SalesRanges::rawValue(r));
    key += QString::number(int(Theme::current()));
    if (key != pickerKey_) {
        dispose(picker_);
        std::vector<ChipPicker::Option> options;
        // The raw value serves as the option's identity. It is what the callback stores and what
        // picked() later converts back, so it must not be replaced by the displayed title.
        for (SalesRange r : offered)
            options.push_back({qs(SalesRanges::rawValue(r)), qs(SalesRanges::title(r))});
        const QColor accent = isSample ? dimmed(0.85) : Theme::accent(ToolID::sales);
        picker_ =
            new ChipPicker(std::move(options), qs(SalesRanges::rawValue(current)), accent,
                           [this](const QString& value) { defaults_.set(QLatin1String(kRangeKey), value); });
        picker_->setAccessibleName(QStringLiteral("Range"));
        // Position 0 puts the picker before the badge and the stretch. The cast holds because the
        // constructor gives the header a QHBoxLayout.
        static_cast<QHBoxLayout*>(header_->layout())->insertWidget(0, picker_);
        picker_->show();
        pickerKey_ = key;
    } else {
        picker_->setSelection(qs(SalesRanges::rawValue(current)));
    }
    badge_->setVisible(isSample);
    status_->setVisible(!isSample);
    refresh_->setVisible(!isSample);
    if (!isSample) {
        status_->refresh();
        // The button shows loading while either model is busy, as its click refreshes both.
        refresh_->setLoading((model_ && model_->loading()) || (visitors_ && visitors_->loading()));
    }
}

void SalesTool::rebuildMain() {
    const SalesToolBuild b(*this);
    card_widget_->setSample(b.sample);
    // The header moves into the new body; the old body goes with the rest.
    header_->setParent(nullptr);
    // A chart or ring that still fits is moved from the old body to the new one and given new data
    // instead of being created again. Each pointer stays null unless its widget is kept or made
    // below, and the end of this method disposes of those without a successor.
    SalesBarChart* keepBar = nullptr;
    SalesMonthChart* keepMonth = nullptr;
    RingGauge* keepRing = nullptr;

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The summary is tested along with the range because it is dereferenced here. rebuildSide()
    // uses the same condition, so the card and the side column switch together.
    if (b.range == SalesRange::subscriptions && b.summary) {
        card_ = Card::subscriptions;
        column->addWidget(new SalesSubscriptionsCard(*b.summary, header_, b.accent), 1);
    } else if (b.range == SalesRange::month) {
        card_ = Card::month;
        column->addWidget(header_);
        // In sample mode there may be no model to ask, so the start of the history is worked out
        // from the clock.
        const Date historyFrom = b.sample ? SalesDaily::fetchStart(b.now, b.calendar) : model_->historyFrom();
        const SalesMonthSummary summary =
            SalesMonth::summary(b.entries, b.currency, b.now, historyFrom, b.calendar);
        const std::int64_t goal = SalesToolMath::goalMinor(this->goal(), b.currency);
        // Covers the same span as the month's figure, from the start of the month to now, so the
        // net and paid amounts on one line belong together.
        const std::optional<std::int64_t> net =
            SalesBreakdown::net(b.since(b.calendar.startOfMonth(b.now)), b.currency);

        auto* headline = new QHBoxLayout;
        headline->setSpacing(12);
        auto* figures = new QVBoxLayout;
        figures->setSpacing(4);
        auto* big = b.bigNumber(QStringLiteral("month.big"), money(summary.monthToDate, b.currency));
        // Beside the ring and the pace column the figure shrinks to fit
        // rather than pushing the card wider than the panel.
        big->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // With its width hint ignored the figure could shrink to nothing; this keeps 80 for it.
        big->setMinimumWidth(80);
        figures->addWidget(big);
        std::vector<QWidget*> pieces;
        // Without a comparison the row holds just the paid line. The delta text has a fixed size
        // so that SalesFitRow can rely on its hint when it decides whether both fit on one line.
        if (const auto delta = summary.delta()) {
            auto* d = new DeltaText(*delta, QStringLiteral("%"), QStringLiteral("vs last month"));
            d->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            pieces.push_back(d);
        }
        pieces.push_back(b.paidLine(QStringLiteral("month.paid"), summary.paid, net));
        figures->addWidget(new SalesFitRow(std::move(pieces)));
        headline->addLayout(figures, 1);

        if (goal > 0) {
            // Both amounts are in minor units, so 125000 of 500000 gives 0.25; beyond the goal the
            // value rises above 1. The test for a goal above 0 also guards this division.
            const double progress = double(summary.monthToDate) / double(goal);
            const QString caption =
                QStringLiteral("OF ") +
                qs(RevenueText::compact(goal, b.currency, SalesTotals::minorDigits(b.currency)));
            const QColor ringColor = b.sample ? dimmed(0.6) : b.accent;
            // The caption is given when the ring is made, so a goal with another caption needs a
            // new ring. With the same caption only the progress is updated.
            if (ring_ && SalesGoalRing::caption(*ring_) == caption) {
                keepRing = ring_;
                keepRing->setParent(nullptr);
                SalesGoalRing::setProgress(*keepRing, progress);
            } else {
                dispose(ring_);
                keepRing = SalesGoalRing::make(progress, ringColor, caption);
                keepRing->setAction([this] { openRevenueSettings(); });
            }
            // Set on a reused ring too: two goals can shorten to the same caption, and the tooltip
            // carries the full amount.
            keepRing->setToolTip(QStringLiteral("Monthly goal: ") + money(goal, b.currency) +
                                 QStringLiteral(". Change it in Settings \u2192 Revenue."));
            headline->addWidget(keepRing, 0, Qt::AlignVCenter);
        }

        auto* pace = new QWidget;
        pace->setFixedWidth(118);
        auto* paceColumn = new QVBoxLayout(pace);
        paceColumn->setContentsMargins(0, 0, 0, 0);
        paceColumn->setSpacing(2);
        paceColumn->addWidget(salesLabel(QStringLiteral("ON PACE FOR"),
                                         Fonts::system(9, Fonts::Weight::bold, Fonts::Design::standard, 0.6),
                                         Palette::tertiary()));
        auto* paceFigure = salesLabel(money(summary.pace, b.currency),
                                      Fonts::system(16, Fonts::Weight::bold, Fonts::Design::rounded),
                                      b.sample ? dimmed(0.62) : b.accent);
        paceFigure->setTabular(true);
        paceFigure->setMinimumScale(0.8);
        paceColumn->addWidget(paceFigure);
        // With a goal the column adds the goal text; without one, connected users get a button to
        // the settings. In sample mode without a goal the pace figure stands alone.
        if (goal >= 1) {
            auto* line = salesLabel(qs(SalesToolMath::goalText(summary, goal, b.now, b.calendar)),
                                    Fonts::system(10), Palette::tertiary());
            line->setMinimumScale(0.99);
            paceColumn->addWidget(line);
        } else if (!b.sample) {
            paceColumn->addWidget(new SalesTextButton(QStringLiteral("Set a monthly goal"),
                                                      Fonts::system(10, Fonts::Weight::semibold), b.accent,
                                                      [this] { openRevenueSettings(); }),
                                  0, Qt::AlignLeft);
        }
        headline->addWidget(pace, 0, Qt::AlignVCenter);
        column->addLayout(headline);

        // The chart gets its colour when it is made, and the colour depends on sample mode.
        // Changing modes therefore needs a new chart, while new figures in the same mode go
        // through setData().
        const QString identity = QStringLiteral("month-") + (b.sample ? "true" : "false");
        if (monthChart_ && monthIdentity_ == identity) {
            keepMonth = monthChart_;
            keepMonth->setParent(nullptr);
            keepMonth->setData(summary, goal);
        } else {
            dispose(monthChart_);
            keepMonth = new SalesMonthChart(summary, goal, b.sample ? dimmed(0.6) : b.accent);
            monthIdentity_ = identity;
        }
        column->addWidget(keepMonth, 1);
    } else {
        card_ = Card::period;
        column->addWidget(header_);
        const int days = SalesToolMath::periodDays(b.range);
        const int history = SalesDaily::fetchedDays(b.now, b.calendar);
        const SalesPeriod period = SalesDaily::period(b.entries, days, history, b.now, b.calendar);
        // Seven days are used for the today range as well, so the bars, the daily average and the
        // best day describe the week even when the headline shows one day.
        const std::vector<SalesDay> buckets = SalesDaily::bucket(b.entries, 7, b.now, b.calendar);
        const auto totalIt = period.totals.find(b.currency);
        // A currency without sales in the period is absent from the totals and counts as 0.
        const std::int64_t total = totalIt == period.totals.end() ? 0 : totalIt->second;
        // Starts at the same day as the period above, so the net amount and the headline cover the
        // same days.
        const auto net = SalesBreakdown::net(b.since(SalesDaily::start(days, b.now, b.calendar)), b.currency);

        auto* big = b.bigNumber(QStringLiteral("period.big"), money(total, b.currency));
        auto* linesBox = new QWidget;
        auto* lines = new QVBoxLayout(linesBox);
        lines->setSpacing(2);
        // The stretch at the top and the small margin at the bottom push the lines down, so that
        // they end near the foot of the large figure beside them.
        lines->setContentsMargins(0, 0, 0, 5);
        lines->addStretch(1);
        if (const auto delta = period.delta(b.currency)) {
            auto* d = new DeltaText(*delta, QStringLiteral("%"),
                                    b.range == SalesRange::today ? QStringLiteral("vs yesterday")
                                                                 : QStringLiteral("vs prior 7 days"));
            d->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            lines->addWidget(d);
        } else {
            lines->addWidget(
                salesLabel(QStringLiteral("No earlier data"), Fonts::system(11), Palette::tertiary()));
        }
        lines->addWidget(b.paidLine(QStringLiteral("period.paid"), period.paid, net));

        const auto stats = SalesToolMath::dayStats(buckets, b.currency);
        auto* statsBox = new QWidget;
        auto* statColumn = new QVBoxLayout(statsBox);
        statColumn->setSpacing(3);
        statColumn->setContentsMargins(0, 0, 0, 4);
        statColumn->addStretch(1);
        statColumn->addWidget(b.statRow(QStringLiteral("period.avg"), QStringLiteral("Avg/day"),
                                        money(stats.average, b.currency), std::nullopt),
                              0, Qt::AlignRight);
        if (stats.best) {
            // The best day is an index into the buckets given to dayStats(), so the same list must
            // be used to look it up. Where there is no best day the row is left out.
            const QString weekday = qs(b.calendar.format(buckets[*stats.best].day, "EEE"));
            statColumn->addWidget(b.statRow(QStringLiteral("period.best"), QStringLiteral("Best"),
                                            money(stats.bestValue, b.currency), weekday),
                                  0, Qt::AlignRight);
        }
        column->addWidget(new SalesHeadlineRow(big, linesBox, statsBox));

        const QString identity =
            qs(SalesRanges::rawValue(b.range)) + QStringLiteral("-") + (b.sample ? "true" : "false");
        // The identity also contains the range, so going from today to the week makes a new chart
        // even though both draw seven days. A refresh within one range keeps the chart and only
        // replaces its days.
        if (barChart_ && barIdentity_ == identity) {
            keepBar = barChart_;
            keepBar->setParent(nullptr);
            keepBar->setDays(buckets);
        } else {
            dispose(barChart_);
            keepBar = new SalesBarChart(buckets, b.currency, b.sample ? dimmed(0.55) : b.accent, b.sample);
            barIdentity_ = identity;
        }
        column->addWidget(keepBar, 1);
    }

    // Kept widgets have already left the old body, so disposing of that body further down cannot
    // take them along. Those not carried over are disposed of here, and their identity is cleared
    // with them.
    if (!keepBar) {
        dispose(barChart_);
        barIdentity_.clear();
    }
    if (!keepMonth) {
        dispose(monthChart_);
        monthIdentity_.clear();
    }
    if (!keepRing) dispose(ring_);
    barChart_ = keepBar;
    monthChart_ = keepMonth;
    ring_ = keepRing;

    // Must come after the new figures are made, since carryFigure() marks the places in use while
    // they are built. Both prefixes are cleared because the card may have switched between the two
    // layouts; the side column handles its own.
    forgetUnseenFigures(QStringLiteral("month."));
    forgetUnseenFigures(QStringLiteral("period."));
    dispose(body_);
    body_ = body;
    card_widget_->layout()->addWidget(body_);
    body_->show();
}

void SalesTool::rebuildSide() {
    const SalesToolBuild b(*this);
    // The old column leaves the screen now but is deleted only later by the event loop. That lets
    // carryFigure() still read the old conversion figure while the new one is being built; an
    // immediate delete would make the number start afresh.
    dispose(sideContent_);
    sideContent_ = new QWidget;
    auto* column = new QVBoxLayout(sideContent_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const int rows = listRows_;

    if (b.range == SalesRange::subscriptions && b.summary) {
        column->addWidget(new SalesPlansCard(*b.summary));
        column->addWidget(new SalesChangesCard(*b.summary, b.now), 1);
    } else {
        // The conversion and the product list both start here, so they describe the same span.
        const Date windowStart = SalesToolMath::rangeStart(b.range, b.now, b.calendar);

        // The top card: the sample notice, or visitors against sales.
        if (b.sample) {
            auto* notice = new CardBackground(b.accent, false);
            auto* v = new QVBoxLayout(notice);
            v->setContentsMargins(12, 12, 12, 12);
            v->setSpacing(7);
            auto* title = new QHBoxLayout;
            title->setSpacing(6);
            title->addWidget(
                new SalesSymbolView(Symbol("eye.trianglebadge.exclamationmark"), 11, salesSampleYellow()));
            title->addWidget(salesLabel(QStringLiteral("SAMPLE DATA"),
                                        Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.7),
                                        Palette::secondary()));
            title->addStretch(1);
            v->addLayout(title);
            auto* text = salesLabel(
                QStringLiteral("These numbers are made up. Add a read-only key to see your own revenue."),
                Fonts::system(11), Palette::secondary());
            text->setWrapping(6);
            v->addWidget(text);
            auto* connectButton = new AccentButton(QStringLiteral("Connect Stripe or Dodo"), Symbol("link"),
                                                   b.accent, [this] { openRevenueSettings(); });
            v->addWidget(connectButton, 0, Qt::AlignLeft);
            column->addWidget(notice);
        } else if (visitors_ && visitors_->isReady()) {
            const QColor tint = Theme::isMinimal() ? QColor(Qt::white) : Theme::tint(ToolID::teleprompter);
            auto* card = new QWidget;
            // The background is a child of the card but not part of its layout. It is put behind
            // the content further down and resized by an event filter.
            auto* surface = new CardBackground(tint, false, card);
            auto* v = new QVBoxLayout(card);
            v->setContentsMargins(11, 9, 11, 9);
            v->setSpacing(6);
            auto* head = new QHBoxLayout;
            head->setSpacing(5);
            head->addWidget(new SalesSymbolView(Symbol("person.2.fill"), 9, tint));
            // Without an analytics property there are no visitor counts to relate to sales, so the
            // heading names only the search data.
            head->addWidget(salesLabel(visitors_->hasProperty() ? QStringLiteral("VISITORS \u2192 SALES")
                                                                : QStringLiteral("GOOGLE SEARCH"),
                                       Fonts::system(9.5, Fonts::Weight::bold, Fonts::Design::standard, 0.7),
                                       Palette::secondary()));
            head->addStretch(1);
            auto* g = new GoogleGLogo(10);
            g->setFixedSize(10, 10);
            head->addWidget(g);
            v->addLayout(head);

            const auto [currentPeriod, previousPeriod] = SalesToolMath::visitorPeriods(b.range);
            const auto& counts = visitors_->counts();
            const auto count = [&](VisitorPeriod period) -> std::optional<std::int64_t> {
                const auto it = counts.find(period);
                // A missing period gives none, not 0, so that an unknown count can be shown as an
                // ellipsis or a dash instead of a real zero.
                return it == counts.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
            };
            const auto visitorsNow = count(currentPeriod);
            const auto visitorsBefore = count(previousPeriod);
            // The error takes over the card only when there is nothing else to show. If a refresh
            // fails later, counts or search results already held stay visible.
            if (visitors_->error() && !visitorsNow && visitors_->search().empty()) {
                auto* error = salesLabel(*visitors_->error(), Fonts::system(10.5), Theme::fromHex(0xFF9F0A));
                error->setWrapping(3);
                error->setToolTip(plainTooltip(*visitors_->error()));
                error->setAttribute(Qt::WA_TransparentForMouseEvents, false);
                v->addWidget(error);
            } else {
                if (visitors_->hasProperty()) {
                    std::int64_t paid = 0;
                    std::int64_t amount = 0;
                    // Only paid sales in the main currency count, as amounts in different
                    // currencies cannot be added. The number of sales feeds the conversion and
                    // their sum the amount per visitor.
                    for (const SalesEntry& e : b.entries)
                        if (e.paid && e.currency == b.currency && e.date >= windowStart) {
                            ++paid;
                            SalesTotals::add(amount, e.amount);
                        }
                    // The earlier window includes its start but not its end, so a sale exactly on
                    // the boundary is not counted in it.
                    const auto [prevStart, prevEnd] =
                        SalesToolMath::previousSalesWindow(b.range, b.now, b.calendar);
                    std::int64_t previousPaid = 0;
                    for (const SalesEntry& e : b.entries)
                        if (e.paid && e.currency == b.currency && e.date >= prevStart && e.date < prevEnd)
                            ++previousPaid;
                    const auto conversion = Analytics::conversion(paid, visitorsNow);
                    const auto previousConversion = Analytics::conversion(previousPaid, visitorsBefore);

                    auto* conv = new QHBoxLayout;
                    conv->setSpacing(6);
                    // QString::number writes a point in every locale.
                    const QString conversionText =
                        conversion ? QString::number(*conversion, 'f', 1) + QLatin1Char('%')
                                   : QStringLiteral("\u2014");
                    auto* figure =
                        b.figure(QStringLiteral("side.conversion"), conversionText,
                                 Fonts::system(21, Fonts::Weight::bold, Fonts::Design::rounded), tint);
                    figure->setGlowRadius(6);
                    figure->setObjectName(QStringLiteral("conversion"));
                    conv->addWidget(figure, 0, Qt::AlignBaseline);
                    conv->addWidget(
                        salesLabel(QStringLiteral("conversion"), Fonts::system(10.5), Palette::secondary()),
                        0, Qt::AlignBaseline);
                    conv->addStretch(1);
                    if (conversion && previousConversion) {
                        // This is a difference in percentage points, not a relative change: 3.0 %
                        // after 2.5 % gives 0.5. No change at all takes the colour of a rise.
                        const double d = *conversion - *previousConversion;
                        auto* change = salesLabel(qs(SalesToolMath::pointsText(d)),
                                                  Fonts::system(10.5, Fonts::Weight::semibold),
                                                  d >= 0 ? Palette::up() : Palette::down());
                        change->setTabular(true);
                        conv->addWidget(change, 0, Qt::AlignBaseline);
                    }
                    v->addLayout(conv);

                    auto* people = new QHBoxLayout;
                    people->setSpacing(4);
                    // An ellipsis stands in until the count for this period is there.
                    auto* n = salesLabel(
                        visitorsNow ? QLocale().toString(qlonglong(*visitorsNow)) : QStringLiteral("\u2026"),
                        Fonts::system(10.5, Fonts::Weight::bold, Fonts::Design::rounded), Palette::text());
                    n->setTabular(true);
                    people->addWidget(n);
                    QString word = QStringLiteral("visitors");
                    // The earlier count must be at least 1, which avoids a division by zero. 120
                    // visitors after 100 give a change of 20 per cent, and 80 after 100 give -20.
                    if (visitorsNow && visitorsBefore && *visitorsBefore >= 1)
                        word += qs(SalesToolMath::changeText(double(*visitorsNow - *visitorsBefore) /
                                                             double(*visitorsBefore) * 100));
                    people->addWidget(salesLabel(word, Fonts::system(10), Palette::tertiary()));
                    people->addStretch(1);
                    if (visitorsNow && *visitorsNow >= 1) {
                        // Whole-number division in minor units drops the remainder: 10000 shared
                        // by 300 visitors gives 33. The condition above keeps the divisor at 1 or
                        // more.
                        auto* per =
                            salesLabel(money(amount / *visitorsNow, b.currency) + QStringLiteral("/visitor"),
                                       Fonts::system(10), Palette::tertiary());
                        per->setTabular(true);
                        people->addWidget(per);
                    }
                    v->addLayout(people);
                }
                if (visitors_->hasSite()) {
                    const auto [searchNow, searchBefore] = SalesToolMath::searchPeriods(b.range);
                    const auto& search = visitors_->search();
                    const auto stats = search.find(searchNow);
                    // Search figures are looked up by their own periods, separate from the visitor
                    // periods, so one can be present while the other is missing.
                    if (stats != search.end()) {
                        auto* row = new QWidget;
                        row->setToolTip(QStringLiteral(
                            "Google Search: clicks, impressions and average position (Search Console)"));
                        auto* h = new QHBoxLayout(row);
                        h->setContentsMargins(0, 0, 0, 0);
                        h->setSpacing(4);
                        h->addWidget(
                            new SalesSymbolView(Symbol("magnifyingglass"), 8.5, Palette::tertiary()));
                        auto* clicks =
                            salesLabel(QLocale().toString(qlonglong(stats->second.clicks)),
                                       Fonts::system(10.5, Fonts::Weight::bold, Fonts::Design::rounded),
                                       Palette::text());
                        clicks->setTabular(true);
                        h->addWidget(clicks);
                        QString word = QStringLiteral("clicks");
                        const auto before = search.find(searchBefore);
                        // As with the visitors, the change is added only when the earlier period
                        // had at least one click to divide by.
                        if (before != search.end() && before->second.clicks >= 1)
                            word += qs(SalesToolMath::changeText(
                                double(stats->second.clicks - before->second.clicks) /
                                double(before->second.clicks) * 100));
                        h->addWidget(salesLabel(word, Fonts::system(10), Palette::tertiary()));
                        h->addStretch(1);
                        QString seen =
                            qs(AIUsageAnalyzer::compact(stats->second.impressions)) + QStringLiteral(" seen");
                        // The average position is optional. When present it is rounded to a whole
                        // number, so 7.4 appears as #7.
                        if (stats->second.position) {
                            seen += QStringLiteral(" \u00B7 #") +
                                    QString::number(*stats->second.position, 'f', 0);
                        }
                        // With the today range the text ends in "7d", so that the search figures
                        // are not read as those of a single day.
                        if (b.range == SalesRange::today) seen += QStringLiteral(" \u00B7 7d");
                        auto* seenLabel = salesLabel(seen, Fonts::system(10), Palette::tertiary());
                        seenLabel->setTabular(true);
                        h->addWidget(seenLabel);
                        v->addWidget(row);
                    } else if (visitors_->loading() || !visitors_->error()) {
                        // Shown when the period has no statistics and either a load is running or
                        // no error is known. After a failed read with nothing loading, the search
                        // row is simply left out.
                        v->addWidget(salesLabel(QStringLiteral("Reading Search Console\u2026"),
                                                Fonts::system(10), Palette::tertiary()));
                    }
                }
            }
            surface->lower();
            card->setAccessibleName(QStringLiteral("Visitors"));
            // The surface follows the card's size.
            struct Follow : QObject {
                QWidget* surface;
                explicit Follow(QWidget* s) : surface(s) {}
                bool eventFilter(QObject* watched, QEvent* event) override {
                    if (event->type() == QEvent::Resize)
                        surface->setGeometry(static_cast<QWidget*>(watched)->rect());
                    // Returning false lets the card go on to handle its own resize, which its
                    // layout depends on.
                    return false;
                }
            };
            card->installEventFilter(new Follow(surface));
            column->addWidget(card);
        }

        // Products of the range.
        {
            auto* content = new QWidget;
            auto* v = new QVBoxLayout(content);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(5);
            const auto lines = SalesBreakdown::products(b.since(windowStart), b.currency, "Other");
            if (lines.empty())
                v->addWidget(salesLabel(!b.sample && model_ && !model_->lastRefreshed()
                                            ? QStringLiteral("Loading\u2026")
                                            : QStringLiteral("No sales in this period"),
                                        Fonts::system(11), Palette::tertiary()));
            // Only as many products as fit are built, in the order in which the breakdown returns
            // them. The rest are left out, as this list does not scroll.
            for (size_t i = 0; i < lines.size() && i < size_t(rows); ++i) {
                auto* line = new QWidget;
                auto* h = new QHBoxLayout(line);
                h->setContentsMargins(0, 0, 0, 0);
                h->setSpacing(6);
                auto* name = salesLabel(qs(lines[i].name), Fonts::system(11.5, Fonts::Weight::semibold),
                                        Palette::text());
                // A long product name takes the spare width of the row and may hardly shrink,
                // while the sold count and the amount keep their places at the right.
                name->setMinimumScale(0.99);
                h->addWidget(name, 1);
                auto* sold = salesLabel(qs(SalesTotals::decimal(lines[i].count)) + QStringLiteral(" sold"),
                                        Fonts::system(10), Palette::tertiary());
                sold->setTabular(true);
                h->addWidget(sold);
                h->addSpacing(4);
                auto* amount = salesLabel(
                    money(lines[i].total, b.currency),
                    Fonts::system(11.5, Fonts::Weight::semibold, Fonts::Design::rounded), b.figureColor());
                amount->setTabular(true);
                h->addWidget(amount);
                line->setAccessibleName(qs(lines[i].name));
                v->addWidget(line);
            }
            v->addStretch(1);
            column->addWidget(new WidgetCard(ToolID::sales, QStringLiteral("Products"),
                                             qs(SalesRanges::title(b.range)), {}, content),
                              1);
        }

        // Recent sales.
        {
            std::vector<std::pair<SalesProvider, SalesEntry>> items;
            if (!b.sample) {
                // The model returns the sales already paired with their provider and is asked for
                // no more than the rows that fit.
                if (model_) items = model_->recentSales(rows);
            } else {
                std::vector<SalesEntry> paid;
                for (const SalesEntry& e : b.entries)
                    if (e.paid) paid.push_back(e);
                // The sample list is joined by provider, so it has to be sorted to put the newest
                // first. Being stable, the sort keeps sales of the same moment in list order, and
                // rebuilds show the same rows.
                std::stable_sort(paid.begin(), paid.end(),
                                 [](const SalesEntry& a, const SalesEntry& c) { return a.date > c.date; });
                // The provider is not kept in the joined sample list, so one is assigned by
                // position: the rows at index 1, 4 and 7 appear as Dodo, the others as Stripe.
                for (size_t p = 0; p < paid.size() && p < size_t(rows); ++p)
                    items.emplace_back(p % 3 == 1 ? SalesProvider::dodo : SalesProvider::stripe, paid[p]);
            }
            auto* content = new QWidget;
            auto* v = new QVBoxLayout(content);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(5);
            if (items.empty())
                v->addWidget(salesLabel(model_ && !model_->lastRefreshed()
                                            ? QStringLiteral("Loading\u2026")
                                            : QStringLiteral("No sales lately"),
                                        Fonts::system(11), Palette::tertiary()));
            for (const auto& [provider, sale] : items) {
                auto* line = new QWidget;
                auto* h = new QHBoxLayout(line);
                h->setContentsMargins(0, 0, 0, 0);
                h->setSpacing(6);
                // A sale without a country shows a globe. The fixed width below keeps the logos of
                // all rows in one column whichever symbol is drawn.
                auto* flag = salesLabel(sale.country ? qs(SalesBreakdown::flag(*sale.country))
                                                     : QStringLiteral("\U0001F310"),
                                        Fonts::system(11), Palette::text());
                flag->setFixedWidth(16);
                h->addWidget(flag);
                auto* mark = new BrandLogo(provider == SalesProvider::dodo ? Brand::dodo : Brand::stripe, 14,
                                           BrandLogo::Style::tile, false);
                mark->setFixedSize(14, 14);
                h->addWidget(mark);
                // Uses the sale's own currency. Unlike the products above, this list is not
                // limited to the main one.
                const QString amountText = money(sale.amount, sale.currency);
                auto* amount =
                    salesLabel(amountText, Fonts::system(12, Fonts::Weight::semibold, Fonts::Design::rounded),
                               b.figureColor());
                amount->setTabular(true);
                h->addWidget(amount);
                h->addStretch(1);
                h->addSpacing(4);
                const QString time = qs(SalesToolMath::relativeTime(sale.date, b.now, b.calendar));
                auto* when = salesLabel(time, Fonts::system(10.5), Palette::tertiary());
                when->setTabular(true);
                h->addWidget(when);
                line->setAccessibleName(amountText + QStringLiteral(" on ") +
                                        qs(SalesProviders::title(provider)) + QStringLiteral(", ") + time);
                v->addWidget(line);
            }
            v->addStretch(1);
            column->addWidget(
                new WidgetCard(ToolID::sales, QStringLiteral("Recent"),
                               items.empty() ? std::nullopt : std::optional<QString>(QStringLiteral("sales")),
                               {}, content),
                1);
        }
    }

    // Runs after the new column is complete. If the conversion figure was not built this time, its
    // place is dropped here.
    forgetUnseenFigures(QStringLiteral("side."));
    side_->layout()->addWidget(sideContent_);
    sideContent_->show();
}

// Lets a new figure roll on from the one last shown at the same place, and then remembers the new
// one for the next rebuild. It is const because SalesToolBuild holds the tool as const, although
// it does update the two records of places.
void SalesTool::carryFigure(const QString& place, QWidget* figure) const {
    figuresSeen_.insert(place);
    QPointer<QWidget>& last = figures_[place];
    // Points into the old widget and is used only within this call. The guarded pointer is null if
    // that widget is already deleted; both casts then give null and the new figure starts without
    // rolling.
    const RollingText* shown = nullptr;
    if (auto* l = dynamic_cast<SalesLabel*>(last.data())) shown = &l->rolling();
    if (auto* n = dynamic_cast<BigNumber*>(last.data())) shown = &n->rolling();
    // Off screen nothing rolls: the animation driver stays idle.
    if (shown && onScreen_) {
        if (auto* l = dynamic_cast<SalesLabel*>(figure)) l->continueRoll(*shown);
        if (auto* n = dynamic_cast<BigNumber*>(figure)) n->continueRoll(*shown);
    }
    // Done off screen as well, so that the first rebuild after the tool is shown again has the
    // latest value to start from.
    last = figure;
}

// Forgets places under a prefix that the rebuild just finished did not use. After a switch from a
// period to the month, "period.avg" is unmarked and goes, so when it returns later it does not
// roll from an outdated value.
void SalesTool::forgetUnseenFigures(const QString& prefix) {
    for (auto it = figures_.begin(); it != figures_.end();) {
        if (it->first.startsWith(prefix) && !figuresSeen_.count(it->first))
            it = figures_.erase(it);
        else
            ++it;
    }
    // The marks are cleared only after the first loop has read them. Other prefixes keep theirs,
    // because the main card and the side column can be rebuilt separately.
    for (auto it = figuresSeen_.begin(); it != figuresSeen_.end();) {
        if (it->startsWith(prefix))
            it = figuresSeen_.erase(it);
        else
            ++it;
    }
}

// MARK: Texts for checks

namespace {
// Gathers the texts of the known widget types below root; other types are passed over. A null root
// gives an empty list.
QStringList textsIn(const QWidget* root) {
    QStringList out;
    if (!root) return out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Visibility is judged relative to root, so the texts can be read even while the tool
        // itself is off screen. Parts hidden inside root, such as the sample badge in real mode,
        // are skipped.
        if (!w->isVisibleTo(const_cast<QWidget*>(root))) continue;
        if (auto* l = dynamic_cast<SalesLabel*>(w))
            out << l->text();
        else if (auto* n = dynamic_cast<BigNumber*>(w))
            out << n->text();
        else if (auto* a = dynamic_cast<AccentButton*>(w))
            out << a->title();
        else if (auto* c = dynamic_cast<WidgetCard*>(w))
            out << c->headerTitle();
        else if (auto* t = dynamic_cast<SalesTextButton*>(w))
            out << t->accessibleName();
        else if (auto* d = dynamic_cast<DeltaText*>(w))
            out << d->accessibleName();
    }
    return out;
}
} // namespace

QStringList SalesTool::mainTexts() const {
    return textsIn(card_widget_);
}

QStringList SalesTool::sideTexts() const {
    return textsIn(sideContent_);
}

} // namespace Quorvel
