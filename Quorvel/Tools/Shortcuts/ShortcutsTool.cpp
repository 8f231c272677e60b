/*
 * Draws the model's shortcuts as a searchable grid of tiles and sends clicks, pins and reloads
 * back to the model. Data flows one way: the model's changed signal or a new query leads to
 * refresh(), which picks one body from the phase and the search and, for the grid, rebuilds the
 * tile order. Grid has no list of its own; it reads columns_, tiles_, pinnedCount_ and the headers
 * from the tool. Those fields must therefore agree with each other before heightFor() or place()
 * is called.
 */
#include "Quorvel/Tools/Shortcuts/ShortcutsTool.h"

#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Design/Widgets/QuietScroll.h"
#include "Quorvel/Tools/Shortcuts/ShortcutTile.h"
#include "Quorvel/Tools/Shortcuts/ShortcutsModel.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/Shortcuts/ShortcutNames.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <memory>

namespace Quorvel {

namespace {

// The gap between tiles in both directions, shared by heightFor() and place() so that their sums
// agree.
constexpr int kSpacing = 8;

// One grey card of the first listing's placeholder grid.
class PlaceholderCard : public QWidget {
public:
    PlaceholderCard(int index, QWidget* parent) : QWidget(parent) {
        auto* background = new CardBackground(std::nullopt, false, this);
        background->lower();
        background_ = background;
        setFixedHeight(52);
        (void)index;
    }

protected:
    // The background is in no layout, so it has to be stretched by hand on each resize.
    void resizeEvent(QResizeEvent*) override { background_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override {}

private:
    QWidget* background_;
};

// The grey icon square and two text lines of a placeholder, centred vertically. At the card's
// height of 52 the square starts at y = 10, and the lines cover 16.5 to 24.5 and 29.5 to 35.5.
class PlaceholderBars : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double y = (height() - 32) / 2.0;
        p.setBrush(Theme::white(0.07));
        p.drawRoundedRect(QRectF(10, y, 32, 32), 9, 9);
        p.setBrush(Theme::white(0.08));
        p.drawRoundedRect(QRectF(51, height() / 2.0 - 9.5, 90, 8), 4, 4);
        p.setBrush(Theme::white(0.05));
        p.drawRoundedRect(QRectF(51, height() / 2.0 + 3.5, 50, 6), 3, 3);
    }
};

} // namespace

// The tiles and section headers, placed by hand so the column count follows
// the tool area's width.
class ShortcutsTool::Grid : public QWidget {
public:
    explicit Grid(ShortcutsTool& tool) : QWidget(nullptr), tool_(tool) {}

    // Adds up the same steps as place() without moving anything. A change to a gap or margin in
    // one must be made in the other, or the last row is cut off or space is left below it.
    int heightFor(int width) const {
        const int n = tool_.columns_;
        const double column = (width - 4 - (n - 1) * kSpacing) / double(n);
        (void)column;
        int y = 2;
        // Rounds up, so a part-filled row counts in full: 5 tiles in 2 columns give (5 + 2 - 1) /
        // 2 = 3 rows.
        const auto rows = [&](std::size_t count) {
            return int((count + std::size_t(n) - 1) / std::size_t(n));
        };
        // Gaps lie only between rows. No rows must give 0, as the formula alone would give minus
        // one gap.
        const auto block = [&](std::size_t count) {
            const int r = rows(count);
            return r == 0 ? 0 : r * ShortcutTile::kHeight + (r - 1) * kSpacing;
        };
        // Both are unsigned, so pinnedCount_ may never exceed the number of tiles; refresh() sets
        // the two together.
        const std::size_t others = tool_.tiles_.size() - tool_.pinnedCount_;
        if (tool_.pinnedCount_ > 0) {
            y += header() + kSpacing + block(tool_.pinnedCount_) + kSpacing + 4 + header() + kSpacing;
        }
        y += block(others) + 2;
        return y;
    }

    // Tiles glide to their new places when the pins change; anything else
    // (a resize, a search) puts them there at once.
    void place(bool animated = false) {
        const int n = tool_.columns_;
        const double w = width();
        // Takes off a margin of 2 on each side and the gaps between columns. At width 400 with 2
        // columns this is (400 - 4 - 8) / 2 = 194, so the second tile runs from x = 204 to 398.
        const double column = (w - 4 - (n - 1) * kSpacing) / double(n);
        int y = 2;
        // Lays out one section and moves y to its bottom edge, with no gap added after it. Rows
        // and columns count from `from`, so each section begins at the left on a row of its own.
        const auto placeTiles = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const std::size_t k = i - from;
                const int row = int(k / std::size_t(n)), col = int(k % std::size_t(n));
                moveTile(tool_.tiles_[i],
                         QRect(int(2 + col * (column + kSpacing)),
                               y + row * (ShortcutTile::kHeight + kSpacing), int(column),
                               ShortcutTile::kHeight),
                         animated);
            }
            const int rows = int((to - from + std::size_t(n) - 1) / std::size_t(n));
            if (rows > 0) y += rows * ShortcutTile::kHeight + (rows - 1) * kSpacing;
        };
        if (tool_.pinnedCount_ > 0) {
            tool_.pinnedHeader_->setGeometry(2 + 4, y, int(w) - 8, header());
            y += header() + kSpacing;
            placeTiles(0, tool_.pinnedCount_);
            y += kSpacing + 4;
            tool_.othersHeader_->setGeometry(2 + 4, y, int(w) - 8, header());
            y += header() + kSpacing;
        }
        placeTiles(tool_.pinnedCount_, tool_.tiles_.size());
        // The scroll area resizes its content to the viewport but respects this minimum, which is
        // what makes a long grid scroll rather than be squeezed.
        setMinimumHeight(heightFor(int(w)));
    }

    // Must be called before a tile is deleted: the slide's callback holds the bare tile pointer,
    // and a later tile at the same address would be taken for one already placed.
    void forget(QWidget* tile) { slides_.erase(tile); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    struct Slide {
        SpringValue x, y;
    };
    // Gives a tile its size at once and its position either at once or by spring. The slide is
    // made on the tile's first placement and kept for later moves.
    void moveTile(ShortcutTile* tile, const QRect& target, bool animated) {
        auto& slide = slides_[tile];
        const bool placedBefore = slide != nullptr;
        if (!slide) {
            slide = std::make_unique<Slide>();
            // The bare slide pointer stays valid while the map changes, because the map owns the
            // slide through a unique_ptr and the slide itself never moves.
            const auto follow = [tile, s = slide.get()] {
                tile->move(int(std::lround(s->x.value())), int(std::lround(s->y.value())));
            };
            slide->x.setOnChange(follow);
            slide->y.setOnChange(follow);
        }
        tile->resize(target.size());
        // A new tile has no earlier place to glide from, so it is set down directly even in an
        // animated pass.
        if (animated && placedBefore) {
            slide->x.setTarget(target.x(), Motion::kAppear);
            slide->y.setTarget(target.y(), Motion::kAppear);
        } else {
            slide->x.setValue(target.x());
            slide->y.setValue(target.y());
            // Moves the tile directly, so its place is right even if setting the springs to values
            // they already hold reports no change.
            tile->move(target.topLeft());
        }
    }

    // Destroyed before the QWidget base deletes the child tiles, so no slide outlives its tile at
    // teardown.
    std::map<QWidget*, std::unique_ptr<Slide>> slides_;
    // Both headers are taken to be as tall as the pinned one. The 14 applies only while there are
    // no headers.
    int header() const { return tool_.pinnedHeader_ ? tool_.pinnedHeader_->sizeHint().height() : 14; }
    ShortcutsTool& tool_;
};

// Builds every body up front except the empty state, which refresh() makes on demand. The signal
// is connected and refresh() called last, since refresh() uses the label, the placeholders, the
// scroll area and the grid.
ShortcutsTool::ShortcutsTool(ShortcutsModel& model, QColor accent, QWidget* parent)
    : QWidget(parent), model_(model), accent_(accent) {
    setAccessibleName(QStringLiteral("Shortcuts"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* bar = new QHBoxLayout();
    bar->setSpacing(8);
    search_ = new SearchField(
        QStringLiteral("Search shortcuts"), QString(), accent_, "magnifyingglass",
        [this](const QString& text) { setQuery(text); }, [] {}, this);
    search_->setMaximumWidth(260);
    search_->setMinimumWidth(140);
    search_->setAccessibleName(QStringLiteral("Search shortcuts"));
    bar->addWidget(search_, 1);
    count_ = new QLabel(this);
    count_->setTextFormat(Qt::PlainText);
    count_->setFont(Fonts::system(11));
    QPalette palette = count_->palette();
    palette.setColor(QPalette::WindowText, Palette::tertiary());
    count_->setPalette(palette);
    bar->addWidget(count_);
    bar->addSpacing(6);
    bar->addStretch(1);
    reload_ = new IconButton(
        "arrow.clockwise", 10, Palette::secondary(), QStringLiteral("Reload"), [this] { model_.refresh(); },
        this);
    reload_->setAccessibleName(QStringLiteral("Reload shortcuts"));
    bar->addWidget(reload_);
    open_ = new ChipButton(
        QStringLiteral("Open Shortcuts"), Symbol("arrow.up.forward.app"), false, Palette::text(),
        [this] { model_.openFolder(); }, this);
    open_->setAccessibleName(QStringLiteral("Open Shortcuts"));
    bar->addWidget(open_);
    column->addLayout(bar);

    loading_ = new QWidget(this);
    loading_->setAccessibleName(QStringLiteral("Loading shortcuts"));
    auto* placeholders = new QGridLayout(loading_);
    placeholders->setContentsMargins(0, 0, 0, 0);
    placeholders->setSpacing(8);
    for (int i = 0; i < 6; ++i) {
        auto* card = new PlaceholderCard(i, loading_);
        auto* bars = new PlaceholderBars(card);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(bars);
        // A small minimum lets the three columns shrink with a narrow tool area.
        card->setMinimumWidth(10);
        placeholders->addWidget(card, i / 3, i % 3);
        Entrance::appear(card, i);
    }
    // The six cards fill rows 0 and 1; the empty row 2 takes the spare height and keeps them at
    // the top.
    placeholders->setRowStretch(2, 1);
    column->addWidget(loading_, 1);

    scroll_ = makeQuietScroll(this);
    grid_ = new Grid(*this);
    setQuietContent(scroll_, grid_);
    scroll_->setWidgetResizable(true);
    // The placeholders, the grid and any empty state all have stretch 1. Hidden widgets take no
    // room in the layout, so the visible one fills the area.
    column->addWidget(scroll_, 1);

    connect(&model_, &ShortcutsModel::changed, this, [this] { refresh(); });
    refresh();
}

ShortcutsTool::~ShortcutsTool() = default;

void ShortcutsTool::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.refresh();
}

// Only a new column count needs work here; a plain width change reaches the tiles through the
// grid's own resize event.
void ShortcutsTool::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int n = QuorvelKit::ShortcutNames::columns(width());
    if (n != columns_) {
        columns_ = n;
        layoutGrid();
    }
}

// query_ is stored before the field is updated, so if setText() calls back with the same text, the
// first check ends the round trip.
void ShortcutsTool::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    if (search_->text() != query) search_->setText(query);
    refresh();
}

std::vector<std::string> ShortcutsTool::filtered() const {
    return QuorvelKit::ShortcutNames::filtered(model_.names(), query_.toStdString());
}

// Counts the whole list, not the search's matches. The empty result makes refresh() hide the
// label.
QString ShortcutsTool::countText() const {
    if (model_.phase() != ShortcutsModel::Phase::loaded || model_.names().empty()) return {};
    return QString::number(model_.names().size()) + QStringLiteral(" shortcuts");
}

// Finds tiles of the last grid laid out, even while another body is showing; null when the name
// had no tile there.
ShortcutTile* ShortcutsTool::tile(const QString& name) const {
    for (ShortcutTile* t : tiles_)
        if (t->name() == name) return t;
    return nullptr;
}

// Brings the widgets in line with the model and the query. It may run at any change, so it
// rebuilds the layout only when the order or the pin split differs, but updates the tiles' states
// each time the grid shows.
void ShortcutsTool::refresh() {
    count_->setText(countText());
    count_->setVisible(!count_->text().isEmpty());
    const auto shown = filtered();
    Body body = Body::grid;
    switch (model_.phase()) {
    case ShortcutsModel::Phase::idle:
    case ShortcutsModel::Phase::loading:
        body = Body::loading;
        break;
    case ShortcutsModel::Phase::failed:
        body = Body::failed;
        break;
    case ShortcutsModel::Phase::loaded:
        // An empty list is tested first, so a search over no shortcuts says there are none yet
        // rather than that nothing matched.
        body = model_.names().empty() ? Body::empty : shown.empty() ? Body::noMatch : Body::grid;
        break;
    }
    // The no-match and failure texts contain the query and the error, which can change while the
    // body stays the same, so these two are built anew each time.
    const bool emptyChanged = body != body_ || body == Body::noMatch || body == Body::failed;
    if (empty_ && emptyChanged) {
        // Deletion is deferred because a click on the empty state's own button may lead back here
        // while its handler is still running.
        empty_->deleteLater();
        empty_ = nullptr;
    }
    if (!empty_ && (body == Body::failed || body == Body::empty || body == Body::noMatch)) {
        if (body == Body::failed)
            empty_ = new EmptyState(
                "exclamationmark.triangle", QStringLiteral("Couldn't list shortcuts"), model_.failure(),
                accent_, QStringLiteral("Try again"), [this] { model_.refresh(); }, this);
        else if (body == Body::empty)
            empty_ = new EmptyState(
                Symbol::namedOrFallback(QuorvelKit::symbol(QuorvelKit::ToolID::shortcuts)),
                QStringLiteral("No shortcuts yet"),
                QStringLiteral("Put a program or script in the Shortcuts folder and it shows up here."),
                accent_, QStringLiteral("Open Shortcuts"), [this] { model_.openFolder(); }, this);
        else
            empty_ = new EmptyState("magnifyingglass", QStringLiteral("No match"),
                                    QStringLiteral("No shortcut is called “") + query_ + QStringLiteral("”."),
                                    accent_, std::nullopt, {}, this);
        static_cast<QVBoxLayout*>(layout())->addWidget(empty_, 1);
        // A child added to a parent already on screen stays hidden until it is shown.
        empty_->show();
    }
    body_ = body;
    loading_->setVisible(body == Body::loading);
    scroll_->setVisible(body == Body::grid);
    if (body == Body::grid) {
        const auto sections = QuorvelKit::ShortcutNames::sections(shown, model_.pins());
        std::vector<std::string> order = sections.pinned;
        order.insert(order.end(), sections.others.begin(), sections.others.end());
        // The count matters as well as the order: pinning b when a is pinned and the list is a, b
        // leaves the order the same but moves the split from 1 to 2.
        if (order != shownOrder_ || sections.pinned.size() != pinnedCount_) {
            // Reuse tiles by name so hover, runs and marks carry over.
            std::multimap<std::string, ShortcutTile*> pool;
            for (ShortcutTile* t : tiles_)
                pool.emplace(t->name().toStdString(), t);
            std::vector<ShortcutTile*> next;
            for (std::size_t k = 0; k < order.size(); ++k) {
                const std::string& name = order[k];
                ShortcutTile* t = nullptr;
                // A tile taken from the pool is removed from it, so a repeated name gets a second
                // tile, and what remains at the end is no longer shown.
                if (auto it = pool.find(name); it != pool.end()) {
                    t = it->second;
                    pool.erase(it);
                } else {
                    const QString qname = QString::fromStdString(name);
                    // The callbacks copy the name, since the tile outlives this loop and `order`
                    // is moved away below.
                    t = new ShortcutTile(
                        qname, ShortcutTile::colorFor(qname), [this, name] { model_.run(name); },
                        [this, name] { model_.togglePin(name); }, grid_);
                    t->setStaggerIndex(int(k));
                    t->show();
                }
                next.push_back(t);
            }
            for (auto& [name, t] : pool) {
                grid_->forget(t);
                t->deleteLater();
            }
            // Tiles, order and split change together, ahead of the headers and the placing that
            // read them.
            tiles_ = std::move(next);
            shownOrder_ = std::move(order);
            pinnedCount_ = sections.pinned.size();
            // The two headers exist together, and only while a pinned tile is shown; othersHeader_
            // starts at 0 and gets its real count just below.
            if (pinnedCount_ > 0) {
                if (!pinnedHeader_) {
                    pinnedHeader_ =
                        new SectionLabel(QStringLiteral("Pinned"), qint64(pinnedCount_), accent_, grid_);
                    othersHeader_ = new SectionLabel(QStringLiteral("All shortcuts"), 0, accent_, grid_);
                    pinnedHeader_->show();
                    othersHeader_->show();
                }
                pinnedHeader_->setCount(qint64(pinnedCount_));
                othersHeader_->setCount(qint64(tiles_.size() - pinnedCount_));
            } else if (pinnedHeader_) {
                pinnedHeader_->deleteLater();
                othersHeader_->deleteLater();
                pinnedHeader_ = othersHeader_ = nullptr;
            }
            // Compared before lastPins_ is updated, so tiles glide after a pin change but jump
            // into place after a search.
            const bool pinsMoved = model_.pins() != lastPins_;
            grid_->setMinimumHeight(grid_->heightFor(grid_->width()));
            grid_->place(pinsMoved);
        }
        // Recorded even when the layout stayed as it was. Otherwise pinning a shortcut hidden by
        // the search would make the next search animate.
        lastPins_ = model_.pins();
        // A run's start or end changes no order, so this loop is how it reaches the tiles.
        for (ShortcutTile* t : tiles_) {
            const std::string name = t->name().toStdString();
            t->setState(model_.isPinned(name), model_.running().count(name) != 0, model_.outcome(name));
        }
    }
}

void ShortcutsTool::layoutGrid() {
    grid_->setMinimumHeight(grid_->heightFor(grid_->width()));
    grid_->place();
}

} // namespace Quorvel
