/*
 * Shows the watch list as a header over a grid of hand-painted quote cards, and its first ticker
 * alone on a small card. The widgets keep no quotes: they look them up in the shared store when
 * they sync or paint, so the store must outlive them. Presses go to the store as calls such as
 * remove or setEditing, and its changed signal brings the result back. The tool then either syncs
 * its cards or rebuilds header and grid, keeping cards whose symbols remain. Showing and hiding
 * the tool must stay paired, because they start and stop the store's refresh.
 */
#include "Quorvel/Tools/Stocks/StocksTool.h"
#include "Quorvel/Design/Widgets/HotSpot.h"
#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Design/Widgets/Spinner.h"
#include "Quorvel/Tools/Stocks/StocksStore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

// Measured by loadingRow() and drawn by paintEvent(), so both work from the same text.
const QString kLoading = QStringLiteral("Loading\u2026");
// The smallest spinner: a 12-point square.
constexpr int kSpinnerSide = 12;

// The loading text is both measured and drawn in this font; a different one in either place would
// put the row off centre or cut the text short.
QFont loadingFont() {
    return Fonts::system(11);
}

// Draws one line inside r and ends it with an ellipsis if it is too wide. The font that is set is
// also the one measured, so the cut falls in the right place.
void drawText(QPainter& p, const QRectF& r, const QString& s, const QFont& f, const QColor& c, int align) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, align, QFontMetricsF(f).elidedText(s, Qt::ElideRight, r.width()));
}

// Spreads the values evenly from left to right and scales them so the lowest sits 1 above the
// bottom and the highest 1 below the top, then fills the area beneath with a fading tint.
void sparkline(QPainter& p, const QRectF& r, const std::vector<double>& values, const QColor& color) {
    // One value would make the division by size() - 1 below a division by zero, and minmax_element
    // needs a non-empty range to be dereferenced.
    if (values.size() < 2 || r.height() < 4) return;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // A flat series has no span; 1 stands in for it, so each point lands on the bottom line
    // instead of dividing by zero.
    const double span = *hi - *lo > 0 ? *hi - *lo : 1;
    QPainterPath line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // For 10, 20, 15 in a box 100 wide and 42 high, x is 0, 50 and 100 from the left, and y is
        // 1, 41 and 21 above the bottom.
        const QPointF pt(r.left() + r.width() * double(i) / double(values.size() - 1),
                         r.bottom() - 1 - (values[i] - *lo) / span * (r.height() - 2));
        if (i == 0)
            line.moveTo(pt);
        else
            line.lineTo(pt);
    }
    // The fill needs a closed shape, so a copy is taken down to the bottom corners. The line
    // itself stays open, or its stroke would also run along the sides and the base.
    QPainterPath area = line;
    area.lineTo(r.right(), r.bottom());
    area.lineTo(r.left(), r.bottom());
    area.closeSubpath();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Theme::withOpacity(color, 0.3));
    g.setColorAt(1, Theme::withOpacity(color, 0));
    p.fillPath(area, g);
    p.strokePath(line, QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace

// Builds the two child widgets, the remove button and the spinner, then lets sync() decide which
// of them shows. Everything else on the card is painted.
StocksQuoteCard::StocksQuoteCard(StocksStore& store, std::string symbol, QWidget* parent)
    : QWidget(parent), store_(store), symbol_(std::move(symbol)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QString::fromStdString(symbol_));
    // The figures are painted by this card rather than being widgets, so each change they report
    // has to ask the card for a repaint.
    price_.setOnChange([this] { update(); });
    pill_.setOnChange([this] { update(); });
    const QString removeName = QStringLiteral("Remove ") + QString::fromStdString(symbol_);
    auto* remove = new HotSpot(
        removeName, removeName,
        [this] {
            // The queued call carries the store and a copy of the symbol, not this card, so it
            // still works if the card has been deleted by the time it runs.
            const std::string symbol = symbol_;
            StocksStore& store = store_;
            // The card goes away with the list it belongs to, after the
            // press that asked for it.
            QMetaObject::invokeMethod(
                &store, [&store, symbol] { store.remove(symbol); }, Qt::QueuedConnection);
        },
        this);
    remove->setRingRadius(9);
    remove_ = remove;
    remove_->setGeometry(removeRect().toAlignedRect());
    spinner_ = new Spinner(this);
    // The spinner is only decoration; presses over it pass through to the card.
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_->setGeometry(loadingRow().spinner);
    sync();
}

// The remove button hangs from the right edge and the spinner from the middle, so both must be
// placed again whenever the size changes.
void StocksQuoteCard::resizeEvent(QResizeEvent*) {
    remove_->setGeometry(removeRect().toAlignedRect());
    spinner_->setGeometry(loadingRow().spinner);
}

// Works out the centred row for both the spinner child and the painted text. On a 200 by 84 card
// with a text width of 60, the row is 78 wide and starts at x 61: the spinner takes 61 to 72, y
// 47, and the text starts at 79, y 45.
StocksQuoteCard::LoadingRow StocksQuoteCard::loadingRow() const {
    const QRectF r = QRectF(rect()).adjusted(12, 12, -12, -12);
    const double top = r.top() + 22;
    const QPointF middle(r.center().x(), (top + r.bottom()) / 2);
    // The extra 1 keeps a rounded width from eliding the text. On a narrow card the text gives
    // way, not the spinner.
    const double textWidth =
        std::min(QFontMetricsF(loadingFont()).horizontalAdvance(kLoading) + 1, r.width() - kSpinnerSide - 6);
    const double left = middle.x() - (kSpinnerSide + 6 + textWidth) / 2;
    const QRect spinner(int(std::round(left)), int(std::round(middle.y() - kSpinnerSide / 2.0)), kSpinnerSide,
                        kSpinnerSide);
    // QRect::right() is the last pixel inside, one less than left plus width, hence the 1 before
    // the gap of 6.
    return {spinner, QRectF(spinner.right() + 1 + 6, middle.y() - 8, std::max(0.0, textWidth), 16)};
}

// Brings the children, the accessible description and the rolling figures in line with the store.
// It is called at construction, on store changes that keep the list, and when a rebuild reuses the
// card.
void StocksQuoteCard::sync() {
    remove_->setVisible(store_.editing());
    const auto it = store_.quotes().find(symbol_);
    // A quote wins over a failure: a symbol that failed but still has an earlier quote shows that
    // quote, with neither spinner nor "Not found".
    spinner_->setVisible(it == store_.quotes().end() && !store_.failed().count(symbol_));
    if (it == store_.quotes().end())
        setAccessibleDescription(store_.failed().count(symbol_) ? QStringLiteral("Not found")
                                                                : QStringLiteral("Loading"));
    if (it != store_.quotes().end()) {
        const QString price =
            QString::fromStdString(StockQuote::priceText(it->second.price, it->second.currency));
        const QString pill = QString::fromStdString(StockQuote::pillText(it->second.changeFraction()));
        // What a screen reader says for the card: the price and the day's
        // change with its sign (the pill shows the sign by its arrow).
        setAccessibleDescription(price + QStringLiteral(", ") +
                                 QString::fromStdString(StockQuote::changeText(it->second.changeFraction())));
        if (hasQuote_) {
            price_.setText(price, Motion::kAppear);
            pill_.setText(pill, Motion::kAppear);
        } else {
            // The first quote is put in place at once, as there is no earlier figure to roll from.
            price_.jumpTo(price);
            pill_.jumpTo(pill);
        }
        hasQuote_ = true;
    }
    // The currency, the day's line and the editing state are painted straight from the store, so
    // they need a repaint even when the figures stay the same.
    update();
}

// The previous entrance is deleted before the new one is made, so two do not move the card at
// once.
void StocksQuoteCard::enter(int index) {
    delete entrance_;
    entrance_ = Entrance::appear(this, index);
}

// Used both to place the button and to paint its icon, so the two stay together. On a card 200
// wide it spans x 170 to 188, ending at the same 12 inset as the content.
QRectF StocksQuoteCard::removeRect() const {
    return QRectF(width() - 12 - 18, 10, 18, 18);
}

void StocksQuoteCard::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}
void StocksQuoteCard::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

// Paints from the store's current quote in one of three states: quote, failed or loading. The top
// right corner holds the remove icon while editing, otherwise the change pill if there is a quote.
void StocksQuoteCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto it = store_.quotes().find(symbol_);
    // Points into the store's map, so it is used only within this paint and never kept.
    const StockQuote* quote = it == store_.quotes().end() ? nullptr : &it->second;
    const QColor color = !quote || quote->change() >= 0 ? Palette::up() : Palette::down();
    CardBackground::paint(p, QRectF(rect()), quote ? std::optional<QColor>(color) : std::nullopt,
                          hover_ ? 1 : 0);
    const QRectF r = QRectF(rect()).adjusted(12, 12, -12, -12);
    const QFont symbolFont = Fonts::system(13, Fonts::Weight::bold);
    const QString symbol = QString::fromStdString(symbol_);
    // Leaves 70 at the right for the pill; a longer symbol is elided.
    const double sw = std::min(QFontMetricsF(symbolFont).horizontalAdvance(symbol) + 1, r.width() - 70);
    drawText(p, QRectF(r.left(), r.top(), sw, 18), symbol, symbolFont, Palette::text(),
             Qt::AlignVCenter | Qt::AlignLeft);
    if (quote && !quote->currency.empty())
        drawText(p, QRectF(r.left() + sw + 6, r.top(), 40, 18), QString::fromStdString(quote->currency),
                 Fonts::system(9, Fonts::Weight::semibold), Palette::tertiary(),
                 Qt::AlignVCenter | Qt::AlignLeft);
    // The card paints the button's face here, while remove_ lies over the same rectangle and takes
    // the press.
    if (store_.editing()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::text());
        p.drawEllipse(removeRect().adjusted(3, 3, -3, -3));
        Icons::draw(p, "minus.circle.fill", removeRect(), 15, Palette::down());
    } else if (quote) {
        const double fraction = quote->changeFraction();
        const QColor pill = fraction >= 0 ? Palette::up() : Palette::down();
        const QFont f = Fonts::system(10.5, Fonts::Weight::bold);
        // Padding 6, arrow 9, gap 3, the text, padding 6. A text 30 wide gives a pill of 54, with
        // the text starting at 18. The width is measured from the rolling text, so the pill fits
        // what it shows.
        const double w = 6 + 9 + 3 + Fonts::tabularWidth(f, pill_.text()) + 6;
        const QRectF pr(r.right() - w, r.top() + 1, w, 17);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withOpacity(pill, 0.16));
        p.drawRoundedRect(pr, 8.5, 8.5);
        Icons::draw(p, fraction >= 0 ? Symbol("arrow.up") : Symbol("arrow.down"),
                    QRectF(pr.left() + 5, pr.top(), 10, 17), 8, pill);
        p.setPen(pill);
        pill_.paint(p, QRectF(pr.left() + 18, pr.top(), w - 20, 17), Qt::AlignLeft, f);
    }
    const double y = r.top() + 22;
    if (quote) {
        p.save();
        // Keeps rolling digits inside their own band, from y - 4 to y + 30, where the day's line
        // begins. The restore below lifts the clip, or the line would be cut away.
        p.setClipRect(QRectF(r.left(), y - 4, r.width(), 34));
        p.setPen(Palette::text());
        price_.paint(p, QRectF(r.left(), y, r.width(), 26), Qt::AlignLeft,
                     Fonts::system(20, Fonts::Weight::bold, Fonts::Design::rounded));
        p.restore();
        if (quote->closes.size() >= 2)
            sparkline(p, QRectF(r.left(), y + 30, r.width(), r.bottom() - y - 30), quote->closes, color);
    } else if (store_.failed().count(symbol_)) {
        // Icon and text are set at fixed offsets from the centre of the room below the symbol: the
        // icon from -36 to -22, the text from -20.
        const QRectF mid(r.left(), y, r.width(), r.bottom() - y);
        Icons::draw(p, "questionmark.circle", QRectF(mid.center().x() - 36, mid.center().y() - 8, 14, 16), 11,
                    Palette::tertiary());
        drawText(p, QRectF(mid.center().x() - 20, mid.center().y() - 8, 70, 16), QStringLiteral("Not found"),
                 Fonts::system(11), Palette::tertiary(), Qt::AlignVCenter | Qt::AlignLeft);
    } else {
        // The spinner beside it is a child of its own.
        drawText(p, loadingRow().text, kLoading, loadingFont(), Palette::tertiary(),
                 Qt::AlignVCenter | Qt::AlignLeft);
    }
}

// Chooses the layout from the count and the room below the header. Five cards in 300 give 3
// columns, 2 rows and a height of (300 - 10) / 2 = 145; seven give 3 rows at that same height, and
// the third is scrolled to.
StocksTool::Grid StocksTool::grid(int count, double height) {
    Grid g;
    g.columns = count <= 4 ? 2 : 3;
    g.rows = (count + g.columns - 1) / g.columns;
    // At most two rows share the height. An empty list has 0 rows but counts as 1 here, which
    // avoids dividing by zero.
    const int visible = g.rows <= 2 ? std::max(g.rows, 1) : 2;
    // The 10 is the grid's spacing in rebuild() and must match it. The floor of 84 also covers a
    // tool that has no height yet.
    g.cardHeight = std::max((height - (visible - 1) * 10.0) / visible, 84.0);
    g.scrolls = g.rows >= 3;
    return g;
}

// The layout has to exist before rebuild(), which fetches it through layout() and casts it to
// QVBoxLayout.
StocksTool::StocksTool(StocksStore& store, QColor accent, QWidget* parent)
    : QWidget(parent), store_(store), accent_(accent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    connect(&store_, &StocksStore::changed, this, &StocksTool::storeChanged);
    rebuild();
}

// If the tool is destroyed while on screen, its own hideEvent() no longer runs, so the matching
// stop() is made here. started_ prevents a second one after a normal hide.
StocksTool::~StocksTool() {
    if (started_) store_.stop();
}

void StocksTool::showEvent(QShowEvent*) {
    // Qt can send more than one show event; the store counts viewers, so only the first may call
    // start().
    if (started_) return;
    started_ = true;
    store_.start();
    // Back on screen, the cards come in again, one after another. (Here
    // they are on screen already, so their entrances start now; made when
    // the tool left, they would have played out off screen.)
    if (!comeInAgain_) return;
    comeInAgain_ = false;
    const auto shown = cards();
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->enter(int(i));
}

void StocksTool::hideEvent(QHideEvent*) {
    if (!started_) return;
    started_ = false;
    store_.stop();
    comeInAgain_ = true;
}

void StocksTool::resizeEvent(QResizeEvent*) {
    // Only a change of the grid's shape needs new cards; rebuilding on every
    // resize would feed the layout its own changes.
    const Grid g = grid(int(store_.symbols().size()), std::max(0.0, double(height()) - 26 - 8));
    // Compares results, not raw sizes: two rows in 160 or in 170 both come to the floor of 84, so
    // that resize leaves the cards alone. The room must be computed as in rebuild(), or the two
    // would never agree.
    if (g.cardHeight != builtGrid_.cardHeight || g.columns != builtGrid_.columns ||
        g.scrolls != builtGrid_.scrolls)
        rebuild();
}

// The draft is cleared before the rebuild because the new field takes its text from it. The
// rebuild is made here because the list may be unchanged, for instance, and the field would then
// keep the old text.
void StocksTool::submitDraft() {
    store_.add(draft_);
    draft_.clear();
    rebuild();
}

std::vector<StocksQuoteCard*> StocksTool::cards() const {
    std::vector<StocksQuoteCard*> out;
    // The entries are QPointers, which turn null when Qt deletes a card, so such cards are
    // skipped.
    for (const auto& card : cards_)
        if (card) out.push_back(card);
    return out;
}

void StocksTool::storeChanged() {
    // New quotes for the same cards: the cards stay and their figures roll.
    // Anything that changes what is on screen builds it anew.
    const Shape shape{store_.symbols(), store_.editing()};
    if (header_ && body_ && shape == builtShape_) {
        for (auto* card : cards())
            card->sync();
        return;
    }
    rebuild();
}

// Replaces the header and body and refills the grid, in this order: set the present cards aside by
// symbol, retire the old parts, build the new ones, move the cards that stay, and delete those
// left over.
void StocksTool::rebuild() {
    builtShape_ = Shape{store_.symbols(), store_.editing()};
    // A card stays as long as its symbol stays in the list: editing, a new
    // grid shape or another symbol coming or going neither replays its
    // entrance nor rolls its figures in again.
    std::map<std::string, StocksQuoteCard*> kept;
    for (const auto& card : cards_)
        if (card) kept.emplace(card->symbol(), card.data());
    cards_.clear();
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The old parts leave the layout and the screen now; Qt frees them later.
    for (QWidget* old : {header_, body_}) {
        if (!old) continue;
        column->removeWidget(old);
        old->hide();
        // The deletion must wait: the press that led here may come from a button or field in this
        // very header, and the old body is still the parent of cards that move to the new grid
        // below.
        old->deleteLater();
    }
    header_ = new QWidget(this);
    header_->setFixedHeight(26);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (store_.editing()) {
        // Each edit is written back to draft_, so a half-typed ticker survives a rebuild that
        // replaces the field.
        auto* field = new GlassField(
            QStringLiteral("Add ticker, e.g. TSLA"), draft_, [this](const QString& t) { draft_ = t; },
            [this] { submitDraft(); }, header_);
        row->addWidget(field, 1);
        row->addWidget(new AccentButton(
            QStringLiteral("Add"), Symbol("plus"), accent_, [this] { submitDraft(); }, header_));
        row->addWidget(new IconButton(
            "checkmark", 10, Palette::text(), QStringLiteral("Done"), [this] { store_.setEditing(false); },
            header_));
    } else {
        auto* icon = new QLabel(header_);
        icon->setPixmap(Icons::icon("chart.line.uptrend.xyaxis", 12, accent_).pixmap(12, 12));
        row->addWidget(icon);
        auto add = [&](const QString& text, const QFont& font, const QColor& color) {
            row->addWidget(plainTextLabel(text, font, color, header_));
        };
        add(QStringLiteral("WATCHLIST"), Fonts::system(10, Fonts::Weight::bold, Fonts::Design::standard, 0.7),
            Palette::secondary());
        add(QString::number(store_.symbols().size()), Fonts::system(10, Fonts::Weight::semibold),
            Palette::tertiary());
        row->addStretch(1);
        add(QStringLiteral("Yahoo Finance \u00B7 may be delayed"), Fonts::system(10), Palette::tertiary());
        row->addWidget(new IconButton(
            "arrow.clockwise", 10, Palette::text(), QStringLiteral("Refresh"),
            [this] { store_.refresh(true); }, header_));
        row->addWidget(new IconButton(
            "pencil", 10, Palette::text(), QStringLiteral("Edit tickers"),
            [this] { store_.setEditing(true); }, header_));
    }
    column->insertWidget(0, header_);

    const auto& symbols = store_.symbols();
    if (symbols.empty()) {
        body_ = new EmptyState(
            "chart.line.uptrend.xyaxis", QStringLiteral("No tickers"),
            QStringLiteral("Add a symbol like AAPL or BTC-USD."), accent_, QStringLiteral("Add ticker"),
            [this] { store_.setEditing(true); }, this);
    } else {
        const double available = std::max(0.0, double(height()) - 26 - 8);
        // Remembered in builtGrid_ so that resizeEvent() can tell whether a new size needs a new
        // grid.
        const Grid g = grid(int(symbols.size()), available);
        builtGrid_ = g;
        // Made without a parent, since its owner depends on the branch below: the scroll area or
        // the tool itself.
        auto* gridHost = new QWidget();
        gridHost->setAttribute(Qt::WA_TranslucentBackground);
        auto* gridLayout = new QGridLayout(gridHost);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        gridLayout->setSpacing(10);
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            StocksQuoteCard* card = nullptr;
            if (const auto it = kept.find(symbols[i]); it != kept.end()) {
                card = it->second;
                // Whatever remains in kept after this loop has left the list and is deleted below,
                // so a reused card must be taken out here.
                kept.erase(it);
                card->setParent(gridHost);
                card->show(); // a new parent leaves it hidden
                card->sync(); // its remove button comes and goes with editing
            } else {
                card = new StocksQuoteCard(store_, symbols[i], gridHost);
                // Only a new card makes an entrance now; reused ones are already in view.
                card->enter(int(i));
            }
            cards_.emplace_back(card);
            card->setFixedHeight(int(g.cardHeight));
            // Fills row by row: with 3 columns, index 4 goes to row 1, column 1.
            gridLayout->addWidget(card, int(i) / g.columns, int(i) % g.columns);
        }
        // Equal stretch applies to empty columns too, so a single ticker takes half the width, not
        // all of it.
        for (int c = 0; c < g.columns; ++c)
            gridLayout->setColumnStretch(c, 1);
        if (g.scrolls) {
            auto* scroll = new QScrollArea(this);
            scroll->setFrameShape(QFrame::NoFrame);
            // Lets the grid follow the width of the scroll area, so its columns share the visible
            // room.
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setStyleSheet(QStringLiteral(
                "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
                "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; "
                "min-height: 20px; }"
                "QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page "
                "{ height: 0; background: none; }"));
            scroll->setWidget(gridHost);
            body_ = scroll;
        } else {
            gridHost->setParent(this);
            body_ = gridHost;
        }
    }
    // Cards whose symbols left the list go now.
    for (auto& [symbol, card] : kept) {
        card->hide();
        card->deleteLater();
    }
    // The panel gives the tool its frame: the grid never asks for more.
    body_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column->insertWidget(1, body_, 1);
    // Widgets added to a parent that is already visible stay hidden until shown, which is the case
    // for each rebuild on screen.
    header_->show();
    body_->show();
}

// The card itself calls neither start() nor stop(); it repaints on each store change and draws
// what the store holds. qOverload picks the update() without arguments.
StocksCard::StocksCard(StocksStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&store_, &StocksStore::changed, this, qOverload<>(&QWidget::update));
}

// Looks up the first symbol anew on each paint, so a reordered or shortened list needs no state
// here.
void StocksCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const StockQuote* quote = nullptr;
    if (!store_.symbols().empty()) {
        const auto it = store_.quotes().find(store_.symbols().front());
        if (it != store_.quotes().end()) quote = &it->second;
    }
    if (!quote) {
        drawText(p, QRectF(0, 0, width(), 14), QStringLiteral("Add a ticker in Stocks"), Fonts::system(11),
                 Palette::secondary(), Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    const QString symbol = QString::fromStdString(store_.symbols().front());
    drawText(p, QRectF(0, 0, width() / 2, 16), symbol, Fonts::system(12, Fonts::Weight::bold),
             Palette::text(), Qt::AlignLeft | Qt::AlignVCenter);
    const double change = quote->changeFraction() * 100;
    const QColor color = quote->change() >= 0 ? Palette::up() : Palette::down();
    // The sign is written separately, so the number is made positive first: a fraction of -0.0123
    // becomes -1.23 and shows as a minus sign and 1.2%.
    drawText(p, QRectF(width() / 2, 0, width() / 2, 16),
             QString::asprintf("%s%.1f%%", change >= 0 ? "+" : "\u2212", std::abs(change)),
             Fonts::system(11, Fonts::Weight::semibold), change >= 0 ? Palette::up() : Palette::down(),
             Qt::AlignRight | Qt::AlignVCenter);
    drawText(p, QRectF(0, 19, width(), 26),
             QString::fromStdString(StockQuote::priceText(quote->price, quote->currency)),
             Fonts::system(20, Fonts::Weight::bold, Fonts::Design::rounded),
             Theme::isMinimal() ? Palette::text() : Theme::accent(ToolID::stocks),
             Qt::AlignLeft | Qt::AlignVCenter);
    // The line gets whatever height is left below 48. On a card less than 52 high, or with fewer
    // than two closes, sparkline() draws nothing.
    sparkline(p, QRectF(0, 48, width(), height() - 48), quote->closes, color);
}

} // namespace Quorvel
