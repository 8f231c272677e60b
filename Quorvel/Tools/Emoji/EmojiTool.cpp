/*
 * Shows the emoji picker: a search field and category chips, a strip of recent emoji and a
 * scrolling grid. The grid is one widget that paints and hit-tests its cells by index, so its
 * hover, pop and keyboard state are indices into the current list. A change of query or category
 * ends in showItems(), which hands the grid a new list. A press in the grid or the strip ends in
 * copy(), which fills the clipboard and records the emoji after a delay. Category and recents are
 * written to the user defaults, the query is not.
 */
#include "Quorvel/Tools/Emoji/EmojiTool.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Widgets/Fields.h"
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "Quorvel/Tools/Emoji/EmojiCell.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace Quorvel {

using QuorvelKit::EmojiCatalogue;
using QuorvelKit::EmojiCategory;
using QuorvelKit::EmojiItem;

namespace {
constexpr QuorvelKit::Spring kHoverSpring{0.24, 0.62, 0};

// The category chips, drawn dimmer while a search runs (they stay usable).
class DimmableChipPicker : public ChipPicker {
public:
    using ChipPicker::ChipPicker;
    void setOpacity(double opacity) {
        if (opacity == opacity_) return;
        opacity_ = opacity;
        update();
    }
    double opacity() const { return opacity_; }

protected:
    // The opacity is set on the painter before the base class draws, so the dimming needs nothing
    // from ChipPicker itself.
    void paint(QPainter& p) override {
        p.setOpacity(opacity_);
        ChipPicker::paint(p);
    }

private:
    double opacity_ = 1;
};

void makeTransparent(QWidget* widget) {
    widget->setAutoFillBackground(false);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Base, Qt::transparent);
    widget->setPalette(pal);
}

// A strip the recents slide into from the top.
class RecentsStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(Shapes::roundedRect(QRectF(rect()), 10), Theme::white(0.04));
    }
};
} // namespace

// MARK: grid

struct EmojiGridView::PopState {
    // One pop serves the whole grid; `popping_` tells which cell it scales.
    EmojiCell::Pop pop;
};

EmojiGridView::EmojiGridView(QColor accent, std::function<void(const QString&)> copy, QWidget* parent)
    : QWidget(parent), accent_(accent), copy_(std::move(copy)), pop_(std::make_unique<PopState>()) {
    // Without tracking, move events arrive only while a button is held, and hovering would not be
    // noticed.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Moved through by arrows, not pressed as a whole.
    setProperty("quorvelArrowKeys", true);
    // The keyboard ring depends on FocusVisible as well as on focus, so a change there repaints
    // the grid while it has focus.
    connect(&FocusVisible::shared(), &FocusVisible::changed, this, [this] {
        if (hasFocus()) update();
    });
    results_ = new SectionLabel(QStringLiteral("Results"), std::nullopt, accent, this);
    results_->hide();
    hoverIn_.setOnChange([this] { update(); });
    hoverOut_.setOnChange([this] { update(); });
    pop_->pop.spring().setOnChange([this] { update(); });
}

// n columns need n minimum widths and n - 1 gaps. Adding one gap to the width lets every column
// count as minimum plus gap, so a plain division gives n. A width too small for one column still
// gives 1, which keeps the divisions by n valid.
int EmojiGridView::columnCount(double width) {
    return std::max(1, int(std::floor((width + kSpacing) / (kMinColumn + kSpacing))));
}

// Shares what the gaps leave equally among the columns. At the upper limit the columns no longer
// fill the width, and cellRect() centres the rest.
double EmojiGridView::columnWidth(double width) {
    const int n = columnCount(width);
    return std::clamp((width - kSpacing * (n - 1)) / n, kMinColumn, kMaxColumn);
}

// isHidden() tells whether the label itself was hidden, so the answer is right even before the
// window is on screen, when isVisible() would be false.
double EmojiGridView::gridTop() const {
    return (results_->isHidden() ? 0 : results_->sizeHint().height()) + kPadding;
}

// The one source of cell positions for painting, hit testing and scrolling. The square cell is
// centred in its column, and the block of columns is centred in the widget, never starting left of
// 0.
QRectF EmojiGridView::cellRect(int index) const {
    const double w = width();
    const int n = columnCount(w);
    const double cw = columnWidth(w);
    const double total = n * cw + (n - 1) * kSpacing;
    const double left = std::max(0.0, (w - total) / 2);
    const int row = index / n, column = index % n;
    const double x = left + column * (cw + kSpacing) + (cw - kCell) / 2;
    const double y = gridTop() + row * (kCell + kSpacing);
    return QRectF(x, y, kCell, kCell);
}

// Inverts cellRect(): row and column come from division by the pitch, then the cell itself is
// tested, so points in the gaps hit nothing.
std::optional<int> EmojiGridView::indexAt(const QPointF& point) const {
    const double w = width();
    const int n = columnCount(w);
    const double cw = columnWidth(w);
    const double total = n * cw + (n - 1) * kSpacing;
    const double left = std::max(0.0, (w - total) / 2);
    const double y = point.y() - gridTop();
    if (y < 0) return std::nullopt;
    const int row = int(std::floor(y / (kCell + kSpacing)));
    const int column = int(std::floor((point.x() - left) / (cw + kSpacing)));
    // A point right of the last column must not wrap into the next row: with 8 columns, row 0 and
    // column 8 would give index 8, the first cell of row 1.
    if (column < 0 || column >= n) return std::nullopt;
    const int index = row * n + column;
    if (index < 0 || index >= int(items_.size())) return std::nullopt;
    if (!cellRect(index).contains(point)) return std::nullopt;
    return index;
}

double EmojiGridView::contentHeight(double width) const {
    const int n = columnCount(width);
    // Rounds up, so a partly filled row counts: 17 items in 8 columns give (17 + 7) / 8 = 3 rows.
    // An empty list gives 0 rows, and the max below keeps the gap count from going negative.
    const int rows = (int(items_.size()) + n - 1) / n;
    const double label = results_->isHidden() ? 0 : results_->sizeHint().height();
    return label + 2 * kPadding + rows * kCell + std::max(0, rows - 1) * kSpacing;
}

// Replaces the list. A count shows the "Results" label with that number; no count hides it.
void EmojiGridView::setItems(std::vector<EmojiItem> items, std::optional<qint64> resultsCount) {
    items_ = std::move(items);
    // These are indices into the old list, and would point at other emoji or past the end of the
    // new one.
    hovered_.reset();
    fading_.reset();
    popping_.reset();
    keyboardIndex_ = 0;
    // Must come before contentHeight(), which adds the label's height only while the label is not
    // hidden.
    results_->setVisible(resultsCount.has_value());
    results_->setCount(resultsCount);
    if (resultsCount) {
        const QSize s = results_->sizeHint();
        results_->setGeometry(4, 0, std::max(0, width() - 4), s.height());
    }
    // The scroll area stretches the grid to its viewport but not below this minimum, which is what
    // makes a long list scroll.
    setMinimumHeight(int(std::ceil(contentHeight(width()))));
    setAccessibleName(QStringLiteral("Emoji"));
    setAccessibleDescription(QString::number(qulonglong(items_.size())) + QStringLiteral(" emoji"));
    update();
}

void EmojiGridView::resizeEvent(QResizeEvent*) {
    if (!results_->isHidden())
        results_->setGeometry(4, 0, std::max(0, width() - 4), results_->sizeHint().height());
}

// Moves the highlight between cells with two springs, one growing the new cell and one shrinking
// the last. Only one cell shrinks at a time; one that was still shrinking before that drops to
// rest at once.
void EmojiGridView::setHovered(std::optional<int> index) {
    if (index == hovered_) return;
    fading_ = hovered_;
    if (fading_) {
        // The old cell shrinks from where it had got to: left at 0.4, it goes from 0.4 to 0 and
        // does not jump to full size first.
        hoverOut_.setValue(hoverIn_.value());
        hoverOut_.setTarget(0, kHoverSpring);
    }
    hovered_ = index;
    if (hovered_) {
        hoverIn_.setValue(0);
        hoverIn_.setTarget(1, kHoverSpring);
        setToolTip(EmojiCell::tooltip(items_[std::size_t(*hovered_)]));
    } else {
        setToolTip(QString());
    }
    update();
}

// Shared by mouse and keyboard. The range check also covers an empty list, where `keyboardIndex_`
// is still 0.
void EmojiGridView::press(int index) {
    if (index < 0 || index >= int(items_.size())) return;
    popping_ = index;
    pop_->pop.play();
    if (copy_) copy_(QString::fromStdString(items_[std::size_t(index)].id));
}

// Takes any index and clamps it, so callers may step past either end. It also runs with an
// unchanged index, to announce the cell and scroll it into view.
void EmojiGridView::moveKeyboard(int index) {
    if (items_.empty()) return;
    keyboardIndex_ = std::clamp(index, 0, int(items_.size()) - 1);
    setAccessibleDescription(EmojiCell::tooltip(items_[std::size_t(keyboardIndex_)]));
    // The cell shows inside the scrolling grid.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            const QRect cell = cellRect(keyboardIndex_).toAlignedRect();
            const QPoint at = mapTo(area->widget(), cell.center());
            // The margins are a whole cell measured from the cell's centre, so half a cell of room
            // stays visible around it where the content allows.
            area->ensureVisible(at.x(), at.y(), cell.width(), cell.height());
            break;
        }
    }
    update();
}

void EmojiGridView::keyPressEvent(QKeyEvent* event) {
    const int n = columnCount(width());
    const int last = int(items_.size()) - 1;
    // Keypad arrows carry KeypadModifier and are accepted; with any other modifier the key is left
    // to the base class.
    if (event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
        return moveKeyboard(keyboardIndex_ - 1);
    case Qt::Key_Right:
        return moveKeyboard(keyboardIndex_ + 1);
    case Qt::Key_Up:
        // Up and Down keep the column, so they do nothing where no cell lies in that direction:
        // with 8 columns and 17 items, Down from 10 would need 18, past the last index 16. The key
        // still counts as handled and does not travel on to the scroll area.
        if (keyboardIndex_ - n >= 0) moveKeyboard(keyboardIndex_ - n);
        return;
    case Qt::Key_Down:
        if (keyboardIndex_ + n <= last) moveKeyboard(keyboardIndex_ + n);
        return;
    case Qt::Key_Home:
        return moveKeyboard(0);
    case Qt::Key_End:
        return moveKeyboard(last);
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key copies once, since its repeats are dropped. When revealInstead() returns
        // true, the key presses nothing.
        if (!event->isAutoRepeat() && !FocusVisible::revealInstead(this)) press(keyboardIndex_);
        return;
    default:
        return QWidget::keyPressEvent(event);
    }
}

void EmojiGridView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Only tabbing in scrolls to the keyboard's cell. Focus that returns for another reason, such
    // as the window becoming active, leaves the scroll position alone.
    if (event->reason() == Qt::BacktabFocusReason || event->reason() == Qt::TabFocusReason)
        moveKeyboard(keyboardIndex_);
    update();
}

void EmojiGridView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void EmojiGridView::mouseMoveEvent(QMouseEvent* event) {
    setHovered(indexAt(event->position()));
}

// A press only notes its cell; the copy waits for the release. Pressing another button meanwhile
// clears the note and so cancels the click.
void EmojiGridView::mousePressEvent(QMouseEvent* event) {
    pressedIndex_ = event->button() == Qt::LeftButton ? indexAt(event->position()) : std::nullopt;
}

void EmojiGridView::mouseReleaseEvent(QMouseEvent* event) {
    const auto index = indexAt(event->position());
    // Press and release must hit the same cell, so dragging away cancels. The test of `index`
    // matters because two empty optionals compare equal.
    if (event->button() == Qt::LeftButton && index && index == pressedIndex_) press(*index);
    pressedIndex_.reset();
}

void EmojiGridView::leaveEvent(QEvent*) {
    setHovered(std::nullopt);
}

// Tooltips are answered here by position, since one widget stands for many cells. Returning true
// keeps the base class from showing the widget's own tooltip over a gap.
bool EmojiGridView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto index = indexAt(help->pos()))
            QToolTip::showText(help->globalPos(), EmojiCell::tooltip(items_[std::size_t(*index)]), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void EmojiGridView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Hovered and popping glyphs reach beyond their cells, so cells up to 20 pixels outside the
    // dirty area are drawn too, or their overhang would be cut off.
    const QRectF dirty = QRectF(event->rect()).adjusted(-20, -20, 20, 20);
    auto draw = [&](int i) {
        const QRectF cell = cellRect(i);
        if (!dirty.intersects(cell)) return;
        // The hovered test comes first: when the pointer returns to a cell that is still
        // shrinking, both indices name it and the growing value counts.
        const double hover = i == hovered_ ? hoverIn_.value() : i == fading_ ? hoverOut_.value() : 0.0;
        const double pop = i == popping_ ? pop_->pop.value() : 1.0;
        EmojiCell::paintCell(p, cell, QString::fromStdString(items_[std::size_t(i)].id), hover, pop, accent_);
    };
    for (int i = 0; i < int(items_.size()); ++i)
        if (i != hovered_) draw(i);
    // The hovered cell last, so its grown glyph lies above its neighbours.
    if (hovered_) draw(*hovered_);
    // The keyboard's cell, while the keyboard is in use.
    if (FocusVisible::ringShows(this) && keyboardIndex_ < int(items_.size())) {
        const QRectF ring = cellRect(keyboardIndex_).adjusted(0.75, 0.75, -0.75, -0.75);
        Component::paintFocusRing(p, ring, 9);
    }
}

// MARK: tool

EmojiTool::EmojiTool(UserDefaults& defaults, const QuorvelKit::EmojiCatalogue& catalogue, LiveStatus& live,
                     QColor accent, QWidget* parent)
    : QWidget(parent), defaults_(defaults), catalogue_(catalogue), live_(live), accent_(accent) {
    recents_ = defaults_.stringListValue(kRecentsKey).value_or(QStringList());
    // The raw string is kept as stored, even if it names no known category; category() then falls
    // back to smileys without rewriting the setting.
    categoryRaw_ = defaults_.stringValue(kCategoryKey).value_or(QStringLiteral("smileys"));

    search_ = new SearchField(
        QStringLiteral("Search emoji"), QString(), accent, Symbol("magnifyingglass"),
        [this](const QString& text) { setQuery(text); }, {}, this);
    std::vector<ChipPicker::Option> options;
    for (EmojiCategory c : QuorvelKit::allCases<EmojiCategory>())
        options.push_back({qs(raw(c)), qs(title(c))});
    picker_ = new DimmableChipPicker(
        options, qs(raw(category())), accent,
        [this](const QString& value) {
            selectCategory(
                QuorvelKit::fromRaw<EmojiCategory>(value.toStdString()).value_or(EmojiCategory::smileys));
        },
        this);
    picker_->setAccessibleName(QStringLiteral("Category"));

    strip_ = new RecentsStrip(this);
    recentLabel_ = new SectionLabel(QStringLiteral("Recent"), std::nullopt, Palette::tertiary(), strip_);
    stripIn_.setOnChange([this] { layoutChildren(); });

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    // Made without a parent, because setWidget() takes ownership.
    grid_ = new EmojiGridView(accent, [this](const QString& emoji) { copy(emoji); });
    scroll_->setWidget(grid_);
    // Must follow setWidget(), which turns the grid's background filling on.
    for (QWidget* w : {static_cast<QWidget*>(scroll_), scroll_->viewport(), static_cast<QWidget*>(grid_)})
        makeTransparent(w);

    // Needs every child above to exist, because it ends in layoutChildren(). Recents loaded from
    // storage then start at 1, in place, without sliding in.
    rebuildRecents();
    stripIn_.setValue(recents_.isEmpty() ? 0 : 1);
    showItems();
}

EmojiTool::~EmojiTool() = default;

EmojiCategory EmojiTool::category() const {
    return QuorvelKit::fromRaw<EmojiCategory>(categoryRaw_.toStdString()).value_or(EmojiCategory::smileys);
}

// Spaces alone are no search, so the category stays on show while they are typed.
bool EmojiTool::isSearching() const {
    return !query_.trimmed().isEmpty();
}

double EmojiTool::pickerOpacity() const {
    // The cast holds because the constructor makes `picker_` a DimmableChipPicker.
    return static_cast<DimmableChipPicker*>(picker_)->opacity();
}

// Runs for typing and for calls from code. The field is written only if it differs, and should
// that report back here, the equality check ends the round trip.
void EmojiTool::setQuery(const QString& query) {
    if (query == query_) return;
    const bool wasSearching = isSearching();
    query_ = query;
    if (search_->text() != query) search_->setText(query);
    // The strip and the dimming depend only on whether a search runs, so further letters leave the
    // recent cells alone.
    if (wasSearching != isSearching()) rebuildRecents();
    showItems();
}

void EmojiTool::selectCategory(EmojiCategory category) {
    categoryRaw_ = qs(raw(category));
    defaults_.set(QString::fromLatin1(kCategoryKey), categoryRaw_);
    picker_->setSelection(categoryRaw_);
    // Choosing a category ends the search. The query is cleared before the field, so a callback
    // from setText() finds nothing changed and returns.
    query_.clear();
    search_->setText(QString());
    rebuildRecents();
    showItems();
}

void EmojiTool::copy(const QString& emoji) {
    QApplication::clipboard()->setText(emoji, QClipboard::Clipboard);
    live_.showFlash(QStringLiteral("Copied ") + emoji);
    // The strip changes once the press has finished. The copy happened, so
    // the emoji is recorded even when the picker is gone by then.
    QPointer<EmojiTool> self(this);
    QPointer<UserDefaults> defaults(&defaults_);
    // remember() rebuilds the strip and deletes its cells, and the caller may be the action of one
    // of them. Waiting lets that action return before its cell goes.
    MainQueue::after(kRememberDelay, [self, defaults, emoji] {
        if (self) {
            self->remember(emoji);
            return;
        }
        // With the picker gone, its list is gone too, so the stored one is read, updated and
        // written back; if the defaults are gone as well, nothing is recorded.
        if (!defaults) return;
        std::vector<std::string> stored;
        for (const QString& entry : defaults->stringListValue(kRecentsKey).value_or(QStringList()))
            stored.push_back(entry.toStdString());
        QStringList next;
        for (const auto& entry : QuorvelKit::EmojiText::remember(stored, emoji.toStdString(), kRecentsKept))
            next.push_back(QString::fromStdString(entry));
        defaults->set(QString::fromLatin1(kRecentsKey), next);
    });
}

void EmojiTool::remember(const QString& emoji) {
    std::vector<std::string> current;
    for (const QString& entry : recents_)
        current.push_back(entry.toStdString());
    QStringList next;
    for (const auto& entry : QuorvelKit::EmojiText::remember(current, emoji.toStdString(), kRecentsKept))
        next.push_back(QString::fromStdString(entry));
    const bool wasEmpty = recents_.isEmpty();
    recents_ = next;
    defaults_.set(QString::fromLatin1(kRecentsKey), recents_);
    rebuildRecents();
    // Only the first emoji makes the strip slide in; later ones change its cells in place.
    if (wasEmpty && !isSearching()) {
        stripIn_.setValue(0);
        stripIn_.setTarget(1, Motion::kAppear);
    }
}

// Deletes the cells at once, so it must not run from within a recent cell's own action.
void EmojiTool::rebuildRecents() {
    for (EmojiCell* cell : recentCells_)
        delete cell;
    recentCells_.clear();
    const bool shown = !recents_.isEmpty() && !isSearching();
    strip_->setVisible(shown);
    if (shown) {
        const EmojiCatalogue& catalogue = catalogue_;
        // The stored list may be longer than the strip; only the first kRecentsShown entries get a
        // cell.
        for (qsizetype i = 0; i < recents_.size() && std::size_t(i) < kRecentsShown; ++i) {
            const std::string id = recents_[i].toStdString();
            // An emoji the catalogue lacks (stored by newer Unicode data)
            // still shows, without a name.
            EmojiItem item{id, {}, EmojiCategory::symbols};
            if (const EmojiItem* known = catalogue.byID(id)) item = *known;
            const QString emoji = recents_[i];
            auto* cell = new EmojiCell(
                item, 30, accent_, [this, emoji] { copy(emoji); }, strip_);
            // A child added to a parent already on screen stays hidden until it is shown.
            cell->show();
            recentCells_.push_back(cell);
        }
    }
    static_cast<DimmableChipPicker*>(picker_)->setOpacity(isSearching() ? 0.45 : 1.0);
    layoutChildren();
}

void EmojiTool::showItems() {
    const EmojiCatalogue& catalogue = catalogue_;
    std::vector<EmojiItem> items;
    std::optional<qint64> count;
    if (isSearching()) {
        items = catalogue.search(query_.toStdString());
        count = qint64(items.size());
    } else {
        items = catalogue.items(category());
    }
    // Read before the list is moved into the grid, after which `items` can no longer tell.
    const bool none = items.empty();
    grid_->setItems(std::move(items), count);
    scroll_->verticalScrollBar()->setValue(0); // a new list starts at the top
    scroll_->setVisible(!none);
    // The empty state is made the first time a list comes up empty and then reused, so `empty_`
    // may be null until then.
    if (none && !empty_) {
        empty_ = new EmptyState(Symbol("magnifyingglass"), QStringLiteral("No emoji found"),
                                QStringLiteral("Try another word, like \"smile\" or \"hand\"."), accent_,
                                std::nullopt, {}, this);
    }
    if (empty_) empty_->setVisible(none);
    layoutChildren();
}

// Places everything from the current size and the strip's progress, so it runs on every resize and
// every step of `stripIn_`.
void EmojiTool::layoutChildren() {
    const double w = width(), h = height();
    const double spacing = 8;
    // Header.
    const QSize chips = picker_->sizeHint();
    const double headerH = std::max<double>(SearchField::kHeight, chips.height());
    // The search field takes what the chips and 20 pixels of gaps leave, from 110 to 200. With
    // chips 300 wide, a width of 480 gives it 160. At 400 it stays at 110 and the chips start at
    // 122, running past the right edge instead of covering the field.
    const double searchW = std::clamp(w - chips.width() - 8 - 4 - 8, 110.0, 200.0);
    search_->setGeometry(0, int((headerH - SearchField::kHeight) / 2), int(searchW),
                         int(SearchField::kHeight));
    picker_->setGeometry(int(std::max(searchW + 8 + 4, w - chips.width())),
                         int((headerH - chips.height()) / 2), chips.width(), chips.height());
    double y = headerH + spacing;
    // Recents: slides in from the top while it fades in.
    if (!strip_->isHidden()) {
        const double stripH = 30 + 2;
        // At progress 0.25 the 32-pixel strip sits 24 above its place, so 8 pixels of it show
        // below its final top.
        const double shift = (1 - stripIn_.value()) * -stripH;
        strip_->setGeometry(0, int(y + shift), int(w), int(stripH));
        const QSize label = recentLabel_->sizeHint();
        recentLabel_->setGeometry(6, int((stripH - label.height()) / 2), label.width(), label.height());
        double x = 6 + label.width() + 6;
        for (EmojiCell* cell : recentCells_) {
            cell->move(int(x), 1);
            x += 30 + 2;
        }
        // The grid moves down in step with the strip: at 0.25 it gains 8 pixels plus the gap. The
        // clamp keeps a spring that overshoots from pushing the grid too far.
        y += stripH * std::clamp(stripIn_.value(), 0.0, 1.0) + spacing;
    }
    // The max keeps the height from going negative when the tool is shorter than its header and
    // strip.
    const QRect body(0, int(y), int(w), int(std::max(0.0, h - y)));
    scroll_->setGeometry(body);
    if (empty_) empty_->setGeometry(body);
}

void EmojiTool::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

} // namespace Quorvel
